# Peers.cmake keeps its variables in the folder that included it first (its
# include guard makes every later include a no-op): this brings the run folder
# and the port block into the including folder as well, so zolk_peer() and
# zolk_peer_test() work there.
include(${CMAKE_CURRENT_LIST_DIR}/Peers.cmake)
if(NOT DEFINED ZOLK_PEERS_DIR)
    get_directory_property(ZOLK_PEERS_DIR DIRECTORY ${PROJECT_SOURCE_DIR}/tests/net
                           DEFINITION ZOLK_PEERS_DIR)
    get_directory_property(ZOLK_PEER_PORT_BASE DIRECTORY ${PROJECT_SOURCE_DIR}/tests/net
                           DEFINITION ZOLK_PEER_PORT_BASE)
endif()

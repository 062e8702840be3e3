# Real test peers on 127.0.0.1, started and stopped by CTest fixtures, so a
# plain `ctest` in any build folder starts what its tests need and stops it
# after. Include this file, then mark a test with zolk_peer_test().
#
# Each build folder gets its own block of 40 ports, chosen from the folder's
# path, so folders whose tests run side by side do not collide. The blocks lie
# between 10000 and 32000, below the system's range of outgoing ports. A test
# learns a peer's ports from ZOLK_PEER_<NAME> ("port,port,...") and finds the peer's
# run folder (its files, logs and the "ready" or "skipped" marker) under
# ZOLK_PEERS_DIR.
include_guard(GLOBAL)

set(ZOLK_PEERS_DIR ${CMAKE_BINARY_DIR}/peers)
string(MD5 _zolk_peer_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_zolk_peer_hash}" 0 4 _zolk_peer_hex)
math(EXPR _zolk_peer_slot "0x${_zolk_peer_hex} % 550")
math(EXPR ZOLK_PEER_PORT_BASE "10000 + ${_zolk_peer_slot} * 40")

# zolk_peer(NAME OFFSET...): the fixture peer_NAME that runs tests/peers/NAME.sh
# on the ports base + OFFSET.
function(zolk_peer name)
    set(ports)
    foreach(offset ${ARGN})
        math(EXPR port "${ZOLK_PEER_PORT_BASE} + ${offset}")
        list(APPEND ports ${port})
    endforeach()
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/peer.sh)
    add_test(NAME peer_${name}_start COMMAND bash ${script} start ${name} ${ZOLK_PEERS_DIR} ${ports})
    add_test(NAME peer_${name}_stop COMMAND bash ${script} stop ${name} ${ZOLK_PEERS_DIR})
    set_tests_properties(peer_${name}_start PROPERTIES FIXTURES_SETUP peer_${name} TIMEOUT 60)
    set_tests_properties(peer_${name}_stop PROPERTIES FIXTURES_CLEANUP peer_${name} TIMEOUT 60)
    string(TOUPPER ${name} upper)
    string(REPLACE ";" "," list "${ports}")
    set_property(GLOBAL PROPERTY ZOLK_PEER_ENV_${name} "ZOLK_PEER_${upper}=${list}")
endfunction()

# zolk_peer_test(TEST PEER...): TEST needs those peers running.
function(zolk_peer_test test)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ZOLK_PEERS_DIR=${ZOLK_PEERS_DIR}")
    foreach(name ${ARGN})
        get_property(env GLOBAL PROPERTY ZOLK_PEER_ENV_${name})
        set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED peer_${name})
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${env}")
    endforeach()
endfunction()

# The peers and their port offsets within the block. Offsets 16 (archives) and
# 19 (mirrors) belong to tests/update; 17 and 26-39 are free.
zolk_peer(nginx 0 1)          # HTTP server; second server for redirects to another port
zolk_peer(tinyproxy 2 3)      # HTTP proxy with CONNECT; second instance with Basic auth
zolk_peer(dante 4 5)          # SOCKS4; SOCKS5 with a system user
zolk_peer(microsocks 6)       # SOCKS5 with user and password
zolk_peer(sshd 7 8)           # sshd, and ssh -D as SOCKS4/4a/5
zolk_peer(scripted 9 10 11 12) # malformed HTTP; three misbehaving SOCKS proxies
zolk_peer(vsftpd 13)          # FTP server
zolk_peer(ftpscripted 14 15)  # FTP server that refuses on demand; HTTP proxy for ftp URLs
zolk_peer(ftpdest 18)         # writable FTP destination (vsftpd, anonymous uploads)
zolk_peer(ftpproxy 20)        # FTP proxy (ftp-proxy, "USER user@host:port") for vsftpd
zolk_peer(tlsnginx 21 22 23 24 25) # HTTPS: good, other name, expired, unknown CA; plain HTTP
zolk_peer(slowhttp 35)        # a small update mirror served at 100 KB a second

# The one version of everything built here. project(VERSION) gives the first
# three parts; the fourth is the build number, ZOLK_BUILD_NUMBER when given (a
# release or CI build) or else the number of commits that lead to HEAD, so a
# later commit's build compares higher in the four 16-bit product-version parts
# that zolk.exe compares when it replaces itself.
#
# ZOLK_VERSION         1.0.0.226            the four parts, dotted
# ZOLK_VERSION_COMMAS  1,0,0,226            for the version resources
# ZOLK_VERSION_TEXT    1.0.0 (ZOLK_RELEASE=ON) or 1.0.0-dev.226.g1a2b3c4
#                      shown to people, in package names and version strings
# ZOLK_VERSION_MSI     1.0.0                the MSI's ProductVersion: Windows
#                      Installer compares only three parts in a major upgrade
option(ZOLK_RELEASE "A release build: the version text has no commit" OFF)
set(ZOLK_BUILD_NUMBER "" CACHE STRING "The version's fourth part (empty: the commit count)")

set(zolk_commit "")
set(zolk_count 0)
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE zolk_count OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
        set(zolk_count 0)
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --is-shallow-repository
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(shallow STREQUAL "true" AND ZOLK_BUILD_NUMBER STREQUAL "")
        message(WARNING "A shallow clone counts too few commits: set ZOLK_BUILD_NUMBER "
                        "or fetch the whole history, or this build's version compares low")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE zolk_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A new commit configures again, so the numbers follow it.
    foreach(what HEAD logs/HEAD)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${what}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(path)
            get_filename_component(path ${path} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
            if(EXISTS ${path})
                set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
                             CMAKE_CONFIGURE_DEPENDS ${path})
            endif()
        endif()
    endforeach()
endif()

if(NOT ZOLK_BUILD_NUMBER STREQUAL "")
    set(zolk_build ${ZOLK_BUILD_NUMBER})
else()
    set(zolk_build ${zolk_count})
endif()
if(NOT zolk_build MATCHES "^[0-9]+$" OR zolk_build GREATER 65535)
    message(FATAL_ERROR "The build number must be 0..65535, not \"${zolk_build}\"")
endif()

set(ZOLK_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${zolk_build})
string(REPLACE "." "," ZOLK_VERSION_COMMAS "${ZOLK_VERSION}")
set(ZOLK_VERSION_MSI ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
if(ZOLK_RELEASE)
    set(ZOLK_VERSION_TEXT ${ZOLK_VERSION_MSI})
elseif(zolk_commit)
    set(ZOLK_VERSION_TEXT ${ZOLK_VERSION_MSI}-dev.${zolk_build}.g${zolk_commit})
else()
    set(ZOLK_VERSION_TEXT ${ZOLK_VERSION_MSI}-dev.${zolk_build})
endif()

# For code (the console's --version) and for scripts (scripts/package.sh).
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZolkVersion.h.in
               ${PROJECT_BINARY_DIR}/generated/ZolkVersion.h @ONLY)
file(WRITE ${PROJECT_BINARY_DIR}/version.env
     "ZOLK_VERSION=${ZOLK_VERSION}\nZOLK_VERSION_TEXT=${ZOLK_VERSION_TEXT}\nZOLK_VERSION_MSI=${ZOLK_VERSION_MSI}\n")
message(STATUS "Zolk version ${ZOLK_VERSION_TEXT} (${ZOLK_VERSION})")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_C_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra)

option(ZOLK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZOLK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
option(ZOLK_TSAN "Build with ThreadSanitizer" OFF)
if(ZOLK_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(WIN32)
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    # The calling convention of exports that follow the Windows API's (UnZipIt).
    add_compile_definitions(ZOLK_WINAPI=__stdcall)
    # Programs run under wine as the test emulator, each with the build's private prefix.
    set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
endif()

# The C++ runtime linked into a native program or library (Windows builds link
# everything statically already). A timer often runs the console program for a
# single cycle, and binding the shared runtime's symbols cost each start about
# 0.45 ms. Sanitized builds keep the shared runtime their own runtimes expect.
function(zolk_static_runtime target)
    if(NOT WIN32 AND NOT ZOLK_SANITIZE AND NOT ZOLK_TSAN AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
        target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
endfunction()

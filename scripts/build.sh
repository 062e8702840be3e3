#!/usr/bin/env bash
# build.sh KIND: configures and builds one build folder under build/.
#   native  the Linux build (tests, console front end, benchmarks)
#   asan    the Linux build with AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan    the Linux build with ThreadSanitizer (the cross-thread state)
#   win     the Windows build with mingw-w64 (tests run under wine)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?usage: build.sh native|asan|tsan|win}
args=(-G Ninja -S "$root" -B "$root/build/$kind")
case "$kind" in
    native) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLK_BENCH=ON) ;;
    asan) args+=(-DCMAKE_BUILD_TYPE=Debug -DZOLK_SANITIZE=ON) ;;
    tsan) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLK_TSAN=ON) ;;
    win) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
                -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake") ;;
    *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake "${args[@]}" >/dev/null
cmake --build "$root/build/$kind"

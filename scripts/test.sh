#!/usr/bin/env bash
# Runs every test of Zolk: sets up the machine, checks the source format and
# that no include runs up the layers, builds the Linux, sanitizer and Windows
# builds, and runs each build's tests (the Windows ones under wine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-machine.sh"

status=0
echo "== format"
"$root/scripts/format-check.sh" || status=1
echo "== layers"
"$root/scripts/check-layers.sh" || status=1
for kind in native asan tsan win; do
    echo "== build $kind"
    "$root/scripts/build.sh" "$kind"
done
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan-suppressions.txt"
# Start the Windows tests' wine prefix and server before CTest, apart from its pipes.
"$root/cmake/wine-run.sh" "$root/build/win/wineprefix" cmd.exe /c exit 0 >/dev/null 2>&1 </dev/null || true
for kind in native asan tsan win; do
    echo "== test $kind"
    (cd "$root/build/$kind" && ctest --output-on-failure -j2) || status=1
done
# The fuzzers, briefly: the parsers of outside input on fresh random input.
echo "== fuzz"
"$root/scripts/fuzz.sh" 10 || status=1

# Keep no wineserver behind.
WINEPREFIX="$root/build/win/wineprefix" wineserver -k 2>/dev/null || true
exit $status

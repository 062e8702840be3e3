#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the libFuzzer targets with clang and runs each for
# SECONDS (default 20), starting from the corpus in fuzz/corpus/<target> when present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build="$root/build/fuzz"
[ -f "$build/build.ninja" ] || CC=clang CXX=clang++ cmake -G Ninja -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLK_TESTS=OFF -DZOLK_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link" >/dev/null
cmake --build "$build" --target zolk_fuzzers
status=0
for target in "$build"/fuzz/fuzz_*; do
    name=$(basename "$target")
    work="$build/corpus/$name"
    mkdir -p "$work"
    seeds=()
    [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
    echo "== $name (${seconds}s)"
    if ! "$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=0 \
        "$work" "${seeds[@]}" > "$build/$name.log" 2>&1; then
        tail -n 40 "$build/$name.log"
        status=1
    fi
    tail -n 1 "$build/$name.log"
done
exit $status

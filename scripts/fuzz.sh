#!/usr/bin/env bash
# fuzz.sh [SECONDS [TARGET]]: builds the libFuzzer targets with clang and runs
# each (or only TARGET, such as fuzz_update_list) for SECONDS (default 20). Each
# starts from the seeds in fuzz/corpus/<target> and keeps what it finds in
# build/fuzz/corpus/<target>; the output goes to build/fuzz/<target>.log and
# crashing inputs to build/fuzz/artifacts/. An input that runs longer than 30 s
# counts as a hang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
only=${2:-}
build="$root/build/fuzz"
[ -f "$build/build.ninja" ] || CC=clang CXX=clang++ cmake -G Ninja -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLK_TESTS=OFF -DZOLK_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link" >/dev/null
if [ -n "$only" ]; then
    cmake --build "$build" --target "$only"
    targets=("$build/fuzz/$only")
else
    cmake --build "$build" --target zolk_fuzzers
    targets=("$build"/fuzz/fuzz_*)
fi
mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
    name=$(basename "$target")
    work="$build/corpus/$name"
    mkdir -p "$work"
    seeds=()
    [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
    echo "== $name (${seconds}s)"
    if ! "$target" -max_total_time="$seconds" -max_len=65536 -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$name-" "$work" "${seeds[@]}" > "$build/$name.log" 2>&1; then
        tail -n 40 "$build/$name.log"
        status=1
    fi
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' \
        "$build/$name.log" || tail -n 1 "$build/$name.log"
done
exit $status

#!/usr/bin/env bash
# performance.sh [ROUNDS]: the README's performance table in one run. Runs
# the benchmarks below, each against its reference in the same run, and
# prints one Markdown table of their ratios and goals:
#   - no-change cycles with the file-state cache against a plain read of the
#     bases, warm and cold, and the archive method's rerun (bench/no_change.sh);
#   - a first update of 3,000 bases of 20 KiB from one mirror against curl
#     keeping its connection, over HTTP and over HTTPS, with the peak memory
#     (bench/network_update.sh);
#   - one 256 MiB download against curl, over HTTP and over HTTPS
#     (bench/http_download.sh).
# Each benchmark's own output goes to standard error; the table to standard
# output. ROUNDS (default 3): best of that many rounds for every figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
"$root/scripts/build.sh" native >/dev/null
build=$root/build/native

no_change=$("$root/bench/no_change.sh" 3000 100 "$rounds")
echo "$no_change" >&2

network_row() { # scheme
    local out
    out=$("$root/bench/network_update.sh" "$build" "$rounds" 3000 60 "$1")
    echo "$out" >&2
    echo "$out" | awk -v s="$1" '
        /^full update: zolk/ { sub(/s,$/, "", $4); z = $4 }
        /^full update against curl keeping/ { sub(/s,$/, "", $9); r = $9 }
        /^peak memory/ { m = $7 }
        END { printf "| first update, 3000 bases of 20 KiB, %s | %.2f s | curl keeping its connection %.2f s | %.2f | ≤ 0.8 |\n", s, z, r, z / r
              printf "| peak memory of that update, %s | %s MB | – | – | < 32 MB |\n", s, m }'
}

download_row() { # scheme
    local out
    out=$("$root/bench/http_download.sh" "$build" "$rounds" 0 "$1")
    echo "$out" >&2
    echo "$out" | tail -n 1 | awk -v s="$1" '{
        for (i = 1; i <= NF; ++i) {
            if ($i == "zolk" && $(i + 2) == "GB/s,") z = $(i + 1)
            if ($i == "curl" && $(i + 2) == "GB/s,") c = $(i + 1)
        }
        printf "| 256 MiB download, %s | %s GB/s | curl %s GB/s | %.2f (throughput) | – |\n", s, z, c, z / c }'
}

echo "| case | Zolk | reference | ratio | goal |"
echo "|---|---|---|---|---|"
echo "$no_change" | grep '^| ' | grep -v '^| no-change cycle | Zolk' | sed 's/^| /| no change: /'
network_row http
network_row https
download_row http
download_row https

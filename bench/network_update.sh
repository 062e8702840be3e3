#!/usr/bin/env bash
# The network update of the console program against a local nginx serving a
# generated mirror of COUNT bases, MEGABYTES in all (default 3,000 files,
# 300 MB), measured in the same run against references:
#   1. a full update (an empty anti-virus folder) with `zolk /GO`, against curl
#      fetching the same files one connection each ("Connection: close", one
#      curl process walking a URL list), and against curl keeping its
#      connection across the files (the same process and list, HTTP/1.1
#      persistent connections); the ratios of the times, the second one
#      against its goal of 0.8 (`bench/network_update.sh build 3 3000 60`
#      for 3,000 bases of 20 KiB);
#   2. the no-change cycle over HTTP (the list fetched, every CRC matching),
#      against the same cycle with the mirror as a folder source;
#   3. the peak memory (max RSS) of the full update.
# The full update also runs with logging off (/NL), to show the log's share.
# With SCHEME https every fetch (zolk's and curl's) goes over TLS to the TLS
# nginx of the tests.
#   bench/network_update.sh [BUILD_DIR] [ROUNDS] [COUNT] [MEGABYTES] [SCHEME]
# BUILD_DIR (default build/native) is a native build; its console program
# `zolk` is built when missing (ZOLK_PROGRAM names another one to measure).
# Best of ROUNDS (default 3) rounds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
rounds=${2:-3}
count=${3:-3000}
megabytes=${4:-300}
scheme=${5:-http}
source "$root/bench/bench-nginx.sh"
mirror=$www/netbench
marker=$mirror/.made-$count-$megabytes
if [ ! -f "$marker" ]; then
    echo "generating $count files, $megabytes MB ..."
    python3 "$root/tests/peers/make_mirror.py" bench "$mirror" "$count" "$megabytes"
    touch "$marker"
fi
total=$(du -sb --exclude=.made-* "$mirror" | cut -f1)
url=$scheme://127.0.0.1:$port/netbench/

# A configuration folder for zolk: SOURCE into $work/bases.
configure() {
    mkdir -p "$work/conf"
    printf '[Zolk]\r\nSource=%s\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\n' \
        "$1" "$work/bases" >"$work/conf/Zolk.ini"
    rm -f "$work/conf/Zolk.log"
}
# Runs zolk /GO [SWITCH]; prints "seconds max_rss_kb".
# Every timed run starts with nothing left to write back from the steps before
# it (the previous run's files, their deletion): else the commit's flush of the
# file system pays for them.
run_zolk() {
    sync
    /usr/bin/time -f '%e %M' -o "$work/time" "$program" /GO ${1:-} "/dir:$work/conf" \
        >"$work/zolk.out" 2>&1 ||
        { echo "zolk failed:" >&2; cat "$work/conf/Zolk.log" >&2; exit 1; }
    cat "$work/time"
}
fastest() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == 0 || b < a ? b : a) }'; }

# curl's list: every listed file and the list itself, each into its own file.
mkdir -p "$work/curl"
{
    echo "url = \"${url}drweb32.lst\""
    echo "output = \"$work/curl/drweb32.lst\""
    sed -n 's/^+\([^,]*\),.*/\1/p' "$mirror/drweb32.lst" | while read -r name; do
        echo "url = \"$url$name\""
        echo "output = \"$work/curl/$name\""
    done
} >"$work/curl.cfg"

best_full=0 best_nolog=0 best_curl=0 best_reuse=0 best_http=0 best_folder=0 peak=0
for ((i = 1; i <= rounds; i++)); do
    # 1 and 3: the full update, and curl.
    rm -rf "$work/bases" "$work/curl"/*
    mkdir -p "$work/bases"
    configure "$url"
    read -r full rss < <(run_zolk)
    rm -rf "$work/bases"
    mkdir -p "$work/bases"
    read -r nolog _ < <(run_zolk /NL)
    sync
    start=$(date +%s.%N)
    curl -s -S "${curl_options[@]}" -H 'Connection: close' -K "$work/curl.cfg"
    curl_s=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }')
    rm -rf "$work/curl"/*
    sync
    start=$(date +%s.%N)
    curl -s -S "${curl_options[@]}" -K "$work/curl.cfg"
    reuse_s=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }')
    for name in $(sed -n 's/^+\([^,]*\),.*/\1/p' "$mirror/drweb32.lst" | head -50); do
        cmp -s "$mirror/$name" "$work/bases/$name" || { echo "zolk's $name differs" >&2; exit 1; }
    done
    # 2: nothing changed, over the network and from the folder.
    read -r http _ < <(run_zolk)
    configure "$mirror/"
    read -r folder _ < <(run_zolk)
    echo "round $i: full update zolk ${full}s (max RSS ${rss} KB), without log ${nolog}s," \
        "curl ${curl_s}s, curl keeping its connection ${reuse_s}s;" \
        "no change: http ${http}s, folder ${folder}s"
    best_full=$(fastest "$best_full" "$full")
    best_nolog=$(fastest "$best_nolog" "$nolog")
    best_curl=$(fastest "$best_curl" "$curl_s")
    best_reuse=$(fastest "$best_reuse" "$reuse_s")
    best_http=$(fastest "$best_http" "$http")
    best_folder=$(fastest "$best_folder" "$folder")
    peak=$(awk -v a="$peak" -v b="$rss" 'BEGIN { print (b > a ? b : a) }')
done
echo "mirror: $(($(wc -l <"$work/curl.cfg") / 2)) files, $total bytes"
awk -v z="$best_full" -v n="$best_nolog" -v c="$best_curl" -v r="$best_reuse" -v h="$best_http" -v f="$best_folder" -v p="$peak" 'BEGIN {
    printf "full update: zolk %.2fs, curl %.2fs, time ratio zolk/curl %.2f\n", z, c, z / c
    printf "full update against curl keeping its connection: curl %.2fs, time ratio zolk/curl %.2f (goal <= 0.8)\n", r, z / r
    printf "full update without log: zolk %.2fs, time ratio zolk/curl %.2f\n", n, n / c
    printf "no change: http %.2fs, folder %.2fs, ratio http/folder %.2f\n", h, f, h / f
    printf "peak memory of the full update: %.1f MB (goal < 32 MB)\n", p / 1024
}'

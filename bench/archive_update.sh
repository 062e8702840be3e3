#!/usr/bin/env bash
# The archive update of the console program against a local nginx serving
# COUNT ZIP archives holding MEGABYTES of bases in all (default 30 archives,
# 300 MB) with an "info.txt" of MD5 digests, measured in the same run against
# references:
#   1. a first update (empty anti-virus folder, empty cache) with `zolk /GO`,
#      against curl fetching the same archives (one curl process walking a URL
#      list) plus Info-ZIP's unzip extracting them; the ratio of the times;
#   2. the rerun with nothing changed (no archive fetched), against reading the
#      cache once; the ratio of the times. The rerun right after the first
#      update reads every archive and base and records them in "Zolk.cache".
#      The one after it finds its records standing, walks each archive's
#      headers once more and keeps them with the archive's record: it is timed
#      as "the first rerun". The reruns after that, as on a workstation whose
#      next cycles come an interval apart, take the headers kept: the best of
#      five is the figure, against the best of five reads of the cache;
#   3. the peak memory (max RSS) of the first update and of the recording
#      rerun.
# The rerun and its reference are each timed around the process alone, by the
# shell's $EPOCHREALTIME: a clock program or /usr/bin/time started inside the
# span would cost more than the rerun's own start.
#   bench/archive_update.sh [BUILD_DIR] [ROUNDS] [COUNT] [MEGABYTES]
# BUILD_DIR (default build/native) is a native build; its console program
# `zolk` (with libZolknzip.so beside it) is built when missing. Best of ROUNDS
# (default 3) rounds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
rounds=${2:-3}
count=${3:-30}
megabytes=${4:-300}
source "$root/bench/bench-nginx.sh"
command -v unzip >/dev/null || { echo "unzip is not installed" >&2; exit 1; }
tree=$rundir/nginx/www/zipbench
marker=$tree/.made-$count-$megabytes
if [ ! -f "$marker" ]; then
    echo "generating $count archives, $megabytes MB of bases ..."
    python3 "$root/tests/peers/make_archives.py" bench "$tree" "$count" "$megabytes"
    touch "$marker"
fi
packed=$(du -sb --exclude=.made-* "$tree" | cut -f1)
url=http://127.0.0.1:$port/zipbench/

mkdir -p "$work/conf"
printf '[Zolk]\r\nSource=zip--%s\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nSaveOldBases=0\r\nSkipMainBase=0\r\n' \
    "$url" "$work/bases" >"$work/conf/Zolk.ini"
# Runs zolk /GO; prints "seconds max_rss_kb" (the seconds to the millisecond:
# time's own are hundredths, too coarse for a rerun of a few of them).
run_zolk() {
    rm -f "$work/conf/Zolk.log"
    local t0 t1
    t0=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$work/time" "$program" /GO "/dir:$work/conf" \
        >"$work/zolk.out" 2>&1 ||
        { echo "zolk failed:" >&2; cat "$work/conf/Zolk.log" >&2; exit 1; }
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v m="$(cat "$work/time")" 'BEGIN { printf "%.4f %s\n", b - a, m }'
}
seconds_since() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }'; }
# Runs "$@", prints the seconds it took.
seconds() {
    local t0 t1
    t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}
fastest() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == 0 || b < a ? b : a) }'; }

{
    echo "url = \"${url}info.txt\""
    echo "output = \"$work/curl/info.txt\""
    for archive in "$tree"/*.zip; do
        name=$(basename "$archive")
        echo "url = \"$url$name\""
        echo "output = \"$work/curl/$name\""
    done
} >"$work/curl.cfg"

best_first=0 best_ref=0 best_settle=0 best_again=0 best_read=0 peak=0
for ((i = 1; i <= rounds; i++)); do
    # 1. The first update, and curl + unzip.
    rm -rf "$work/bases" "$work/curl" "$work/unzipped"
    mkdir -p "$work/bases" "$work/curl" "$work/unzipped"
    read -r first rss1 < <(run_zolk)
    start=$(date +%s.%N)
    curl -s -S -K "$work/curl.cfg"
    for archive in "$work/curl"/*.zip; do unzip -q -o "$archive" -d "$work/unzipped"; done
    ref=$(seconds_since "$start")
    for file in $(ls "$work/unzipped" | head -40); do
        cmp -s "$work/unzipped/$file" "$work/bases/$file" || { echo "zolk's $file differs" >&2; exit 1; }
    done
    # 2. Nothing changed, and reading the cache once. Records are trusted only
    # for files written safely before them.
    sleep 4
    read -r recording rss2 < <(run_zolk)
    rm -f "$work/conf/Zolk.log"
    settle=$(seconds "$program" /GO "/dir:$work/conf")
    again=0 read_s=0
    for ((k = 0; k < 5; k++)); do
        again=$(fastest "$again" "$(seconds "$program" /GO "/dir:$work/conf")")
        read_s=$(fastest "$read_s" "$(seconds cat "$work/bases/zip"/*.zip)")
    done
    grep -q . "$work/conf/Zolk.log" 2>/dev/null && { echo "the rerun logged:" >&2; cat "$work/conf/Zolk.log" >&2; exit 1; }
    echo "round $i: first update zolk ${first}s (max RSS ${rss1} KB), curl + unzip ${ref}s;" \
        "no change zolk ${again}s (the first rerun ${settle}s, the recording rerun before it" \
        "${recording}s, max RSS ${rss2} KB), reading the cache ${read_s}s"
    best_first=$(fastest "$best_first" "$first")
    best_ref=$(fastest "$best_ref" "$ref")
    best_settle=$(fastest "$best_settle" "$settle")
    best_again=$(fastest "$best_again" "$again")
    best_read=$(fastest "$best_read" "$read_s")
    peak=$(awk -v a="$peak" -v b="$rss1" -v c="$rss2" 'BEGIN { m = b > c ? b : c; print (m > a ? m : a) }')
done
echo "archives: $count, $packed bytes packed, $(du -sb "$work/unzipped" | cut -f1) bytes of bases"
awk -v z="$best_first" -v r="$best_ref" -v a="$best_again" -v c="$best_read" -v p="$peak" \
    -v f="$best_settle" 'BEGIN {
    printf "first update: zolk %.2fs, curl + unzip %.2fs, time ratio zolk/reference %.2f\n", z, r, z / r
    printf "first rerun: zolk %.4fs, reading the cache %.4fs, ratio %.2f\n", f, c, f / c
    printf "no change: zolk %.4fs, reading the cache %.4fs, ratio %.2f\n", a, c, a / c
    printf "peak memory: %.1f MB (goal < 32 MB)\n", p / 1024
}'

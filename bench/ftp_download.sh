#!/usr/bin/env bash
# Downloads a 256 MiB file from a local vsftpd into a file, with Zolk's FTP
# client (passive mode, blocks chosen from the size as for the update, resume
# trailer kept current) and with curl, in the same run, and reports Zolk's
# throughput as a ratio to curl's. The file is the one http_download.sh serves, when it is there.
#   bench/ftp_download.sh [BUILD_DIR] [ROUNDS]
# BUILD_DIR (default build/native) must be configured with -DZOLK_BENCH=ON.
# Needs root (vsftpd).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
rounds=${2:-5}
program=$build/bench/ftp_download
[ -x "$program" ] || cmake --build "$build" --target ftp_download >/dev/null
command -v curl >/dev/null || { echo "curl is not installed" >&2; exit 1; }

rundir=$build/bench-peers
source "$root/bench/bench-port.sh"
work=$(mktemp -d)
cleanup() {
    bash "$root/tests/peers/peer.sh" stop vsftpd "$rundir" >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
bash "$root/tests/peers/peer.sh" start vsftpd "$rundir" "$port" >/dev/null
big=$rundir/vsftpd/anon/files/big.bin
shared=$rundir/nginx/www/files/big.bin
if [ ! -f "$big" ]; then
    if [ -f "$shared" ]; then
        ln "$shared" "$big" 2>/dev/null || cp "$shared" "$big"
    else
        head -c $((256 * 1024 * 1024)) /dev/urandom >"$big"
    fi
fi
url=ftp://127.0.0.1:$port/files/big.bin
size=$(stat -c %s "$big")

best_zolk=0
best_curl=0
for ((i = 1; i <= rounds; i++)); do
    rm -f "$work/zolk.bin" "$work/curl.bin"
    read -r bytes zolk_s < <("$program" "$url" "$work/zolk.bin")
    [ "$bytes" = "$size" ] || { echo "zolk got $bytes of $size bytes" >&2; exit 1; }
    curl_s=$(curl -s -o "$work/curl.bin" -w '%{time_total}' "$url")
    cmp -s "$work/zolk.bin" "$big" || { echo "zolk's copy differs" >&2; exit 1; }
    zolk_rate=$(awk -v b="$size" -v s="$zolk_s" 'BEGIN { printf "%.3f", b / s / 1e9 }')
    curl_rate=$(awk -v b="$size" -v s="$curl_s" 'BEGIN { printf "%.3f", b / s / 1e9 }')
    echo "round $i: zolk $zolk_rate GB/s, curl $curl_rate GB/s"
    best_zolk=$(awk -v a="$best_zolk" -v b="$zolk_rate" 'BEGIN { print (b > a ? b : a) }')
    best_curl=$(awk -v a="$best_curl" -v b="$curl_rate" 'BEGIN { print (b > a ? b : a) }')
done
ratio=$(awk -v z="$best_zolk" -v c="$best_curl" 'BEGIN { printf "%.2f", z / c }')
echo "best of $rounds: zolk $best_zolk GB/s, curl $best_curl GB/s, ratio zolk/curl $ratio"

#!/usr/bin/env bash
# Downloads a 256 MiB file from a local nginx into a file, with Zolk's HTTP
# client (blocks chosen from the size as for the update, resume trailer kept
# current) and with curl, in the same run, and reports Zolk's throughput as a
# ratio to curl's. With SCHEME https both fetch it over TLS from the TLS nginx
# of the tests (its test CA trusted by each).
#   bench/http_download.sh [BUILD_DIR] [ROUNDS] [BLOCK] [SCHEME]
# BUILD_DIR (default build/native) must be configured with -DZOLK_BENCH=ON;
# BLOCK (default 0: chosen from the size as for the update) is the pump's
# block size; SCHEME is http (default) or https.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
rounds=${2:-5}
block=${3:-0}
scheme=${4:-http}
program=$build/bench/http_download
[ -x "$program" ] || cmake --build "$build" --target http_download >/dev/null
command -v curl >/dev/null || { echo "curl is not installed" >&2; exit 1; }

rundir=$build/bench-peers
source "$root/bench/bench-port.sh"
port2=$((port + 1))
work=$(mktemp -d)
peer=nginx
ports=("$port" $((port + 1)))
curl_options=()
if [ "$scheme" = https ]; then
    peer=tlsnginx
    ports=("$port" $((port + 1)) $((port + 2)) $((port + 3)) $((port + 4)))
fi
cleanup() {
    bash "$root/tests/peers/peer.sh" stop "$peer" "$rundir" >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
bash "$root/tests/peers/peer.sh" start "$peer" "$rundir" "${ports[@]}" >/dev/null
big=$rundir/nginx/www/files/big.bin
mkdir -p "$(dirname "$big")"
[ -f "$big" ] || head -c $((256 * 1024 * 1024)) /dev/urandom >"$big"
url=http://127.0.0.1:$port/files/big.bin
if [ "$scheme" = https ]; then
    ln -f "$big" "$rundir/tlsnginx/www/files/big.bin"
    export SSL_CERT_FILE=$rundir/tlsnginx/ca.crt
    curl_options=(--cacert "$SSL_CERT_FILE")
    url=https://localhost:$port/files/big.bin
fi
size=$(stat -c %s "$big")

best_zolk=0
best_curl=0
for ((i = 1; i <= rounds; i++)); do
    rm -f "$work/zolk.bin" "$work/curl.bin"
    read -r bytes zolk_s < <("$program" "$url" "$work/zolk.bin" "$block")
    [ "$bytes" = "$size" ] || { echo "zolk got $bytes of $size bytes" >&2; exit 1; }
    curl_s=$(curl -s "${curl_options[@]}" -o "$work/curl.bin" -w '%{time_total}' "$url")
    cmp -s "$work/zolk.bin" "$big" || { echo "zolk's copy differs" >&2; exit 1; }
    zolk_rate=$(awk -v b="$size" -v s="$zolk_s" 'BEGIN { printf "%.3f", b / s / 1e9 }')
    curl_rate=$(awk -v b="$size" -v s="$curl_s" 'BEGIN { printf "%.3f", b / s / 1e9 }')
    echo "round $i: zolk $zolk_rate GB/s, curl $curl_rate GB/s"
    best_zolk=$(awk -v a="$best_zolk" -v b="$zolk_rate" 'BEGIN { print (b > a ? b : a) }')
    best_curl=$(awk -v a="$best_curl" -v b="$curl_rate" 'BEGIN { print (b > a ? b : a) }')
done
ratio=$(awk -v z="$best_zolk" -v c="$best_curl" 'BEGIN { printf "%.2f", z / c }')
echo "$scheme, block $block, best of $rounds: zolk $best_zolk GB/s, curl $best_curl GB/s, ratio zolk/curl $ratio"

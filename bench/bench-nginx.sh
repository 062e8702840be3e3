# Shared by the update benchmarks (sourced with `root` and `build` set): the
# console program to measure ($program, built when missing; ZOLK_PROGRAM names
# another one), the tools the references need, a scratch folder $work and a
# local nginx from tests/peers on a random $port with its run folder $rundir,
# all removed or stopped again on exit. With `scheme` set to https it is the
# TLS nginx of the tests instead: its www folder is $www, and zolk
# (SSL_CERT_FILE) and curl ($curl_options) trust its test CA.
program=${ZOLK_PROGRAM:-$build/console/zolk}
[ -x "$program" ] || cmake --build "$build" --target zolk >/dev/null
command -v curl >/dev/null || { echo "curl is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed" >&2; exit 1; }

rundir=$build/bench-peers
source "$root/bench/bench-port.sh"
work=$(mktemp -d)
scheme=${scheme:-http}
bench_peer=nginx
bench_ports=("$port" $((port + 1)))
if [ "$scheme" = https ]; then
    bench_peer=tlsnginx
    bench_ports=("$port" $((port + 1)) $((port + 2)) $((port + 3)) $((port + 4)))
fi
cleanup() {
    bash "$root/tests/peers/peer.sh" stop "$bench_peer" "$rundir" >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
bash "$root/tests/peers/peer.sh" start "$bench_peer" "$rundir" "${bench_ports[@]}" >/dev/null
www=$rundir/$bench_peer/www
curl_options=()
if [ "$scheme" = https ]; then
    export SSL_CERT_FILE=$rundir/tlsnginx/ca.crt
    curl_options=(--cacert "$SSL_CERT_FILE")
fi

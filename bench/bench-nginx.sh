# Shared by the update benchmarks (sourced with `root` and `build` set): the
# console program to measure ($program, built when missing; ZOLK_PROGRAM names
# another one), the tools the references need, a scratch folder $work and a
# local nginx from tests/peers on a random $port with its run folder $rundir,
# all removed or stopped again on exit.
program=${ZOLK_PROGRAM:-$build/console/zolk}
[ -x "$program" ] || cmake --build "$build" --target zolk >/dev/null
command -v curl >/dev/null || { echo "curl is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed" >&2; exit 1; }

rundir=$build/bench-peers
source "$root/bench/bench-port.sh"
work=$(mktemp -d)
cleanup() {
    bash "$root/tests/peers/peer.sh" stop nginx "$rundir" >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
bash "$root/tests/peers/peer.sh" start nginx "$rundir" "$port" $((port + 1)) >/dev/null

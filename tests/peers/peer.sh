#!/usr/bin/env bash
# Starts or stops one test peer on 127.0.0.1:
#   peer.sh start NAME RUNDIR [PORT...]
#   peer.sh stop NAME RUNDIR
# NAME.sh beside this script defines peer_start, which generates its configs
# under RUNDIR/NAME, launches its processes with `launch` and waits for its
# ports with `wait_port`. Every launched PID is kept in RUNDIR/NAME/pids and
# stopping ends exactly those processes. A peer that cannot run here (no root,
# program missing) calls `skip_peer`: its tests then skip instead of failing.
set -euo pipefail
action=${1:?usage: peer.sh start|stop NAME RUNDIR [PORT...]}
name=${2:?peer name}
rundir=${3:?run folder}
shift 3
here=$(cd "$(dirname "$0")" && pwd)
dir="$rundir/$name"

log() { echo "peer $name: $*"; }

# Whether a PID still runs (a zombie that nobody reaps counts as ended).
running() {
    [ -r "/proc/$1/stat" ] || { kill -0 "$1" 2>/dev/null; return; }
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# Ends the processes this peer launched (by PID, never by name).
stop_pids() {
    [ -f "$dir/pids" ] || return 0
    local pid
    while read -r pid; do
        [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
    done <"$dir/pids"
    local tries=0
    while read -r pid; do
        while [ -n "$pid" ] && running "$pid" && [ $tries -lt 100 ]; do
            sleep 0.02
            tries=$((tries + 1))
        done
        [ -n "$pid" ] && running "$pid" && kill -KILL "$pid" 2>/dev/null || true
    done <"$dir/pids"
    rm -f "$dir/pids" "$dir/ready"
}

# launch LOGNAME COMMAND...: runs a server in the background, detached from
# ctest's output, and records its PID.
launch() {
    local logname=$1
    shift
    setsid "$@" </dev/null >"$dir/$logname.log" 2>&1 &
    echo $! >>"$dir/pids"
}

# Waits up to 5 s for a TCP port on 127.0.0.1.
wait_port() {
    local port=$1 tries=0
    until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
        tries=$((tries + 1))
        if [ $tries -ge 250 ]; then
            log "port $port did not open; logs:"
            tail -n 20 "$dir"/*.log 2>/dev/null || true
            return 1
        fi
        sleep 0.02
    done
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

skip_peer() {
    log "skipped: $*"
    echo "$*" >"$dir/skipped"
    exit 0
}

need_root() { [ "$(id -u)" = 0 ] || skip_peer "needs root"; }
need_program() { command -v "$1" >/dev/null 2>&1 || skip_peer "$1 is not installed"; }

case "$action" in
start)
    mkdir -p "$dir"
    stop_pids # a run that was cut short may have left this peer's own processes
    rm -f "$dir/skipped" "$dir/ready"
    for port in "$@"; do
        port_free "$port" || { log "port $port is in use"; exit 1; }
    done
    # shellcheck source=/dev/null
    source "$here/$name.sh"
    if ! peer_start "$@"; then
        stop_pids
        exit 1
    fi
    touch "$dir/ready"
    log "started on $*"
    ;;
stop)
    stop_pids
    log "stopped"
    ;;
*)
    echo "unknown action: $action" >&2
    exit 2
    ;;
esac

# The scripted FTP server (ftpscripted.py) for refusals and cut transfers,
# and its HTTP proxy that fetches ftp URLs. Ports: FTP, HTTP gateway.
peer_start() {
    local python=/usr/bin/python3
    [ -x "$python" ] || python=$(command -v python3 || true)
    [ -n "$python" ] || skip_peer "python3 is not installed"
    rm -f "$dir"/commands-*.log "$dir/gateway.log"
    launch ftpscripted "$python" "$here/ftpscripted.py" "$dir" "$@"
    local port
    for port in "$@"; do wait_port "$port" || return 1; done
}

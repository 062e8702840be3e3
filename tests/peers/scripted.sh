# The scripted server (scripted.py) for malformed and misbehaving replies.
# Ports: HTTP, SOCKS with a wrong version, SOCKS5 with a domain-name reply,
# SOCKS5 that insists on user/password authentication.
peer_start() {
    local python=/usr/bin/python3
    [ -x "$python" ] || python=$(command -v python3 || true)
    [ -n "$python" ] || skip_peer "python3 is not installed"
    launch scripted "$python" "$here/scripted.py" "$@"
    local port
    for port in "$@"; do wait_port "$port" || return 1; done
}

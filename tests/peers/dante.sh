# danted: SOCKS4 without authentication, and SOCKS5 that asks for a user name
# and password checked against the system's users (a local test user).
socks_user=zolkproxy
socks_password=proxy-secret

peer_start() {
    local port4=$1 port5=$2
    need_program danted
    need_root
    if ! id "$socks_user" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$socks_user"
    fi
    echo "$socks_user:$socks_password" | chpasswd
    for which in 4 5; do
        local p=$port4 method=none
        if [ $which = 5 ]; then
            p=$port5
            method=username
        fi
        cat >"$dir/danted$which.conf" <<CONF
logoutput: $dir/danted$which.out
internal: 127.0.0.1 port = $p
external: 127.0.0.1
clientmethod: none
socksmethod: $method
user.privileged: root
user.unprivileged: nobody
client pass {
    from: 127.0.0.0/8 to: 0.0.0.0/0
}
socks pass {
    from: 127.0.0.0/8 to: 127.0.0.0/8
    command: connect bind bindreply
    protocol: tcp
    socksmethod: $method
}
CONF
        launch "danted$which" danted -f "$dir/danted$which.conf" -p "$dir/danted$which.pid" -N 1
    done
    wait_port "$port4" && wait_port "$port5"
}

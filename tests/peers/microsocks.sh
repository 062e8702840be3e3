# microsocks: SOCKS5 with user "zolk" and password "secret".
peer_start() {
    local port=$1
    need_program microsocks
    launch microsocks microsocks -i 127.0.0.1 -p "$port" -u zolk -P secret
    wait_port "$port"
}

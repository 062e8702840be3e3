# tinyproxy: a plain HTTP proxy that also tunnels with CONNECT, and a second
# instance that asks for Basic credentials (user "zolk", password "secret").
peer_start() {
    local port=$1 authport=$2
    need_program tinyproxy
    local user_lines=""
    if [ "$(id -u)" = 0 ]; then
        user_lines=$'User nobody\nGroup nogroup'
    fi
    chmod 777 "$dir"
    for which in open auth; do
        local p=$port extra=""
        if [ $which = auth ]; then
            p=$authport
            extra="BasicAuth zolk secret"
        fi
        cat >"$dir/$which.conf" <<CONF
$user_lines
Port $p
Listen 127.0.0.1
Allow 127.0.0.1
Timeout 30
MaxClients 20
LogLevel Info
DisableViaHeader Yes
$extra
CONF
        launch "tinyproxy-$which" tinyproxy -d -c "$dir/$which.conf"
    done
    wait_port "$port" && wait_port "$authport"
}

# ftpproxy: Debian's ftp-proxy, an FTP proxy that takes "USER user@host:port"
# logons and relays the session to that server (the tests use vsftpd behind
# it). Port: its control port. No local port ranges are set: the system picks
# the ports of its own connections (a range makes every session of the same
# second bind the same port, which fails while the last one is in TIME_WAIT).
# Its log, at debug level, is log/proxy.log.
peer_start() {
    local port=$1
    need_program ftp-proxy
    need_root
    chmod 755 "$dir"
    cat >"$dir/ftp-proxy.conf" <<CONF
[-Global-]
Listen 127.0.0.1
Port $port
ServerType standalone
User nobody
Group nogroup
AllowMagicUser yes
UserMagicChar @
DestinationAddress 127.0.0.1
PidFile $dir/ftp-proxy.pid
LogDestination $dir/log/proxy.log
LogLevel DBG
CONF
    # The proxy (as nobody) makes its log itself.
    rm -rf "$dir/log"
    mkdir -p "$dir/log"
    chmod 777 "$dir/log"
    launch ftp-proxy ftp-proxy -d -n -f "$dir/ftp-proxy.conf"
    wait_port "$port"
}

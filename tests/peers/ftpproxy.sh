# ftpproxy: Debian's ftp-proxy, an FTP proxy that takes "USER user@host:port"
# logons and relays the session to that server (the tests use vsftpd behind
# it). Port: its control port. Its own connections to servers come from random
# local ports of the system's outgoing range (it would start at port 1
# otherwise, which fails when it runs as nobody).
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
DestinationMinPort 40000
DestinationMaxPort 60000
SockBindRand yes
PidFile $dir/ftp-proxy.pid
CONF
    launch ftp-proxy ftp-proxy -d -n -f "$dir/ftp-proxy.conf"
    wait_port "$port"
}

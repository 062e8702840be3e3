# OpenSSH's dynamic forwarding as a SOCKS4/SOCKS4a/SOCKS5 proxy: a private sshd
# with its own host key and a key-only login, and an ssh client with -D.
# Ports: sshd, the SOCKS listener.
peer_start() {
    local sshport=$1 socksport=$2
    need_program sshd
    need_program ssh
    need_root
    mkdir -p /run/sshd
    [ -f "$dir/host_key" ] || ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
    [ -f "$dir/client_key" ] || ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key"
    cp "$dir/client_key.pub" "$dir/authorized_keys"
    chmod 600 "$dir/authorized_keys"
    cat >"$dir/sshd_config" <<CONF
Port $sshport
ListenAddress 127.0.0.1
HostKey $dir/host_key
PidFile none
AuthorizedKeysFile $dir/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
AllowTcpForwarding yes
PermitOpen any
CONF
    launch sshd "$(command -v sshd)" -D -e -f "$dir/sshd_config"
    wait_port "$sshport" || return 1
    launch ssh ssh -N -D "127.0.0.1:$socksport" -p "$sshport" -i "$dir/client_key" \
        -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null \
        -o ExitOnForwardFailure=yes root@127.0.0.1
    wait_port "$socksport"
}

# The update mirrors of the network update tests (make_mirror.py), generated
# into this peer's www folder and offered three ways: nginx serves them as
# /mirrors/ (a link in its www folder), vsftpd as /mirrors/ of its anonymous
# root (a copy: its root is a chroot), and mirrorcut.py serves them on this
# peer's port, cutting large downloads short. Port: mirrorcut.py.
peer_start() {
    local port=$1
    local python=/usr/bin/python3
    [ -x "$python" ] || python=$(command -v python3 || true)
    [ -n "$python" ] || skip_peer "python3 is not installed"
    need_program xz
    "$python" "$here/make_mirror.py" tests "$dir/www" || return 1
    mkdir -p "$rundir/nginx/www" "$rundir/vsftpd/anon"
    ln -sfn "$dir/www" "$rundir/nginx/www/mirrors"
    rm -rf "$rundir/vsftpd/anon/mirrors"
    cp -r "$dir/www" "$rundir/vsftpd/anon/mirrors"
    chmod -R a+rX "$dir/www" "$rundir/vsftpd/anon/mirrors"
    rm -f "$dir/requests.log"
    launch mirrorcut "$python" "$here/mirrorcut.py" "$port" "$dir/www" "$dir/requests.log"
    wait_port "$port"
}

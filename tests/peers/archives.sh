# The archive trees of the archive update tests (make_archives.py tree),
# generated into this peer's www folder and offered three ways: nginx serves
# them as /archives/ (a link in its www folder), vsftpd as /archives/ of its
# anonymous root (a copy: its root is a chroot), and Python's http.server on
# this peer's port, whose folder listings are "<li><a href=" items.
# Port: http.server.
peer_start() {
    local port=$1
    local python=/usr/bin/python3
    [ -x "$python" ] || python=$(command -v python3 || true)
    [ -n "$python" ] || skip_peer "python3 is not installed"
    "$python" "$here/make_archives.py" tree "$dir/www" || return 1
    mkdir -p "$rundir/nginx/www" "$rundir/vsftpd/anon"
    ln -sfn "$dir/www" "$rundir/nginx/www/archives"
    rm -rf "$rundir/vsftpd/anon/archives"
    cp -r "$dir/www" "$rundir/vsftpd/anon/archives"
    chmod -R a+rX "$dir/www" "$rundir/vsftpd/anon/archives"
    launch httpserver "$python" -m http.server "$port" --bind 127.0.0.1 --directory "$dir/www"
    wait_port "$port"
}

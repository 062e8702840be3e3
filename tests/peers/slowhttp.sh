# slowhttp: nginx serving a small update mirror at 100 KB a second, so that a
# cycle from it runs for several seconds (the progress window and the log
# page are watched while it runs). Port: the server. The mirror is /slow/:
# "drweb32.lst" listing three files of 300,000 bytes.
source "$here/nginx-conf.sh"
peer_start() {
    local port=$1
    need_program nginx
    mkdir -p "$dir/www/slow" "$dir/temp"
    if [ ! -f "$dir/www/slow/drweb32.lst" ]; then
        /usr/bin/python3 - "$dir/www/slow" <<'PY'
import os, sys, zlib
folder = sys.argv[1]
lines = ["[DrWebUpdateList]", "[444]"]
for name in ("drwebase.vdb", "drw44401.vdb", "drw44402.vdb"):
    data = os.urandom(300000)
    open(os.path.join(folder, name), "wb").write(data)
    lines.append("+%s,%s%08X" % (name, " " * max(1, 13 - len(name)), zlib.crc32(data)))
lines.append("[DrWebUpdateListEnd]")
open(os.path.join(folder, "drweb32.lst"), "wb").write(("\r\n".join(lines) + "\r\n").encode())
PY
    fi
    write_nginx_conf "    server {
        listen 127.0.0.1:$port;
        root $dir/www;
        location /slow/ { limit_rate 100k; }
    }"
    start_nginx
    wait_port "$port"
}

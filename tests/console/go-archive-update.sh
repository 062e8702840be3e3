#!/bin/sh
# go-archive-update.sh [--wine PREFIX] PROGRAM
# Runs PROGRAM /GO /dir:FOLDER updating an empty anti-virus folder from the
# "md5" archive tree (tests/peers/make_archives.py) on the local nginx, as
# "zip--" source (ports in ZOLK_PEER_NGINX, run folder under ZOLK_PEERS_DIR, as
# CTest's peer fixtures set them). The program must end with exit code 0, every
# base of version 444 must arrive byte-exact and be logged with " - OK", the
# archives must stay in the cache and the work folder must be gone. A second
# run fetches no archive again.
set -eu
. "$(dirname "$0")/go-run.sh"
: "${ZOLK_PEER_NGINX:?run by ctest with the nginx fixture}" "${ZOLK_PEERS_DIR:?}"
tree=$ZOLK_PEERS_DIR/archives/www
[ -f "$ZOLK_PEERS_DIR/nginx/ready" ] && [ -f "$tree/md5/info.txt" ] || {
    echo "skipped: nginx or the archive trees are not running"
    exit 0
}
port=${ZOLK_PEER_NGINX%%,*}
# Folder checks get 30 s: under wine on a loaded machine a 2 s check's
# thread can start too late, and the anti-virus folder would count as missing.
printf '[Zolk]\r\nSource=zip--http://127.0.0.1:%s/archives/md5/\r\nDestination=%s\r\nWaitInet=0\r\nShareTimeout=30\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nSaveOldBases=0\r\nSkipMainBase=0\r\n' \
    "$port" "$bases" >"$dir/Zolk.ini"

fetches() { grep -c "GET /archives/md5/drw44401.zip " "$ZOLK_PEERS_DIR/nginx/access.log" || true; }

before=$(fetches)
run_go
for name in drw44401.vdb drw44402.vdb drwtoday.vdb drwnews.txt drwebase.vdb; do
    cmp "$tree/files/$name" "$dir/bases/$name" || { echo "$name differs"; exit 1; }
    grep -q "  $name - OK" "$dir/Zolk.log" || { echo "no log line for $name"; cat "$dir/Zolk.log"; exit 1; }
done
[ ! -e "$dir/bases/drw45001.vdb" ] || { echo "a base of another version was installed"; exit 1; }
[ -f "$dir/bases/zip/drw44401.zip" ] && [ -f "$dir/bases/zip/info.txt" ] || { echo "cache missing"; exit 1; }
[ ! -e "$dir/bases/unzip" ] || { echo "work folder left"; exit 1; }
run_go
[ "$(fetches)" -eq $((before + 1)) ] || { echo "an unchanged archive was fetched again"; exit 1; }
echo "ok: exit code 0, every base byte-exact and logged, unchanged archives not fetched again"

#!/bin/sh
# go-network-update.sh [--wine PREFIX] PROGRAM
# Runs PROGRAM /GO /dir:FOLDER updating an empty anti-virus folder from the
# "plain" test mirror on the local nginx (ports in ZOLK_PEER_NGINX, run folder
# under ZOLK_PEERS_DIR, as CTest's peer fixtures set them). The program must
# end with exit code 0, every listed file must arrive byte-exact, and the log
# must name each file with " - OK".
set -eu
. "$(dirname "$0")/go-run.sh"
: "${ZOLK_PEER_NGINX:?run by ctest with the nginx fixture}" "${ZOLK_PEERS_DIR:?}"
mirror=$ZOLK_PEERS_DIR/mirrors/www/plain
[ -f "$ZOLK_PEERS_DIR/nginx/ready" ] && [ -f "$mirror/drweb32.lst" ] || {
    echo "skipped: nginx or the test mirrors are not running"
    exit 0
}
port=${ZOLK_PEER_NGINX%%,*}
printf '[Zolk]\r\nSource=http://127.0.0.1:%s/mirrors/plain/\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\n' \
    "$port" "$bases" >"$dir/Zolk.ini"

run_go
for name in $(sed -n 's/^+\([^,]*\),.*/\1/p' "$mirror/drweb32.lst"); do
    cmp "$mirror/$name" "$dir/bases/$name" || { echo "$name differs"; exit 1; }
    grep -q "  $name - OK" "$dir/Zolk.log" || { echo "no log line for $name"; cat "$dir/Zolk.log"; exit 1; }
done
# The list as fetched (preparing it reorders it).
cmp "$mirror/drweb32.lst" "$dir/bases/drweb32.lst.bak"
if ls "$dir/bases" | grep -q '\.Zolk$'; then echo "temporary files left"; exit 1; fi
echo "ok: exit code 0, every file byte-exact and logged"

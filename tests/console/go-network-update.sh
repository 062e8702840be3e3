#!/bin/sh
# go-network-update.sh [--wine PREFIX] PROGRAM
# Runs PROGRAM /GO /dir:FOLDER updating an empty anti-virus folder from the
# "plain" test mirror on the local nginx (ports in ZOLK_PEER_NGINX, run folder
# under ZOLK_PEERS_DIR, as CTest's peer fixtures set them). The program must
# end with exit code 0, every listed file must arrive byte-exact, and the log
# must name each file with " - OK".
# With the scripted peer (ZOLK_PEER_SCRIPTED) it then runs once more from a
# mirror list whose first mirror answers 503 with "Retry-After: 120": the
# program must go on to the nginx mirror, log the wait, and ask the busy one
# once only.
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

[ -n "${ZOLK_PEER_SCRIPTED:-}" ] && [ -f "$ZOLK_PEERS_DIR/scripted/ready" ] || exit 0
scripted=${ZOLK_PEER_SCRIPTED%%,*}
name="go-$$-$(date +%s)"
busy="http://127.0.0.1:$scripted/patience/$name/503/120/"
printf '%s\r\nhttp://127.0.0.1:%s/mirrors/plain/\r\n' "$busy" "$port" >"$dir/Zolk.drl"
printf 'UseMethod=1\r\nUpdateMethod=1\r\n' >>"$dir/Zolk.ini"
rm -rf "$dir/bases" "$dir/Zolk.log"
mkdir "$dir/bases"
run_go
cmp "$mirror/drw44401.vdb" "$dir/bases/drw44401.vdb" || { echo "not updated from the second mirror"; exit 1; }
line=$(printf 'сервер просит повторить не раньше чем через ' | iconv -f utf-8 -t cp1251)
grep -a "$line" "$dir/Zolk.log" | grep -q "$busy" || { echo "no wait line"; cat "$dir/Zolk.log"; exit 1; }
asked=$(/usr/bin/python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
    "http://127.0.0.1:$scripted/patience-count/$name")
[ "$asked" = 1 ] || { echo "the busy mirror was asked $asked times"; exit 1; }
echo "ok: a busy mirror asked once, the next one used"

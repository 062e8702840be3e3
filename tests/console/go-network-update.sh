#!/bin/sh
# go-network-update.sh [--wine PREFIX] PROGRAM
# Runs PROGRAM /GO /dir:FOLDER updating an empty anti-virus folder from the
# "plain" test mirror on the local nginx (ports in ZOLK_PEER_NGINX, run folder
# under ZOLK_PEERS_DIR, as CTest's peer fixtures set them). The program must
# end with exit code 0, every listed file must arrive byte-exact, and the log
# must name each file with " - OK". Then "/rollback" takes the update back
# (the folder was empty: every file goes), a second one puts it back byte-exact,
# and /GO updates again though the rollback held automatic updates. Run as
# root, the anti-virus folder then lies on a tmpfs too small for the update
# (under wine the same folder through its Z: drive): /GO fails, every installed
# file stays as it was and nothing staged stays behind.
# With the scripted peer (ZOLK_PEER_SCRIPTED) it also runs from a mirror list
# whose first mirror answers 503 with "Retry-After: 120": the program must go
# on to the nginx mirror, log the wait, and ask the busy one once only.
set -eu
. "$(dirname "$0")/go-run.sh"
: "${ZOLK_PEER_NGINX:?run by ctest with the nginx fixture}" "${ZOLK_PEERS_DIR:?}"
mirror=$ZOLK_PEERS_DIR/mirrors/www/plain
[ -f "$ZOLK_PEERS_DIR/nginx/ready" ] && [ -f "$mirror/drweb32.lst" ] || {
    echo "skipped: nginx or the test mirrors are not running"
    exit 0
}
port=${ZOLK_PEER_NGINX%%,*}
# Folder checks get 30 s: under wine on a loaded machine a 2 s check's
# thread can start too late, and the anti-virus folder would count as missing.
printf '[Zolk]\r\nSource=http://127.0.0.1:%s/mirrors/plain/\r\nDestination=%s\r\nWaitInet=0\r\nShareTimeout=30\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\n' \
    "$port" "$bases" >"$dir/Zolk.ini"

# run PROGRAM ARGS... with the folder's switch; its exit code in $code.
run() {
    set +e
    if [ -n "$wine_prefix" ]; then
        "$here/../../cmake/wine-run.sh" "$wine_prefix" "$program" "$@" "/dir:$winedir"
    else
        "$program" "$@" "/dir:$dir"
    fi
    code=$?
    set -e
}
log_has() { iconv -f cp1251 -t utf-8 "$dir/Zolk.log" | grep -q "$1"; }
no_staged() { ! ls "$1" | grep -q '\.Zolk$'; }

run_go
for name in $(sed -n 's/^+\([^,]*\),.*/\1/p' "$mirror/drweb32.lst"); do
    cmp "$mirror/$name" "$dir/bases/$name" || { echo "$name differs"; exit 1; }
    grep -q "  $name - OK" "$dir/Zolk.log" || { echo "no log line for $name"; cat "$dir/Zolk.log"; exit 1; }
done
# The list as fetched (preparing it reorders it).
cmp "$mirror/drweb32.lst" "$dir/bases/drweb32.lst.bak"
if ls "$dir/bases" | grep -q '\.Zolk$'; then echo "temporary files left"; exit 1; fi
names=$(sed -n 's/^+\([^,]*\),.*/\1/p' "$mirror/drweb32.lst")

# The rollback of a first install removes what it added; a second one puts it back.
run /rollback
[ "$code" -eq 0 ] || { echo "/rollback: exit code $code"; cat "$dir/Zolk.log"; exit 1; }
for name in $names drweb32.lst; do
    [ ! -e "$dir/bases/$name" ] || { echo "$name left after the rollback"; exit 1; }
done
log_has "обновление откачено, восстановлено файлов: " || { echo "no rollback line"; exit 1; }
log_has "автоматическое обновление приостановлено" || { echo "no hold line"; exit 1; }
run /rollback
[ "$code" -eq 0 ] || { echo "second /rollback: exit code $code"; exit 1; }
for name in $names; do cmp "$mirror/$name" "$dir/bases/$name"; done
# /GO is a manual update: it runs despite the hold, and finds nothing to change.
run_go
for name in $names; do cmp "$mirror/$name" "$dir/bases/$name"; done
echo "ok: exit code 0, every file byte-exact and logged; rollback and back"

if [ -n "${ZOLK_PEER_SCRIPTED:-}" ] && [ -f "$ZOLK_PEERS_DIR/scripted/ready" ]; then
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
else
    echo "skipped the busy mirror: no scripted peer"
fi

# A volume too small for the update.
[ "$(id -u)" -eq 0 ] || { echo "skipped the full volume: needs root for a tmpfs"; exit 0; }
mkdir "$dir/small"
mount -t tmpfs -o size=200k tmpfs "$dir/small" || { echo "skipped the full volume: no tmpfs"; exit 0; }
trap 'umount -l "$dir/small" 2>/dev/null; rm -rf "$dir"' EXIT
printf 'old base' >"$dir/small/drw44402.vdb"
printf 'old readme' >"$dir/small/readme.txt"
printf '[DrWebUpdateList]\r\n[444]\r\n+readme.txt\r\n[DrWebUpdateListEnd]\r\n' >"$dir/small/drweb32.lst"
cp "$dir/small/drweb32.lst" "$dir/list.before"
small=$(printf '%s\n' "$bases" | sed 's/bases$/small/')
printf '[Zolk]\r\nSource=http://127.0.0.1:%s/mirrors/plain/\r\nDestination=%s\r\nWaitInet=0\r\nShareTimeout=30\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\n' \
    "$port" "$small" >"$dir/Zolk.ini"
run /GO
[ "$code" -eq 1 ] || { echo "full volume: exit code $code, expected 1"; cat "$dir/Zolk.log"; exit 1; }
[ "$(cat "$dir/small/drw44402.vdb")" = "old base" ] || { echo "a base was replaced"; exit 1; }
[ "$(cat "$dir/small/readme.txt")" = "old readme" ] || { echo "readme was replaced"; exit 1; }
cmp "$dir/list.before" "$dir/small/drweb32.lst"
[ ! -e "$dir/small/drw44401.vdb" ] || { echo "a new file was installed"; exit 1; }
no_staged "$dir/small" || { echo "staged files left on the full volume"; ls -la "$dir/small"; exit 1; }
log_has "недостаточно места на диске каталога баз" || { echo "no missing-room line"; cat "$dir/Zolk.log"; exit 1; }
echo "ok: a full volume leaves every installed file old and nothing staged"

#!/bin/sh
# go-distribution.sh [--wine PREFIX] PROGRAM
# One machine runs PROGRAM /GO: it updates its anti-virus folder from the
# "plain" test mirror on the local nginx, runs its program list (a copy, a
# report and a program) and distributes the result to a folder and to the
# writable vsftpd. A second machine's PROGRAM /GO then updates from that FTP
# server and must end with the same files. Ports and run folders come from
# CTest's peer fixtures (nginx, mirrors, ftpdest).
set -eu
wine_prefix=""
if [ "$1" = "--wine" ]; then wine_prefix=$2; shift 2; fi
program=$1
here=$(cd "$(dirname "$0")" && pwd)
: "${ZOLK_PEER_NGINX:?run by ctest with the peer fixtures}" "${ZOLK_PEER_FTPDEST:?}" "${ZOLK_PEERS_DIR:?}"
mirror=$ZOLK_PEERS_DIR/mirrors/www/plain
[ -f "$ZOLK_PEERS_DIR/nginx/ready" ] && [ -f "$ZOLK_PEERS_DIR/ftpdest/ready" ] &&
    [ -f "$mirror/drweb32.lst" ] || {
    echo "skipped: nginx, the test mirrors or the FTP destination are not running"
    exit 0
}
http_port=${ZOLK_PEER_NGINX%%,*}
ftp_port=${ZOLK_PEER_FTPDEST%%,*}
dir=$(mktemp -d)
name=go$$
served=$ZOLK_PEERS_DIR/ftpdest/anon/up/$name
trap 'rm -rf "$dir" "$served"' EXIT
mkdir "$dir/one" "$dir/two" "$dir/one/bases" "$dir/two/bases" "$dir/one/folder" "$dir/extra"
mkdir "$served"
chown ftp:ftp "$served"
printf 'extra file\r\n' >"$dir/extra/extra.txt"

win() { if [ -n "$wine_prefix" ]; then WINEPREFIX="$wine_prefix" WINEDEBUG=-all winepath -w "$1"; else printf '%s\n' "$1"; fi; }
run() {
    if [ -n "$wine_prefix" ]; then
        "$here/../../cmake/wine-run.sh" "$wine_prefix" "$program" /GO "/dir:$(win "$1")"
    else
        "$program" /GO "/dir:$1"
    fi
}
if [ -n "$wine_prefix" ]; then
    starter='!!cmd.exe /c echo ran>ran.txt'
else
    starter='!!/bin/sh -c "echo ran>ran.txt"'
fi
printf '+%s\r\n>>updated.txt\r\n===\r\n%s\r\n' "$(win "$dir/extra/extra.txt")" "$starter" >"$dir/one/Zolk.lst"
# The folders' reachability checks get 30 s, not the default 2: on a loaded
# machine under wine a check's thread can start later than that, and the
# destination folder would be passed over.
printf '[Zolk]\r\nSource=http://127.0.0.1:%s/mirrors/plain/\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nUseZolkLst=1\r\nEnableAdditionalPath=1\r\nDestinations=%s|ftp://127.0.0.1:%s/up/%s\r\nLogEmptyUpdates=1\r\nShareTimeout=30\r\n' \
    "$http_port" "$(win "$dir/one/bases")" "$(win "$dir/one/folder")" "$ftp_port" "$name" >"$dir/one/Zolk.ini"
printf '[Zolk]\r\nSource=ftp://127.0.0.1:%s/up/%s/\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShareTimeout=30\r\n' \
    "$ftp_port" "$name" "$(win "$dir/two/bases")" >"$dir/two/Zolk.ini"

fail() { printf '%s\n' "$*"; for log in "$dir"/one/Zolk.log "$dir"/two/Zolk.log; do [ -f "$log" ] && cat "$log"; done; exit 1; }
code=0; run "$dir/one" || code=$?
[ "$code" -eq 0 ] || fail "first machine: exit code $code, expected 0"
[ "$(cat "$dir/one/bases/ran.txt" | tr -d '\r ')" = ran ] || fail "the program list's program did not run"
grep -q "extra.txt" "$dir/one/bases/updated.txt" || fail "the report lacks the copied file"
grep -q '^+extra.txt, ' "$dir/one/bases/drweb32.lst" || fail "the installed list does not record extra.txt"
code=0; run "$dir/two" || code=$?
[ "$code" -eq 0 ] || fail "second machine: exit code $code, expected 0"
for file in $(sed -n 's/^+\([^,]*\),.*/\1/p' "$mirror/drweb32.lst") extra.txt; do
    cmp "$dir/one/bases/$file" "$dir/one/folder/$file" || fail "$file differs in the folder"
    cmp "$dir/one/bases/$file" "$served/$file" || fail "$file differs on the server"
    cmp "$dir/one/bases/$file" "$dir/two/bases/$file" || fail "$file differs on the second machine"
done
cmp "$dir/one/bases/drweb32.lst" "$served/drweb32.lst" || fail "the list differs on the server"
if ls "$dir/one/bases" "$dir/two/bases" "$served" | grep -q '\.Zolk$'; then fail "temporary files left"; fi
echo "ok: both machines hold the same bases"

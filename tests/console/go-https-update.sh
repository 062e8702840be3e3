#!/bin/sh
# go-https-update.sh [--wine PREFIX] PROGRAM
# Runs PROGRAM /GO /dir:FOLDER updating an empty anti-virus folder from the
# "plain" test mirror served over HTTPS by the TLS nginx (ports in
# ZOLK_PEER_TLSNGINX: good certificate first, then one for another name). The
# test CA is trusted through SSL_CERT_FILE natively; under wine the program
# named by ZOLK_TRUST_ROOT adds it to the prefix's root store first. Every
# listed file must arrive byte-exact and be logged; then the same update from
# the server whose certificate names another host must fail, with the failed
# connection logged, nothing installed and (the console program) the reason on
# stderr.
set -eu
. "$(dirname "$0")/go-run.sh"
: "${ZOLK_PEER_TLSNGINX:?run by ctest with the tlsnginx fixture}" "${ZOLK_PEERS_DIR:?}"
mirror=$ZOLK_PEERS_DIR/mirrors/www/plain
[ -f "$ZOLK_PEERS_DIR/tlsnginx/ready" ] && [ -f "$mirror/drweb32.lst" ] || {
    echo "skipped: the TLS nginx or the test mirrors are not running"
    exit 0
}
ca=$ZOLK_PEERS_DIR/tlsnginx/ca.crt
export SSL_CERT_FILE="$ca"
if [ -n "$wine_prefix" ]; then
    "$here/../../cmake/wine-run.sh" "$wine_prefix" "${ZOLK_TRUST_ROOT:?}" \
        "$(WINEPREFIX="$wine_prefix" WINEDEBUG=-all winepath -w "$ca")"
fi
good=$(echo "$ZOLK_PEER_TLSNGINX" | cut -d, -f1)
wrongname=$(echo "$ZOLK_PEER_TLSNGINX" | cut -d, -f2)
configure() {
    # Folder checks get 30 s: under wine on a loaded machine a 2 s check's
    # thread can start too late, and the anti-virus folder would count as missing.
    printf '[Zolk]\r\nSource=https://%slocalhost:%s/mirrors/plain/\r\nDestination=%s\r\nWaitInet=0\r\nShareTimeout=30\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\n' \
        "${2:-}" "$1" "$bases" >"$dir/Zolk.ini"
}

configure "$good"
run_go
for name in $(sed -n 's/^+\([^,]*\),.*/\1/p' "$mirror/drweb32.lst"); do
    cmp "$mirror/$name" "$dir/bases/$name" || { echo "$name differs"; exit 1; }
    grep -q "  $name - OK" "$dir/Zolk.log" || { echo "no log line for $name"; cat "$dir/Zolk.log"; exit 1; }
done

rm -rf "$dir/bases" "$dir/Zolk.log"
mkdir "$dir/bases"
# With a user and password in the address, which must show nowhere.
configure "$wrongname" "zolk:s3cret@"
set +e
if [ -n "$wine_prefix" ]; then
    "$here/../../cmake/wine-run.sh" "$wine_prefix" "$program" /GO "/dir:$winedir" 2>"$dir/stderr"
else
    "$program" /GO "/dir:$dir" 2>"$dir/stderr"
fi
code=$?
set -e
[ "$code" -ne 0 ] || { echo "an update from a certificate for another name succeeded"; exit 1; }
[ -z "$(ls "$dir/bases")" ] || { echo "files installed from an unverified server:"; ls "$dir/bases"; exit 1; }
grep -q "localhost:$wrongname" "$dir/Zolk.log" || { echo "no failed-connection line"; cat "$dir/Zolk.log"; exit 1; }
# The console program tells why on stderr.
if [ -z "$wine_prefix" ]; then
    grep -q "certificate" "$dir/stderr" || { echo "no reason on stderr:"; cat "$dir/stderr"; exit 1; }
fi
if grep -q "s3cret" "$dir/stderr" "$dir/Zolk.log"; then
    echo "the password was shown:"; cat "$dir/stderr" "$dir/Zolk.log"; exit 1
fi
echo "ok: updated over HTTPS; a certificate for another name installed nothing"

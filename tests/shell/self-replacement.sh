#!/bin/sh
# self-replacement.sh PREFIX ZOLK_EXE DRIVER_EXE OLDER_EXE NEWER_EXE
# Zolk.upd in the anti-virus folder replaces the running program only when it is
# a different, newer file (version and time stamp); a signed program takes only
# a Zolk.upd whose signature verifies and whose signer is its own. The copy,
# started without a carriage return, exits with 1. OLDER_EXE and NEWER_EXE are
# zolk.exe with lower and higher version numbers; the certificates are made here.
set -eu
older=$4
newer=$5
. "$(dirname "$0")/gui-run.sh"
mkdir "$dir/bases" "$dir/keys"
printf '[Zolk]\r\nUseZolkLst=1\r\nDestination=%s\\bases\r\nAutostart=0\r\n' "$winedir" > "$dir/Zolk.ini"

# The copy without a carriage return in its command line.
mkdir "$dir/copy"
cp "$program" "$dir/copy/Zolk.upd"
wine_wait "$dir/copy/Zolk.upd" /dir:x
[ "$code" = 1 ] || fail "a copy without a carriage return: exit code $code, expected 1"

# attempt RUNNING UPDATE AGE: installs RUNNING as the program and UPDATE as
# Zolk.upd, AGE ("+1 hour", "-1 hour") later than now, and starts the program
# with "/quit". Afterwards $replaced is yes when the program file is UPDATE,
# the copy's time stamp included (a copy keeps it).
attempt() {
    rm -rf "$dir/prog" "$dir/bases/Zolk.upd" "$dir/Zolk.log"
    mkdir "$dir/prog"
    cp "$1" "$dir/prog/zolk.exe"
    cp "$2" "$dir/bases/Zolk.upd"
    touch -d "$3" "$dir/bases/Zolk.upd"
    wine_wait "$dir/prog/zolk.exe" "/dir:$winedir" /quit
    [ "$code" = 0 ] || fail "exit code $code"
    replaced=no
    for i in $(seq 50); do
        cmp -s "$2" "$dir/prog/zolk.exe" &&
            [ "$(stat -c %Y "$dir/prog/zolk.exe")" = "$(stat -c %Y "$dir/bases/Zolk.upd")" ] &&
            { replaced=yes; break; }
        sleep 0.1
    done
    sleep 1
}
expect() {
    [ "$replaced" = "$1" ] || fail "$2: replaced=$replaced, expected $1"
}

attempt "$program" "$newer" "+1 hour"
expect yes "a newer version"
attempt "$program" "$older" "+1 hour"
expect no "an older version"
cp "$program" "$dir/same.exe"
attempt "$program" "$dir/same.exe" "+1 hour"
expect no "the same contents"
attempt "$program" "$newer" "-1 hour"
expect no "an older time stamp"

# Signed programs.
for n in a b; do
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/keys/$n.key" -out "$dir/keys/$n.pem" \
        -days 2 -subj "/CN=Zolk test signer $n" 2>/dev/null
done
sign() { osslsigncode sign -certs "$dir/keys/$1.pem" -key "$dir/keys/$1.key" -in "$2" -out "$3" >/dev/null; }
sign a "$program" "$dir/running-a.exe"
sign a "$newer" "$dir/newer-a.exe"
sign b "$newer" "$dir/newer-b.exe"
cp "$dir/newer-a.exe" "$dir/tampered.exe"
printf 'X' | dd of="$dir/tampered.exe" bs=1 seek=4096 conv=notrunc 2>/dev/null

attempt "$dir/running-a.exe" "$newer" "+1 hour"
expect no "an unsigned update for a signed program"
log_has "Zolk.upd не запущен: нет цифровой подписи" || fail "no log line for the unsigned update"
attempt "$dir/running-a.exe" "$dir/newer-b.exe" "+1 hour"
expect no "an update signed by another signer"
log_has "Zolk.upd не запущен: подписан не тем, кем подписан Zolk" || fail "no log line for the other signer"
attempt "$dir/running-a.exe" "$dir/tampered.exe" "+1 hour"
expect no "an update changed after signing"
log_has "Zolk.upd не запущен: подпись не прошла проверку" || fail "no log line for the broken signature"
attempt "$dir/running-a.exe" "$dir/newer-a.exe" "+1 hour"
expect yes "an update signed by the program's signer"
attempt "$program" "$dir/newer-b.exe" "+1 hour"
expect yes "a signed update for an unsigned program"
echo "ok: replacement by newer copies only, signatures checked for a signed program"

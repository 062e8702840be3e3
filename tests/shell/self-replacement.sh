#!/bin/sh
# self-replacement.sh PREFIX ZOLK_EXE DRIVER_EXE OLDER_EXE NEWER_EXE UNVERSIONED_EXE TRUST_ROOT_EXE
# Zolk.upd in the anti-virus folder replaces the running program only when it is
# a different, newer file (version and time stamp; a file without version
# information is not newer). A signed program takes only a Zolk.upd whose
# signature verifies and whose signer is its own; an unsigned program takes one
# only with AllowUnsignedUpd=1, and says so in the log. What is started is a
# private copy beside the program, removed again by a later start. The copy,
# started without a carriage return, exits with 1. OLDER_EXE, NEWER_EXE and
# UNVERSIONED_EXE are zolk.exe with lower, higher and no version numbers;
# TRUST_ROOT_EXE adds the test CA made here to the prefix's root store.
set -eu
older=$4
newer=$5
unversioned=$6
trust_root=$7
. "$(dirname "$0")/gui-run.sh"
mkdir "$dir/bases" "$dir/keys"
settings() {
    printf '[Zolk]\r\nUseZolkLst=1\r\nDestination=%s\\bases\r\nAutostart=0\r\n%b' "$winedir" "$1" > "$dir/Zolk.ini"
}
settings ""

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
copies() { ls "$dir/prog" | grep -ci '^zolk\.run.*\.upd$' || true; }

# An unsigned program by default: nothing is started, and the log says why.
attempt "$program" "$newer" "+1 hour"
expect no "an unsigned program without AllowUnsignedUpd"
log_has "Zolk.upd не запущен: Zolk не подписан, а AllowUnsignedUpd не равен 1" ||
    fail "no log line for the refused unsigned update"
[ "$(copies)" = 0 ] || fail "a refused update left its copy"

# With the administrator's consent, newer copies only, logged as unchecked.
settings 'AllowUnsignedUpd=1\r\n'
attempt "$program" "$newer" "+1 hour"
expect yes "a newer version, AllowUnsignedUpd=1"
log_has "Zolk.upd запущен без проверки подписи: Zolk не подписан, AllowUnsignedUpd=1" ||
    fail "no log line for the unchecked start"
# A later start of the replaced program removes the copy it ran from.
wine_wait "$dir/prog/zolk.exe" "/dir:$winedir" /quit
[ "$(copies)" = 0 ] || fail "the started copy was left beside the program: $(ls "$dir/prog")"

# deliver UPDATE: Zolk.upd, an hour newer than now.
deliver() {
    cp "$1" "$dir/bases/Zolk.upd"
    touch -d "+1 hour" "$dir/bases/Zolk.upd"
}
# args_of NOTE: the command line of the running program started with /note:NOTE.
args_of() { ps -eo args | grep -F -- "/note:$1" | grep -v grep || true; }
fresh_program() {
    rm -rf "$dir/prog" "$dir/bases/Zolk.upd" "$dir/bases/$failed" "$dir/Zolk.log"
    mkdir "$dir/prog"
    cp "$program" "$dir/prog/zolk.exe"
}
failed=Zolk.upd.failed
# ended PID WHAT: the process ends within 10 s.
ended() {
    for i in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    fail "$2"
}

# A second start beside a running program hands its command on even when a
# newer copy waits: the running program runs the cycle, hands over to the copy
# at the cycle's end, and the copy starts it again with the first start's
# arguments.
fresh_program
wine "$dir/prog/zolk.exe" "/dir:$winedir" /note:first >/dev/null 2>&1 </dev/null &
first=$!
driver wait-zolk 1 >/dev/null || fail "no main window"
deliver "$newer"
wine_wait "$dir/prog/zolk.exe" "/dir:$winedir" /note:second
[ "$code" = 0 ] || fail "second start: exit code $code"
ended "$first" "the second start's update did not reach the running program"
for i in $(seq 100); do cmp -s "$newer" "$dir/prog/zolk.exe" && break; sleep 0.1; done
cmp -s "$newer" "$dir/prog/zolk.exe" || fail "the cycle started by the second start did not hand over"
driver wait-zolk 1 >/dev/null || fail "the replaced program was not started again"
args_of first | grep -qF -- "/dir:$winedir /note:first" ||
    fail "restarted with: $(args_of first) $(args_of second)"
wine_wait "$dir/prog/zolk.exe" "/dir:$winedir" /quit
driver wait-zolk 0 >/dev/null || fail "/quit did not end the replaced program"

# "/quit" from a second start reaches the running program while a newer copy
# waits; the copy is left for a later start.
fresh_program
wine "$dir/prog/zolk.exe" "/dir:$winedir" >/dev/null 2>&1 </dev/null &
first=$!
driver wait-zolk 1 >/dev/null || fail "no main window"
deliver "$newer"
wine_wait "$dir/prog/zolk.exe" "/dir:$winedir" /quit
[ "$code" = 0 ] || fail "second start with /quit: exit code $code"
ended "$first" "/quit did not reach the running program"
cmp -s "$program" "$dir/prog/zolk.exe" || fail "replaced although the program never ended"

# The program file stays busy (the same program runs for another folder): the
# copy gives up, logs why, sets Zolk.upd aside and starts the old program
# again with its command; the next start does not try again.
mkdir -p "$dir/other"
cp "$dir/Zolk.ini" "$dir/other/Zolk.ini"
sed -i 's/^UseZolkLst=1/UseZolkLst=0/' "$dir/other/Zolk.ini"
wine "$dir/prog/zolk.exe" "/dir:$winedir\\other" >/dev/null 2>&1 </dev/null &
holder=$!
driver wait-zolk 1 >/dev/null || fail "no main window for the other folder"
wine_wait "$dir/prog/zolk.exe" "/dir:$winedir" /note:busy
[ "$code" = 0 ] || fail "start beside a busy program file: exit code $code"
driver wait-zolk 2 >/dev/null || fail "the program was not started again after the failed replacement"
[ -n "$(args_of busy)" ] || fail "restarted without its command"
cmp -s "$program" "$dir/prog/zolk.exe" || fail "the busy program file changed"
[ -f "$dir/bases/$failed" ] && [ ! -f "$dir/bases/Zolk.upd" ] || fail "Zolk.upd was not set aside: $(ls "$dir/bases")"
log_has "Zolk не заменён новой версией: файл программы занят или закрыт для записи; Zolk.upd переименован в Zolk.upd.failed" ||
    fail "no log line for the failed replacement"
wine_wait "$dir/prog/zolk.exe" "/dir:$winedir" /quit
wine_wait "$dir/prog/zolk.exe" "/dir:$winedir\\other" /quit
ended "$holder" "/quit did not end the other folder's program"
driver wait-zolk 0 >/dev/null || fail "the programs did not end"

attempt "$program" "$older" "+1 hour"
expect no "an older version"
cp "$program" "$dir/same.exe"
attempt "$program" "$dir/same.exe" "+1 hour"
expect no "the same contents"
attempt "$program" "$newer" "-1 hour"
expect no "an older time stamp"
attempt "$program" "$unversioned" "+1 hour"
expect no "an update without version information"

# Signed programs: a test CA, trusted by the prefix, certifies two signers. The
# consent above stays: it does not apply to a signed program.
sh "$(dirname "$0")/../support/make-signing-keys.sh" "$dir/keys" "Zolk test"
wine_wait "$trust_root" "$(winepath -w "$dir/keys/ca.pem")"
[ "$code" = 0 ] || fail "the test CA could not be trusted"
sign() {
    osslsigncode sign -certs "$dir/keys/$1.pem" -ac "$dir/keys/ca.pem" -key "$dir/keys/$1.key" \
        -in "$2" -out "$3" >/dev/null
}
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
echo "ok: replacement by newer copies only, signed by the program's signer or allowed unsigned"

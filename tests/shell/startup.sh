#!/bin/sh
# startup.sh PREFIX ZOLK_EXE DRIVER_EXE
# The Startup shortcut ("Boot") for a "/dir:" folder elsewhere and for one that
# is the program's own folder, its removal when "Boot" is off; and "AutoUpdate"
# with "UpdateInterval" = 1 starting a cycle a minute after it was armed; a
# second start with "/config" re-applying both.
set -eu
. "$(dirname "$0")/gui-run.sh"
startup=$(driver startup-folder) || fail "no Startup folder"
startup_unix=$(winepath -u "$startup")
program_win=$(winepath -w "$program")
program_folder=${program_win%\\*}

# shortcut_is FILE TARGET ARGUMENTS FOLDER
shortcut_is() {
    got=$(driver shortcut "$startup\\$1") || fail "no shortcut $1"
    expected="target: $2
arguments: $3
folder: $4
description: Zolk"
    [ "$got" = "$expected" ] || fail "shortcut $1: expected
$expected
got
$got"
}

# A folder elsewhere: its own shortcut name and "/dir:".
printf '[Zolk]\r\nBoot=1\r\nAutostart=0\r\n' > "$dir/Zolk.ini"
run_until_exit "$program" "/dir:$winedir"
name="Zolk ($(printf '%s' "$winedir" | tr '\\:' '--')).lnk"
shortcut_is "$name" "$program_win" "/dir:\"$winedir\"" "$program_folder"

# "Boot" off: the shortcut goes.
printf '[Zolk]\r\nBoot=0\r\nAutostart=0\r\n' > "$dir/Zolk.ini"
run_until_exit "$program" "/dir:$winedir"
[ ! -f "$startup_unix/$name" ] || fail "the shortcut stayed with Boot off"

# The program's own folder as "/dir:": plain "Zolk", no arguments.
mkdir "$dir/prog"
cp "$program" "$dir/prog/zolk.exe"
printf '[Zolk]\r\nBoot=1\r\nAutostart=0\r\n' > "$dir/prog/Zolk.ini"
run_until_exit "$dir/prog/zolk.exe" "/dir:$winedir\\prog"
shortcut_is "Zolk.lnk" "$winedir\\prog\\zolk.exe" "" "$winedir\\prog"
rm -f "$startup_unix/Zolk.lnk"

# The periodic update, and "/config" from a second start re-applying the
# timer and the Startup shortcut: the timer armed at the start would end its
# minute 30 s after "/config"; "/config" restarts it, so the cycle comes a
# minute after "/config", and the shortcut "Boot" now asks for appears.
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\nAutostart=0\r\nAutoUpdate=1\r\nUpdateInterval=1\r\nBoot=0\r\n' > "$dir/Zolk.ini"
zolk "/dir:$winedir"
driver wait-zolk >/dev/null || fail "no main window"
sleep 30
[ ! -f "$startup_unix/$name" ] || fail "a shortcut with Boot off"
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\nAutostart=0\r\nAutoUpdate=1\r\nUpdateInterval=1\r\nBoot=1\r\n' > "$dir/Zolk.ini"
zolk_wait "/dir:$winedir" /config
[ "$code" = 0 ] || fail "the second start with /config ended with $code"
shortcut_is "$name" "$program_win" "/dir:\"$winedir\"" "$program_folder"
sleep 50
log_has "не определён каталог назначения" && fail "a cycle ran before the interval restarted by /config"
for i in $(seq 250); do log_has "не определён каталог назначения" && break; sleep 0.1; done
log_has "не определён каталог назначения" || fail "no cycle after the interval"
driver command 40007 >/dev/null
wait "$zolk_pid"
rm -f "$startup_unix/$name"
echo "ok: Startup shortcuts, their removal, the periodic update, /config"

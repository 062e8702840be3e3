#!/bin/sh
# startup.sh PREFIX ZOLK_EXE DRIVER_EXE
# The Startup shortcut ("Boot") for a "/dir:" folder elsewhere and for one that
# is the program's own folder, its removal when "Boot" is off; the period the
# interval timer is armed with for intervals too long for a timer and for a
# negative one; a second start with "/config" re-applying the timer and the
# shortcut; and "AutoUpdate" with "UpdateInterval" = 1 starting a cycle a
# minute after the start.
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

# armed_interval MINUTES: starts the program with that interval, ends it, and
# prints the period its interval timer (1126, 0x466) was armed with, read
# from wine's trace of the timer calls; nothing when none was armed.
armed_interval() {
    ini "Autostart=0" "AutoUpdate=1" "UpdateInterval=$1"
    WINEDEBUG=trace+msg wine "$program" "/dir:$winedir" >/dev/null 2>"$dir/msgs" </dev/null &
    run_pid=$!
    driver wait-zolk >/dev/null || fail "no main window"
    driver command 40007 >/dev/null
    wait "$run_pid" || fail "exit code $? after the exit command"
    sed -n 's/.*SetTimer Added [^ ]* 466 [^ ]* timeout \([0-9]*\).*/\1/p' "$dir/msgs"
    rm -f "$dir/msgs"
}
# A period wider than 32 bits is cut to the longest a timer holds (2^31-1 ms)
# instead of wrapping (71583 minutes wrapped to 12.7 s); a negative interval
# arms no timer, like 0; 35791 minutes still fit.
for case in "71583 2147483647" "-1 " "35791 2147460000"; do
    minutes=${case%% *}
    expected=${case#* }
    got=$(armed_interval "$minutes")
    [ "$got" = "$expected" ] || fail "UpdateInterval=$minutes: timer armed with '$got', expected '$expected'"
done

# "/config" from a second start re-applies the timer and the Startup shortcut:
# the running program arms the timer again with the new interval and makes the
# shortcut that "Boot" now asks for.
ini "Autostart=0" "AutoUpdate=1" "UpdateInterval=1" "Boot=0"
WINEDEBUG=trace+msg wine "$program" "/dir:$winedir" >/dev/null 2>"$dir/msgs" </dev/null &
run_pid=$!
driver wait-zolk >/dev/null || fail "no main window"
ini "Autostart=0" "AutoUpdate=1" "UpdateInterval=2" "Boot=1"
zolk_wait "/dir:$winedir" /config
[ "$code" = 0 ] || fail "the second start with /config ended with $code"
for i in $(seq 50); do [ -f "$startup_unix/$name" ] && break; sleep 0.1; done
shortcut_is "$name" "$program_win" "/dir:\"$winedir\"" "$program_folder"
driver command 40007 >/dev/null
wait "$run_pid" || fail "exit code $? after the exit command"
periods=$(sed -n 's/.*SetTimer Added [^ ]* 466 [^ ]* timeout \([0-9]*\).*/\1/p' "$dir/msgs" | tr '\n' ' ')
rm -f "$dir/msgs" "$startup_unix/$name"
[ "$periods" = "60000 120000 " ] || fail "/config: the timer was armed with '$periods', expected '60000 120000 '"

# The periodic update: nothing at start, a cycle after one minute.
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\nAutostart=0\r\nAutoUpdate=1\r\nUpdateInterval=1\r\n' > "$dir/Zolk.ini"
zolk "/dir:$winedir"
driver wait-zolk >/dev/null || fail "no main window"
sleep 50
log_has "не определён каталог назначения" && fail "a cycle ran before the interval"
for i in $(seq 250); do log_has "не определён каталог назначения" && break; sleep 0.1; done
log_has "не определён каталог назначения" || fail "no cycle after the interval"
driver command 40007 >/dev/null
wait "$zolk_pid"
echo "ok: Startup shortcuts, their removal, the interval timer's period, /config, the periodic update"

#!/bin/sh
# service.sh PREFIX ZOLK_EXE DRIVER_EXE
# "/service:Name /dir:..." installs and starts a service with the expected
# command line and without desktop interaction, which runs its start-up
# update; a second start hands it its command (an update) but "/quit" does not
# end it and "/rollback" is refused; the stop control ends it; "/remove:Name" deletes it. A service
# installed with desktop interaction (as older versions did) shows no window
# either: "/setup" beside it opens the settings in the calling process.
# "/hidden" is still accepted. Exit codes as the service switches define them.
# A service installed after a tray session in the same wine session updates
# like any other; the stop control during a cycle stops the cycle first.
set -eu
. "$(dirname "$0")/gui-run.sh"
extra_cleanup() {
    wine "$program" /remove:ZolkAfterTray >/dev/null 2>&1 </dev/null
    wine "$program" /remove:ZolkSlow >/dev/null 2>&1 </dev/null
    wine "$program" /remove:ZolkTest >/dev/null 2>&1 </dev/null
    wine "$program" /remove:ZolkHidden >/dev/null 2>&1 </dev/null
    wine "$program" /remove:ZolkOld >/dev/null 2>&1 </dev/null
    wine "$program" /remove:ZolkStale >/dev/null 2>&1 </dev/null
    wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v WINEDEBUG /f >/dev/null 2>&1 </dev/null
}
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\nAutostart=1\r\n' > "$dir/Zolk.ini"
program_win=$(winepath -w "$program")
count_lines() { iconv -f cp1251 -t utf-8 "$dir/Zolk.log" 2>/dev/null | grep -c "не определён каталог назначения" || true; }
wait_lines() {
    for i in $(seq 150); do [ "$(count_lines)" = "$1" ] && return 0; sleep 0.1; done
    fail "expected $1 update(s) in the log, found $(count_lines)"
}
state_is() {
    for i in $(seq 100); do
        driver service "$1" | grep -qx "state: $2" && return 0
        sleep 0.1
    done
    fail "service $1: state is not $2"
}

zolk_wait /service:ZolkTest "/dir:$winedir"
[ "$code" = 0 ] || fail "/service: exit code $code"
got=$(driver service ZolkTest | head -2)
[ "$got" = "command: $program_win /\$ervice:ZolkTest /dir:\"$winedir\\\"
interactive: 0" ] || fail "service configuration: $got"
state_is ZolkTest 4
wait_lines 1
# Its event source, for the warnings it writes to the Application log.
source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\ZolkTest'
wine reg query "$source_key" /v EventMessageFile 2>/dev/null </dev/null | grep -qF "$program_win" ||
    fail "no event source for the service"

# A second start makes the service update; "/quit" does not end it.
zolk_wait "/dir:$winedir"
[ "$code" = 0 ] || fail "second start: exit code $code"
wait_lines 2
zolk_wait "/dir:$winedir" /quit
[ "$code" = 0 ] || fail "second start with /quit: exit code $code"
sleep 1
state_is ZolkTest 4
# Nor does "/rollback": another account must not hold a service's updates.
zolk_wait "/dir:$winedir" /rollback
[ "$code" = 0 ] || fail "second start with /rollback: exit code $code"
sleep 1
! iconv -f cp1251 -t utf-8 "$dir/Zolk.log" | grep -q "откат" || fail "the service took /rollback"

# "/service" for an existing service changes nothing and exits 0.
mkdir "$dir/other"
zolk_wait /service:ZolkTest "/dir:$winedir\\other"
[ "$code" = 0 ] || fail "/service again: exit code $code"
driver service ZolkTest | grep -qxF "command: $program_win /\$ervice:ZolkTest /dir:\"$winedir\\\"" ||
    fail "an existing service was reconfigured"

# The stop control ends it; "/remove" deletes it, a second time fails.
wine sc stop ZolkTest >/dev/null 2>&1 </dev/null || fail "sc stop ZolkTest: exit code $?"
state_is ZolkTest 1
zolk_wait /remove:ZolkTest
[ "$code" = 0 ] || fail "/remove: exit code $code"
# Deleting marks the service; the service manager drops it once every handle
# to it is closed, which a loaded machine may take a moment for.
for i in $(seq 100); do driver service ZolkTest | grep -qx "no service" && break; sleep 0.1; done
driver service ZolkTest | grep -qx "no service" || fail "the service is still there: $(driver service ZolkTest)"
zolk_wait /remove:ZolkTest
[ "$code" = 1 ] || fail "/remove of a missing service: exit code $code, expected 1"
! wine reg query "$source_key" >/dev/null 2>&1 </dev/null || fail "the event source outlived the service"

# A service installed with desktop interaction, as older versions did, shows
# no window either: "/setup" beside it opens the settings in the calling
# process (a setup client), and saving them does not make the service update.
# Such a service runs on the user's desktop under wine, so the driver sees its
# windows: its hidden main window and nothing visible.
wine sc create ZolkOld binpath= "$program_win /\$ervice:ZolkOld /dir:$winedir" type= own \
    type= interact start= demand >/dev/null 2>&1 </dev/null || fail "sc create ZolkOld: exit code $?"
for i in $(seq 100); do
    got=$(driver service ZolkOld) || true
    printf '%s\n' "$got" | grep -qx "interactive: 1" && break
    sleep 0.1
done
printf '%s\n' "$got" | grep -qx "interactive: 1" || fail "no service with desktop interaction: $got"
wine sc start ZolkOld >/dev/null 2>&1 </dev/null || fail "sc start ZolkOld: exit code $?"
state_is ZolkOld 4
wait_lines 3
zolk "/dir:$winedir" /setup
driver steps wait-sheet >/dev/null || fail "the setup client showed no settings"
service_pid=$(driver service ZolkOld | sed -n 's/^pid: //p')
got=$(driver windows "$service_pid") || fail "the driver could not list the windows of process '$service_pid'"
case "$got" in *"Zolk hidden"*) ;; *) fail "the service's windows are out of sight: $got" ;; esac
case "$got" in *visible*) fail "the service shows a window: $got" ;; esac
driver steps "press|1" no-sheet >/dev/null || fail "the settings did not close"
set +e
wait "$zolk_pid"
code=$?
set -e
[ "$code" = 0 ] || fail "setup client: exit code $code"
sleep 1
[ "$(count_lines)" = 3 ] || fail "the setup client made the service update"
zolk_wait /remove:ZolkOld
[ "$code" = 0 ] || fail "/remove of the running old service: exit code $code"

# "/hidden" is still accepted.
zolk_wait /service:ZolkHidden /hidden "/dir:$winedir"
[ "$code" = 0 ] || fail "/service /hidden: exit code $code"
driver service ZolkHidden | grep -qx "interactive: 0" || fail "the hidden service may use the desktop"
state_is ZolkHidden 4
wait_lines 4
zolk_wait /remove:ZolkHidden
[ "$code" = 0 ] || fail "/remove of the running hidden service: exit code $code"

# A tray session before a service, in the same wine session: the program for
# folder a updates once from a second start and ends with "/quit". A service
# for folder b installed afterwards (Autostart=1, HideIcon unset) still runs its start-up
# update to the end: every base in place, the list installed, the log written.
sample=$(cd "$(dirname "$0")/../../examples/sample/mirror" && pwd)
for f in a b; do
    mkdir -p "$dir/$f/bases" "$dir/$f/src"
    cp "$sample"/* "$dir/$f/src/"
    printf '[Zolk]\r\nSource=%s\\%s\\src\\\r\nDestination=%s\\%s\\bases\r\nDrWebVer=444\r\nAutoDrWebVer=0\r\nAutostart=%s\r\n' \
        "$winedir" "$f" "$winedir" "$f" "$([ $f = b ] && echo 1 || echo 0)" > "$dir/$f/Zolk.ini"
done
installed() { # FOLDER: every base of the sample list and the list itself
    for file in drwebase.vdb drw44401.vdb drw44402.vdb drwtoday.vdb drweb32.lst; do
        [ -f "$dir/$1/bases/$file" ] || return 1
    done
    ! ls "$dir/$1/bases" | grep -q '\.Zolk$'
}
zolk "/dir:$winedir\\a"
tray_pid=$zolk_pid
driver wait-zolk 1 >/dev/null || fail "no main window for the tray session"
zolk_wait "/dir:$winedir\\a"
for i in $(seq 100); do installed a && break; sleep 0.1; done
installed a || fail "the tray session did not update: $(ls "$dir/a/bases")"
zolk_wait "/dir:$winedir\\a" /quit
wait "$tray_pid" || fail "the tray session ended with $?"
zolk_wait /service:ZolkAfterTray "/dir:$winedir\\b"
[ "$code" = 0 ] || fail "/service after a tray session: exit code $code"
for i in $(seq 150); do installed b && [ -s "$dir/b/Zolk.log" ] && break; sleep 0.1; done
installed b || fail "the service after a tray session left: $(ls -a "$dir/b/bases")"
[ -s "$dir/b/Zolk.log" ] || fail "the service after a tray session wrote no log"
state_is ZolkAfterTray 4
zolk_wait /remove:ZolkAfterTray
[ "$code" = 0 ] || fail "/remove:ZolkAfterTray: exit code $code"

# The stop control during a running cycle (from the slow mirror: some 9 s)
# stops the cycle, logs the stop and ends the service.
if [ -n "${ZOLK_PEER_SLOWHTTP:-}" ] && [ -f "${ZOLK_PEERS_DIR:-}/slowhttp/ready" ]; then
    mkdir -p "$dir/slow/bases"
    printf '[Zolk]\r\nSource=http://127.0.0.1:%s/slow/\r\nDestination=%s\\slow\\bases\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nAutostart=1\r\n' \
        "${ZOLK_PEER_SLOWHTTP%%,*}" "$winedir" > "$dir/slow/Zolk.ini"
    zolk_wait /service:ZolkSlow "/dir:$winedir\\slow"
    [ "$code" = 0 ] || fail "/service:ZolkSlow: exit code $code"
    # The list is staged before the files are fetched.
    for i in $(seq 150); do [ -f "$dir/slow/bases/drweb32.lst.Zolk" ] && break; sleep 0.1; done
    [ -f "$dir/slow/bases/drweb32.lst.Zolk" ] || fail "the slow service's cycle did not start: $(ls "$dir/slow/bases")"
    sleep 1
    wine sc stop ZolkSlow >/dev/null 2>&1 </dev/null || fail "sc stop ZolkSlow: exit code $?"
    state_is ZolkSlow 1
    slow_log=$(iconv -f cp1251 -t utf-8 "$dir/slow/Zolk.log" 2>/dev/null || true)
    case "$slow_log" in *"прервано пользователем"*) ;; *) fail "the stop is not in the log: $slow_log" ;; esac
    [ ! -f "$dir/slow/bases/drw44402.vdb" ] || fail "the cycle ran to its end despite the stop"
    [ ! -f "$dir/slow/bases/drweb32.lst" ] || fail "a stopped cycle installed its list"
    driver service ZolkSlow | grep -qx "pid: 0" || fail "the stopped service's process runs: $(driver service ZolkSlow)"
    zolk_wait /remove:ZolkSlow
    [ "$code" = 0 ] || fail "/remove:ZolkSlow: exit code $code"
else
    echo "skipped: a stop during a cycle (the slow mirror is not running)"
fi
# A service whose bases were last brought 30 days ago writes the warning to
# the Application event log. Wine keeps no event log: its ReportEvent traces
# the text on the "eventlog" debug channel. So the wine session starts again
# with that channel on for the service (through the system environment the
# service manager gives it) and the trace goes to a file.
mkdir -p "$dir/stale"
month_ago=$(date -d '30 days ago' +%Y-%m-%dT%H:%M:%S%:z)
printf 'format=1\nlast_attempt=%s\nlast_success=%s\nresult=failure\n' "$month_ago" "$month_ago" >"$dir/stale/Zolk.status"
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\nAutostart=0\r\n' >"$dir/stale/Zolk.ini"
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
wine reg add "$environment_key" /v WINEDEBUG /d warn+eventlog /f >/dev/null 2>&1 </dev/null
wineserver -k; wineserver -w
wine cmd.exe /c exit 0 >/dev/null 2>"$dir/wine.err" </dev/null
zolk_wait /service:ZolkStale "/dir:$winedir\\stale"
[ "$code" = 0 ] || fail "/service:ZolkStale: exit code $code"
state_is ZolkStale 4
for i in $(seq 100); do grep -q 'warn:eventlog' "$dir/wine.err" && break; sleep 0.1; done
wine reg delete "$environment_key" /v WINEDEBUG /f >/dev/null 2>&1 </dev/null
# The trace shows the Cyrillic letters of "Базы устарели: 30 дн." mangled;
# the rest of the text is as written.
grep 'warn:eventlog:ReportEventW' "$dir/wine.err" | grep -q ': 30 .*\."$' ||
    fail "no warning in the event log: $(grep eventlog "$dir/wine.err" | head -5)"
for i in $(seq 100); do grep -qx stale=1 "$dir/stale/Zolk.status" && break; sleep 0.1; done
grep -qx stale=1 "$dir/stale/Zolk.status" || fail "the service's status is not stale"
zolk_wait /remove:ZolkStale
[ "$code" = 0 ] || fail "/remove:ZolkStale: exit code $code"
echo "ok: service install, start-up update, second starts, setup client, stop, remove, event log warning"

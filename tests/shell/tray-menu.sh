#!/bin/sh
# tray-menu.sh PREFIX ZOLK_EXE DRIVER_EXE
# The tray menu's default and greyed items while waiting for the Internet, while
# a cycle runs and when idle; the start-up update's retries after 5 s and then
# 15 s; a double click on the icon while waiting ends the wait; the stop command
# ends a running cycle. Then two updates from a folder: "Откатить обновление"
# becomes available and puts the first update's files back, a second start
# with "/rollback" puts the second one back again, and the hold is logged.
set -eu
. "$(dirname "$0")/gui-run.sh"
port=${ZOLK_SHELL_PORT:?}
mkdir "$dir/bases"

idle_menu="40004 default Обновить базы
40005 greyed Остановить обновление
40009 greyed Откатить обновление
-
40006 Настройки...
-
40008 Просмотр журнала
-
40007 Выход"
waiting_menu="40004 greyed Обновить базы
40005 default Остановить обновление
40009 greyed Откатить обновление
-
40006 Настройки...
-
40008 Просмотр журнала
-
40007 Выход"
busy_menu="40004 greyed Обновить базы
40005 Остановить обновление
40009 greyed Откатить обновление
-
40006 Настройки...
-
40008 default Просмотр журнала
-
40007 Выход"

# The check goes through a proxy that closes every connection without a reply:
# the check fails at once, and the proxy notes the time of each.
/usr/bin/python3 "$(dirname "$0")/check-peer.py" "$port" "$dir/checks" "$dir/mode" "$dir/ready" &
peer_pid=$!
extra_cleanup() { kill $peer_pid 2>/dev/null; wait $peer_pid 2>/dev/null; }
# A check made before the proxy listens is refused unseen: the program starts
# only once it does.
for i in $(seq 100); do [ -f "$dir/ready" ] && break; sleep 0.1; done
[ -f "$dir/ready" ] || fail "the check proxy did not start"
ini "Source=http://127.0.0.1:$port/drweb/" "Destination=$winedir\\bases" "Autostart=1" \
    "WaitInet=1" "InetCheckURL=http://127.0.0.1:9/" "InetCheckTimeout=5" \
    "UseProxy=1" "Proxy=http://127.0.0.1:$port"
zolk "/dir:$winedir"
driver wait-zolk >/dev/null || fail "no main window"

# Three checks: at start, 5 s later, 15 s after that. A check may connect
# more than once; connections less than a second apart are one check.
check_count() {
    awk 'NR == 1 || $1 - last > 1 { n++ } { last = $1 } END { print n + 0 }' "$dir/checks" 2>/dev/null || echo 0
}
for i in $(seq 600); do
    [ "$(check_count)" -ge 3 ] && break
    sleep 0.1
done
sleep 1
expect_menu "$waiting_menu"
expect_tray waiting
/usr/bin/python3 - "$dir/checks" <<'PY' || fail "retry delays"
import sys
times = []
for line in open(sys.argv[1]):
    t = float(line)
    if not times or t - last > 1:
        times.append(t)
    last = t
if len(times) < 3:
    sys.exit('only %d checks, connections at %s' % (len(times), open(sys.argv[1]).read().split()))
gaps = [b - a for a, b in zip(times, times[1:3])]
if not (4.5 <= gaps[0] <= 6 and 14.5 <= gaps[1] <= 16):
    sys.exit('gaps %s, expected about 5 and 15; connections at %s' % (gaps, open(sys.argv[1]).read().split()))
PY

# A double click ends the wait: the menu is back to idle.
driver tray dblclk
sleep 0.5
expect_menu "$idle_menu"
expect_tray idle

# A proxy that never answers keeps the next cycle in its check until it is stopped.
echo hang > "$dir/mode"
driver command 40004
sleep 1
expect_menu "$busy_menu"
# The animation shows the busy frame and the idle icon in turn.
expect_tray busy
expect_tray idle
driver command 40005
for i in $(seq 100); do log_has "прервано пользователем" && break; sleep 0.1; done
log_has "прервано пользователем" || fail "the stop was not logged"
# The check itself runs out its time limit before the cycle ends.
for i in $(seq 30); do [ "$(driver menu)" = "$idle_menu" ] && break; sleep 1; done
expect_menu "$idle_menu"

# Two updates from a folder, then the rollback from the menu.
mkdir "$dir/src"
offer() { # offer NAME:TEXT...: the source folder holds these files and their list
    /usr/bin/python3 - "$dir/src" "$@" <<'PY'
import os, sys, zlib
folder, lines = sys.argv[1], ['[DrWebUpdateList]', '[444]']
for item in sys.argv[2:]:
    name, text = item.split(':', 1)
    open(os.path.join(folder, name), 'wb').write(text.encode())
    lines.append('+%s, %08X' % (name, zlib.crc32(text.encode())))
lines.append('[DrWebUpdateListEnd]')
open(os.path.join(folder, 'drweb32.lst'), 'wb').write(('\r\n'.join(lines) + '\r\n').encode())
PY
}
update_and_wait() { # update_and_wait COUNT: one update by the menu, COUNT " - OK" lines after it
    driver command 40004 >/dev/null
    for i in $(seq 100); do
        [ "$(iconv -f cp1251 -t utf-8 "$dir/Zolk.log" | grep -c ' - OK')" -ge "$1" ] && break
        sleep 0.2
    done
    for i in $(seq 50); do [ "$(driver menu | head -1)" = "40004 default Обновить базы" ] && break; sleep 0.2; done
}
ini "Source=$winedir\\src" "Destination=$winedir\\bases" "AutoDrWebVer=0" "DrWebVer=444" \
    "SkipMainBase=0" "ShareTimeout=0"
offer drwebase.vdb:first drw44401.vdb:daily
update_and_wait 2
offer drwebase.vdb:second drw44402.vdb:added
update_and_wait 4
[ "$(cat "$dir/bases/drwebase.vdb")" = second ] || fail "the second update was not installed"
expect_menu "40004 default Обновить базы
40005 greyed Остановить обновление
40009 Откатить обновление
-
40006 Настройки...
-
40008 Просмотр журнала
-
40007 Выход"
driver command 40009 >/dev/null
for i in $(seq 50); do log_has "обновление откачено" && break; sleep 0.2; done
log_has "обновление откачено, восстановлено файлов: 4" || fail "no rollback line"
[ "$(cat "$dir/bases/drwebase.vdb")" = first ] || fail "drwebase.vdb not rolled back"
[ "$(cat "$dir/bases/drw44401.vdb")" = daily ] || fail "drw44401.vdb not rolled back"
[ ! -e "$dir/bases/drw44402.vdb" ] || fail "the added file stayed"

# "/rollback" from a second start reaches the running program.
zolk_wait "/dir:$winedir" /rollback
[ "$code" -eq 0 ] || fail "second start: exit code $code"
for i in $(seq 50); do [ -e "$dir/bases/drw44402.vdb" ] && break; sleep 0.2; done
[ "$(cat "$dir/bases/drwebase.vdb")" = second ] || fail "/rollback did not reach the running program"
log_has "автоматическое обновление приостановлено" || fail "no hold line"

driver command 40007
wait "$zolk_pid" || fail "exit code $? after the exit command"
echo "ok: menus in waiting, busy and idle states, retry delays, stop, rollback"

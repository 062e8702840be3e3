#!/bin/sh
# icons.sh PREFIX ZOLK_EXE DRIVER_EXE ICON_LIBRARY
# The tray icon: the error icon after a failed cycle; after Explorer's restart
# (TaskbarCreated) the icon comes back unless the settings now hide it; a
# ZolkIcon.dll beside the program supplies the icons. The stale look: with
# Zolk.status telling of a last success 30 days ago the idle icon shows it from
# the start, a failed cycle shows the error icon over it and a successful one
# clears it by itself.
set -eu
icon_library=$4
. "$(dirname "$0")/gui-run.sh"
mkdir "$dir/bases"

# A source folder that does not exist: the cycle fails.
ini "Source=$winedir\\missing" "Destination=$winedir\\bases" "Autostart=0"
zolk "/dir:$winedir"
driver wait-zolk >/dev/null || fail "no main window"
expect_tray idle
driver command 40004 >/dev/null
expect_tray error

# Explorer restarted while the settings now hide the icon.
ini "Source=$winedir\\missing" "Destination=$winedir\\bases" "Autostart=0" "HideIcon=1"
driver taskbar-created >/dev/null
expect_tray none
ini "Source=$winedir\\missing" "Destination=$winedir\\bases" "Autostart=0" "HideIcon=0"
driver taskbar-created >/dev/null
# The remembered state comes back with the icon.
expect_tray error
driver command 40007 >/dev/null
wait "$zolk_pid"

# Bases last brought 30 days ago (older than StaleBasesDays' default 7).
month_ago=$(date -d '30 days ago' +%Y-%m-%dT%H:%M:%S%:z)
printf 'format=1\nlast_attempt=%s\nlast_success=%s\nresult=failure\n' "$month_ago" "$month_ago" >"$dir/Zolk.status"
cp -r "$(dirname "$0")/../../examples/sample/mirror" "$dir/mirror"
ini "Source=$winedir\\missing" "Destination=$winedir\\bases" "Autostart=0" "AutoDrWebVer=0" "DrWebVer=444"
zolk "/dir:$winedir"
driver wait-zolk >/dev/null || fail "no main window"
expect_tray stale
log_has "Базы устарели: 30 дн." || fail "no warning line"
# The status file is written after the tray shows the outcome (and the busy
# animation shows the idle icon by turns): its lines are waited for.
status_has() { # status_has LINE...: within 20 s, Zolk.status holds every LINE
    for i in $(seq 200); do
        all=1
        for line in "$@"; do grep -qx "$line" "$dir/Zolk.status" 2>/dev/null || all=0; done
        [ "$all" = 1 ] && return 0
        sleep 0.1
    done
    return 1
}
driver command 40004 >/dev/null
expect_tray error
status_has stale=1 result=failure || fail "status: not stale after the failure"
# The cycle has ended once the menu offers an update again.
for i in $(seq 50); do [ "$(driver menu | head -1)" = "40004 default Обновить базы" ] && break; sleep 0.2; done
ini "Source=$winedir\\mirror\\" "Destination=$winedir\\bases" "Autostart=0" "AutoDrWebVer=0" "DrWebVer=444"
driver command 40004 >/dev/null
status_has stale=0 result=success || fail "status after the success"
expect_tray idle
driver command 40007 >/dev/null
wait "$zolk_pid"

# The icon library: its first icon (here the waiting one) stands for idle.
mkdir "$dir/prog"
cp "$program" "$dir/prog/zolk.exe"
cp "$icon_library" "$dir/prog/ZolkIcon.dll"
program=$dir/prog/zolk.exe
zolk "/dir:$winedir"
driver wait-zolk >/dev/null || fail "no main window"
expect_tray waiting
driver command 40007 >/dev/null
wait "$zolk_pid"
echo "ok: error icon, TaskbarCreated, stale look and its end, icon library"

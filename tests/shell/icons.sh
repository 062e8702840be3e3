#!/bin/sh
# icons.sh PREFIX ZOLK_EXE DRIVER_EXE ICON_LIBRARY
# The tray icon: the error icon after a failed cycle; after Explorer's restart
# (TaskbarCreated) the icon comes back unless the settings now hide it; a
# ZolkIcon.dll beside the program supplies the icons.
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
echo "ok: error icon, TaskbarCreated, icon library"

#!/bin/sh
# Runs a Windows program under wine: wine-run.sh PREFIX PROGRAM [ARGS...]
# The private prefix is created on first use. The wineserver and wine's own
# service processes are started apart from this program, with their output sent
# nowhere: started by the program itself, they would keep the caller's output
# pipe open (and CTest waiting) long after the program ended. The server stays
# alive between runs (wineserver -p) so each test does not pay for a fresh start.
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
export LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 </dev/null
fi
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd.exe /c exit 0 >/dev/null 2>&1 </dev/null
exec wine "$@"

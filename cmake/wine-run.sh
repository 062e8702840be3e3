#!/bin/sh
# Runs a Windows program under wine: wine-run.sh PREFIX PROGRAM [ARGS...]
# The private prefix is created on first use; the wineserver is kept alive
# between runs (wineserver -p) so each test does not pay for a fresh start.
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
export LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
fi
wineserver -p 2>/dev/null
exec wine "$@"

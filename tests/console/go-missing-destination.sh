#!/bin/sh
# go-missing-destination.sh [--wine PREFIX] PROGRAM
# Runs PROGRAM /GO /dir:FOLDER with a settings file whose destination is empty:
# the program must end with exit code 0 and log exactly one line, the time stamp
# and "не определён каталог назначения" in cp1251.
set -eu
wine_prefix=""
if [ "$1" = "--wine" ]; then wine_prefix=$2; shift 2; fi
program=$1
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\n' > "$dir/Zolk.ini"

if [ -n "$wine_prefix" ]; then
    winedir=$(WINEPREFIX="$wine_prefix" WINEDEBUG=-all winepath -w "$dir")
    set +e
    "$here/../../cmake/wine-run.sh" "$wine_prefix" "$program" /GO "/dir:$winedir"
    code=$?
    set -e
else
    set +e
    "$program" /GO "/dir:$dir"
    code=$?
    set -e
fi
[ "$code" -eq 0 ] || { echo "exit code $code, expected 0"; exit 1; }
/usr/bin/python3 - "$dir/Zolk.log" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read()
expected = 'не определён каталог назначения'.encode('cp1251') + b'\r\n'
if not re.fullmatch(rb'\d\d\.\d\d\.\d{4}, \d\d:\d\d:\d\d  ' + re.escape(expected), data):
    sys.exit('unexpected log: %r' % data)
PY
echo "ok: exit code 0 and the log line"

#!/bin/sh
# go-missing-destination.sh [--wine PREFIX] PROGRAM
# Runs PROGRAM /GO /dir:FOLDER with a settings file whose destination is empty:
# the program must end with exit code 0 and log exactly one line, the time stamp
# and "не определён каталог назначения" in cp1251.
set -eu
. "$(dirname "$0")/go-run.sh"
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\n' > "$dir/Zolk.ini"
run_go
/usr/bin/python3 - "$dir/Zolk.log" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read()
expected = 'не определён каталог назначения'.encode('cp1251') + b'\r\n'
if not re.fullmatch(rb'\d\d\.\d\d\.\d{4}, \d\d:\d\d:\d\d  ' + re.escape(expected), data):
    sys.exit('unexpected log: %r' % data)
PY
echo "ok: exit code 0 and the log line"

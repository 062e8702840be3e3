#!/bin/sh
# first-run.sh PREFIX PROGRAM DRIVER: without Zolk.ini the settings sheet opens
# by itself with the first built-in source and Cancel greyed; OK writes the file.
set -eu
. "$(dirname "$0")/dialog-session.sh"
start_zolk
drive wait-sheet "expect-text|1004|http://update1.drweb.com/base/" "expect-sheet-enabled|2|0" \
      "text|1002|C:\\DrWeb\\" "press|1" no-sheet
ini_has 'Source=http://update1.drweb.com/base/'
ini_has 'Destination=C:\DrWeb\'
stop_zolk
echo "ok: first run"

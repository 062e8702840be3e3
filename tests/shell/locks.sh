#!/bin/sh
# locks.sh PREFIX PROGRAM DRIVER: with UseLocks=1 the lock buttons scramble the
# user name and password of the source (keeping "zip-"), proxy and destination
# addresses; without it there are no lock buttons.
set -eu
. "$(dirname "$0")/dialog-session.sh"
printf '[Zolk]\r\nSource=zip-http://user:secret@127.0.0.1/drweb/\r\nUseProxy=1\r\nProxy=http://puser:psecret@127.0.0.1:3128\r\nDestination=C:\\DrWeb\\\r\nEnableAdditionalPath=1\r\nUseLocks=1\r\n' \
    > "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40006" wait-sheet "page|0" "click|1504" "expect-text-like|1004|zip-http://|user:secret" \
      "click|1505" "expect-text-like|1005|http://|puser:psecret" \
      "page|2" "text|1019|ftp://duser:dsecret@127.0.0.1/bases/" "click|1519" \
      "expect-text-like|1019|ftp://|duser:dsecret" "press|1" no-sheet
if grep -q 'secret' "$dir/conf/Zolk.ini"; then echo "plain credentials saved"; cat "$dir/conf/Zolk.ini"; exit 1; fi
ini_has 'UseLocks=1'
stop_zolk

printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=C:\\DrWeb\\\r\nUseLocks=yes\r\n' > "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40006" wait-sheet "page|0" "expect-missing|1504" "expect-missing|1505" "press|2" no-sheet
stop_zolk
echo "ok: lock buttons"

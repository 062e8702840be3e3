#!/bin/sh
# locks.sh PREFIX PROGRAM DRIVER: with UseLocks=1 the lock buttons scramble the
# user name and password of the source (keeping "zip-"), proxy and destination
# addresses; without it there are no lock buttons. The address edits hold no
# more than the settings keep (259 characters), and a lock that would make an
# address longer says so and leaves the address as it was.
set -eu
. "$(dirname "$0")/dialog-session.sh"
printf '[Zolk]\r\nSource=zip-http://user:secret@127.0.0.1/drweb/\r\nUseProxy=1\r\nProxy=http://puser:psecret@127.0.0.1:3128\r\nDestination=C:\\DrWeb\\\r\nEnableAdditionalPath=1\r\nUseLocks=1\r\n' \
    > "$dir/conf/Zolk.ini"
long=$(printf 'C:\\%0297d' 0)
fitting=$(printf '%.259s' "$long")
# 250 characters, which the scrambled password would take past 259.
near="http://user:secret@127.0.0.1/$(printf '%0221d' 0)"
start_zolk
drive "menu|40006" wait-sheet "page|0" \
      "paste|1004|$long" "expect-text|1004|$fitting" "paste|1005|$long" "expect-text|1005|$fitting" \
      "paste|1002|$long" "expect-text|1002|$fitting" \
      "paste|1004|$near" "click-async|1504" "message-box|Адрес с зашифрованным паролем" \
      "expect-text|1004|$near" "text|1004|zip-http://user:secret@127.0.0.1/drweb/" \
      "text|1002|C:\\DrWeb\\" "text|1005|http://puser:psecret@127.0.0.1:3128" \
      "page|2" "paste|1019|$long" "expect-text|1019|$fitting" \
      "paste|1019|ftp://$(printf '%s' "$near" | cut -c8-)" "click-async|1519" \
      "message-box|Адрес с зашифрованным паролем" "page|0" "click|1504" "expect-text-like|1004|zip-http://|user:secret" \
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

#!/bin/sh
# language.sh PREFIX PROGRAM DRIVER: choosing a language file and pressing
# Apply renames the caption and the sheet's buttons at once; the page's own
# labels follow when it is next shown.
set -eu
. "$(dirname "$0")/dialog-session.sh"
printf '[Zolk.Language.File]\r\nLanguage=English\r\n1105= Zolk settings\r\n1108=Main\r\n1109=More\r\n1110=Distribution\r\n1111=Log\r\n1=Fine\r\n2=Forget\r\n12321=Use\r\n1050=Update source:\r\n' \
    > "$dir/app/english.lng"
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=C:\\DrWeb\\\r\n' > "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40006" wait-sheet "page|1" "expect-enabled|1062|1" "select|1062|English" "press|12321" "sleep|500" \
      "expect-sheet-text|caption| Zolk settings" "expect-sheet-text|1|Fine" "expect-sheet-text|12321|Use" \
      "page|0" "expect-text|1050|Update source:" "press|1" no-sheet
ini_has 'Language=English'
stop_zolk
echo "ok: language switching"

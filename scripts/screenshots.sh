#!/bin/sh
# screenshots.sh [BUILD_FOLDER]: runs zolk.exe of the Windows build (default
# build/win) in a wine virtual desktop on its own Xvfb display and saves PNG
# screenshots in docs/screenshots/. A new shot is one more `shot` line below.
# ZOLK_SCREEN_DISPLAY picks the display (default :11).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win}" && pwd)
out=$root/docs/screenshots
display=${ZOLK_SCREEN_DISPLAY:-:11}
work=$(mktemp -d)
export WINEPREFIX=$work/prefix DISPLAY=$display WINEDEBUG=-all LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
desktop="/desktop=zolk,1024x768"
mkdir -p "$out" "$work/config"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
xvfb=$!
trap 'wineserver -k >/dev/null 2>&1; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
wineboot -i >/dev/null 2>&1 </dev/null
wineserver -w

# In the virtual desktop, as a user would run them.
in_desktop() { wine explorer "$desktop" "$@" >/dev/null 2>&1 </dev/null; }
# shot NAME GEOMETRY: saves the part GEOMETRY (WxH+X+Y) of the screen, twice
# the size so the small icons can be seen.
shot() {
    import -display "$display" -window root -crop "$2" +repage -filter point -resize 200% "$out/$1.png"
    echo "saved $out/$1.png"
}

printf '[Zolk]\r\nAutostart=0\r\n' > "$work/config/Zolk.ini"
in_desktop "$build/shell/zolk.exe" "/dir:$(winepath -w "$work/config")" &
sleep 5
in_desktop "$build/tests/shell/driver/zolkdriver.exe" open-menu
sleep 1
shot menu 360x240+664+528
in_desktop "$build/tests/shell/driver/zolkdriver.exe" close-menu
# After the menu, so the desktop's taskbar has surely come up on a fresh prefix.
sleep 1
shot tray 200x40+824+728

# The progress window over a cycle from the slow test mirror, then each page
# of the settings sheet, at 96 dpi and (after a restart) at 144 dpi.
drive() {
    wine explorer "$desktop" "$build/tests/shell/driver/zolkdriver.exe" steps "$@" 2>/dev/null </dev/null | tr -d '\r'
}
# window_shot NAME STEP: saves the window whose geometry STEP prints.
window_shot() {
    geometry=$(drive "$2" | sed -n 's/^geometry //p')
    import -display "$display" -window root -crop "$geometry" +repage "$out/$1.png"
    echo "saved $out/$1.png"
}
slow_port=${ZOLK_SCREEN_PORT:-18235}
bash "$root/tests/peers/peer.sh" start slowhttp "$work/peers" "$slow_port" >/dev/null
trap 'bash "$root/tests/peers/peer.sh" stop slowhttp "$work/peers" >/dev/null; wineserver -k >/dev/null 2>&1; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bases" "$work/bases144" "$work/share"
# settings FOLDER: the shown settings, installing into FOLDER.
settings() {
    printf '[Zolk]\r\nSource=http://127.0.0.1:%s/slow/\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShowPath=1\r\nProxy=http://127.0.0.1:3128\r\nUseLocks=1\r\nAutoUpdate=1\r\nUpdateInterval=180\r\nEnableAdditionalPath=1\r\nDestinations=%s|ftp://mirror.example/drweb/\r\nLogLimited=1\r\nLogLimit=200\r\n' \
        "$slow_port" "$(winepath -w "$work/$1")" "$(winepath -w "$work/share")" > "$work/config/Zolk.ini"
}
settings bases
drive "menu|40004" "wait-progress|20" "sleep|1500" >/dev/null
window_shot progress progress-geometry
sleep 10
drive "menu|40006" wait-sheet "page|0" >/dev/null
window_shot settings-main sheet-geometry
# A lock that would take the source past what the settings keep.
drive "paste|1004|http://user:secret@127.0.0.1/$(printf '%0221d' 0)" "click-async|1504" >/dev/null
window_shot lock-refused message-box-geometry
drive "message-box|" "text|1004|http://127.0.0.1:$slow_port/slow/" >/dev/null
drive "page|1" >/dev/null
window_shot settings-more sheet-geometry
drive "page|2" >/dev/null
window_shot settings-distribution sheet-geometry
drive "page|3" >/dev/null
window_shot settings-log sheet-geometry
drive "press|2" >/dev/null

wineserver -k >/dev/null 2>&1
wineserver -w
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 </dev/null
wineserver -w
in_desktop "$build/shell/zolk.exe" "/dir:$(winepath -w "$work/config")" &
sleep 5
drive "menu|40006" wait-sheet "page|0" >/dev/null
window_shot settings-main-144dpi sheet-geometry
drive "page|1" >/dev/null
window_shot settings-more-144dpi sheet-geometry
drive "page|2" >/dev/null
window_shot settings-distribution-144dpi sheet-geometry
drive "press|2" >/dev/null
settings bases144
drive "menu|40004" "wait-progress|20" "sleep|1500" >/dev/null
window_shot progress-144dpi progress-geometry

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
shot tray 200x40+824+728

in_desktop "$build/tests/shell/driver/zolkdriver.exe" open-menu
sleep 1
shot menu 360x240+664+528
in_desktop "$build/tests/shell/driver/zolkdriver.exe" close-menu

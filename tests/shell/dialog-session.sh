# Shared by the dialog tests (sourced after `set -eu` with their arguments):
# takes PREFIX PROGRAM DRIVER. Makes a fresh folder $dir (removed on exit)
# holding a copy of the program in $dir/app (so language files can lie beside
# it) and the configuration folder $dir/conf ($conf as the program sees it),
# runs everything on a private X server, and defines:
#   start_zolk [ARGS]  starts the program in the background with /dir:$conf
#   drive COMMANDS     runs zolkdriver with the commands; fails the script on a failure
#   stop_zolk          asks the program to exit and waits for it
#   ini_has LINE       fails unless $dir/conf/Zolk.ini holds LINE (cp1251 made from UTF-8)
prefix=$1
program=$2
driver=$3
here=$(cd "$(dirname "$0")" && pwd)
run="$here/../../cmake/wine-run.sh"
dir=$(mktemp -d)
mkdir "$dir/app" "$dir/conf"
cp "$program" "$(dirname "$program")"/*.dll "$dir/app/" 2>/dev/null || cp "$program" "$dir/app/"
zolk_pid=""

# A private X server on a free display for as long as the script runs.
Xvfb_display=""
for n in $(seq 120 160); do
    if [ ! -e "/tmp/.X$n-lock" ]; then
        Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        # Until it listens: a program started before that finds no display
        # and keeps only a message-only window, so no dialog of it can open.
        for i in $(seq 200); do
            [ -S "/tmp/.X11-unix/X$n" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
            sleep 0.05
        done
        if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then Xvfb_display=":$n"; break; fi
        kill "$xvfb_pid" 2>/dev/null || true
    fi
done
[ -n "$Xvfb_display" ] || { echo "no X server"; exit 1; }
export DISPLAY=$Xvfb_display

cleanup() {
    if [ -n "$zolk_pid" ]; then kill "$zolk_pid" 2>/dev/null || true; fi
    kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
# Only now the prefix's wine: a wine started without a display (even for
# winepath) starts the prefix's desktop without one, and no window of this
# session could then be shown.
conf=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/conf")

start_zolk() {
    sh "$run" "$prefix" "$dir/app/$(basename "$program")" "/dir:$conf" "$@" >/dev/null 2>&1 &
    zolk_pid=$!
}

drive() {
    sh "$run" "$prefix" "$driver" steps "$@" || { echo "driver failed"; exit 1; }
}

stop_zolk() {
    drive "menu|40007"
    wait "$zolk_pid" || true
    zolk_pid=""
}

ini_has() {
    wanted=$(printf '%s' "$1" | iconv -f utf-8 -t cp1251)
    if ! grep -qxF "$wanted" "$dir/conf/Zolk.ini" 2>/dev/null && ! tr -d '\r' < "$dir/conf/Zolk.ini" | grep -qxF "$wanted"; then
        echo "Zolk.ini lacks: $1"
        cat "$dir/conf/Zolk.ini" 2>/dev/null || echo "(no Zolk.ini)"
        exit 1
    fi
}

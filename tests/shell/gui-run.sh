# Shared by the shell's test scripts (sourced after `set -eu` with their
# arguments PREFIX ZOLK_EXE DRIVER_EXE). Starts Xvfb on :11 (ZOLK_GUI_DISPLAY
# picks another number, for two checkouts testing at once) and the prefix's
# wine with a virtual desktop (created on first use: its taskbar has the
# notification area the tray icon needs), makes a fresh folder $dir ($winedir
# as the program sees it), and on exit stops every wine process of the prefix
# and Xvfb and removes the folder.
#   zolk ARGS...      starts zolk.exe in the background (its pid in $zolk_pid)
#   zolk_wait ARGS... runs zolk.exe and sets $code to its exit code
#   driver ARGS...    runs zolkdriver.exe, its output in cp1251 turned to UTF-8
#   log_has TEXT      true when Zolk.log in $dir holds TEXT (given in UTF-8)
#   fail MESSAGE      prints the message and the log, and ends the script
export WINEPREFIX=$1
program=$2
driver_exe=$3
display_number=${ZOLK_GUI_DISPLAY:-11}
export DISPLAY=:$display_number WINEDEBUG=-all LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
dir=$(mktemp -d)
# Every command the script runs goes to a trace, and so do the commands'
# messages; a script that fails (by `fail` or by a failed command under
# `set -e`) prints the trace's tail. Each start of a Windows program notes the
# time in it. (A command substitution in PS4 would break dash's exit trap.)
exec 3>&2 2>"$dir/trace"
set -x
xvfb_pid=""
zolk_pid=""

# extra_cleanup: a script's own cleanup, run first on exit.
extra_cleanup() { :; }
finish() {
    status=$?
    set +e
    set +x
    exec 2>&3
    if [ "$status" != 0 ]; then
        [ -f "$dir/failed" ] || echo "FAIL: a command failed (exit code $status)"
        echo "--- the script's last steps and their messages:"
        grep -v '^+* *[0-9:.]* *\(sleep\|seq\|\[\)' "$dir/trace" | tail -n 25
    fi
    extra_cleanup
    # Until the server is gone: the next script's start must not find this
    # one's instance (its control block) still there.
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
    rm -rf "$dir"
    exit $status
}
trap finish EXIT

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
xvfb_pid=$!
for i in $(seq 100); do [ -S "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.05; done
sleep 0.2
kill -0 "$xvfb_pid" 2>/dev/null || { echo "FAIL: Xvfb could not start on $DISPLAY (in use?)"; exit 1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1 </dev/null
    wineserver -w
fi
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd.exe /c exit 0 >/dev/null 2>&1 </dev/null
winedir=$(winepath -w "$dir")

# hold_desktop: keeps the desktop open while the script runs (wineserver
# closes it a second after its last program ends, and a program started just
# then would land on the closing desktop, its windows out of the driver's
# sight). The wineserver's end takes the holder with it.
hold_desktop() {
    rm -f "$dir/hold.out"
    wine "$driver_exe" hold-desktop >"$dir/hold.out" 2>/dev/null </dev/null &
    for i in $(seq 200); do grep -q holding "$dir/hold.out" 2>/dev/null && return 0; sleep 0.05; done
    fail "the desktop holder did not start"
}

zolk() {
    # An instance that ended without marking its control block (killed) may
    # leave the block with the server a moment longer; a start then would
    # hand its command to it.
    if [ -n "${zolk_pid:-}" ] && ! kill -0 "$zolk_pid" 2>/dev/null; then sleep 1; fi
    at=$(date +%T.%N)
    wine "$program" "$@" >/dev/null 2>&1 </dev/null &
    zolk_pid=$!
}

# wine_wait PROGRAM ARGS...: runs a Windows program, its exit code in $code.
wine_wait() {
    at=$(date +%T.%N)
    set +e
    wine "$@" >/dev/null 2>&1 </dev/null
    code=$?
    set -e
}

zolk_wait() { wine_wait "$program" "$@"; }

# run_until_exit PROGRAM ARGS...: starts a copy of zolk.exe, waits for its
# window and ends it with the menu's exit command.
run_until_exit() {
    wine "$@" >/dev/null 2>&1 </dev/null &
    run_pid=$!
    driver wait-zolk >/dev/null || fail "no main window"
    driver command 40007 >/dev/null
    wait "$run_pid" || fail "exit code $? after the exit command"
}

driver() {
    at=$(date +%T.%N)
    set +e
    wine "$driver_exe" "$@" </dev/null >"$dir/driver.out" 2>/dev/null
    driver_code=$?
    set -e
    iconv -f cp1251 -t utf-8 "$dir/driver.out" | tr -d "\r"
    return $driver_code
}

log_has() {
    [ -f "$dir/Zolk.log" ] && iconv -f cp1251 -t utf-8 "$dir/Zolk.log" | grep -qF -- "$1"
}

# To the script's own standard error, not its output: a fail inside a command
# substitution would otherwise end up in the variable and be lost.
fail() {
    : >"$dir/failed"
    {
        printf 'FAIL: %s\n' "$*"
        ls -la "$dir"
        [ -f "$dir/Zolk.log" ] && { echo "--- Zolk.log"; iconv -f cp1251 -t utf-8 "$dir/Zolk.log"; }
    } >&3
    exit 1
}

# expect_menu EXPECTED: the tray menu's items with their states must read so.
expect_menu() {
    got=$(driver menu)
    [ "$got" = "$1" ] || fail "menu: expected
$1
got
$got"
}

# tray_colour: names the icon in the notification area by its colour (idle,
# error, busy, newversion, waiting, none).
tray_colour() {
    import -display "$DISPLAY" -window root -crop 60x28+964+740 png:- | /usr/bin/python3 "$(dirname "$0")/tray-colour.py"
}

# expect_tray NAME: the icon shows NAME within 5 s.
expect_tray() {
    for i in $(seq 25); do [ "$(tray_colour)" = "$1" ] && return 0; sleep 0.2; done
    fail "tray icon: expected $1, got $(tray_colour)"
}

# ini LINES...: writes Zolk.ini in $dir from the lines (CR LF ended). Folder
# checks get 30 s unless a line says otherwise: under wine on a loaded machine
# a 2 s check's thread can start too late, and a local folder would count as
# missing.
ini() {
    {
        echo "[Zolk]"
        for line in "$@"; do printf "%s\n" "$line"; done
        case " $* " in *" ShareTimeout="*) ;; *) echo "ShareTimeout=30" ;; esac
    } | sed "s/$/\r/" > "$dir/Zolk.ini"
}

hold_desktop

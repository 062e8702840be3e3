#!/usr/bin/env bash
# soak.sh [CYCLES] [SHOW_SPLASH] [BASES]: memory that update cycles keep.
# A local mirror of BASES (default 200) small bases; before each cycle one base
# changes, so every cycle installs one file and logs it.
#  - native: build/native/bench/cycle_soak runs CYCLES cycles in one process
#    and prints the heap growth per cycle (glibc's bytes in use).
#  - wine: the real build/win zolk.exe runs as the tray program (Xvfb display
#    ZOLK_GUI_DISPLAY, default 11; the prefix build/win/wineprefix-gui); each
#    cycle is handed to it by a second start, as a user would. After each cycle
#    it records the wine process's VmRSS and what the program holds (GDI and
#    USER objects, kernel handles, private bytes; wine reports 0 for what it
#    does not count).
# Prints, for each side, the growth per cycle after the warm-up (the
# least-squares slope over the cycles after the first tenth) and the first and
# last figures. Set SOAK_SIDES=native or SOAK_SIDES=wine for one side only.
# Uses the existing build folders: run scripts/build.sh native and win first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cycles=${1:-300}
splash=${2:-1}
bases=${3:-200}
sides=${SOAK_SIDES:-native wine}
warmup=$((cycles / 10))

# slope FILE COLUMN: least-squares growth per cycle of COLUMN over the rows
# after the warm-up (column 1 is the cycle number).
slope() {
    LC_ALL=C \
    awk -v col="$2" -v from="$warmup" '$1 > from {
        n++; x=$1; y=$col; sx+=x; sy+=y; sxx+=x*x; sxy+=x*y }
        END { if (n > 1) printf "%.2f", (n*sxy - sx*sy) / (n*sxx - sx*sx); else print "n/a" }' "$1"
}

if [[ " $sides " == *" native "* ]]; then
    soak="$root/build/native/bench/cycle_soak"
    [ -x "$soak" ] || { echo "soak.sh: build $soak first (scripts/build.sh native)" >&2; exit 2; }
    work=$(mktemp -d)
    /usr/bin/python3 "$root/bench/soak_mirror.py" make "$work" "$bases"
    printf '[Zolk]\r\nSource=%s/mirror/\r\nDestination=%s/bases\r\nDrWebVer=444\r\nAutoDrWebVer=0\r\nShareTimeout=0\r\n' \
        "$work" "$work" > "$work/Zolk.ini"
    "$soak" "$work" "$cycles" "$warmup" "/dir:$work" > "$work/native.txt"
    awk '/^cycle / {print $2, $4, $6}' "$work/native.txt" > "$work/native.rows"
    echo "native cycle_soak: $cycles cycles, $bases bases"
    echo "  heap in use: $(slope "$work/native.rows" 2) bytes/cycle after cycle $warmup" \
         "(first $(head -1 "$work/native.rows" | cut -d' ' -f2), last $(tail -1 "$work/native.rows" | cut -d' ' -f2))"
    echo "  resident:    $(slope "$work/native.rows" 3) KiB/cycle"
    tail -1 "$work/native.txt" | sed 's/^/  /'
    rm -rf "$work"
fi

if [[ " $sides " == *" wine "* ]]; then
    exe="$root/build/win/shell/zolk.exe"
    driver_exe="$root/build/win/tests/shell/driver/zolkdriver.exe"
    [ -f "$exe" ] && [ -f "$driver_exe" ] ||
        { echo "soak.sh: build zolk.exe and zolkdriver.exe first (scripts/build.sh win)" >&2; exit 2; }
    set -- "$root/build/win/wineprefix-gui" "$exe" "$driver_exe"
    # The tests' wine and Xvfb set-up: zolk, zolk_wait, driver, $dir, $winedir.
    . "$root/tests/shell/gui-run.sh"
    /usr/bin/python3 "$root/bench/soak_mirror.py" make "$dir" "$bases"
    ini "Source=$winedir\\mirror\\" "Destination=$winedir\\bases" "DrWebVer=444" "AutoDrWebVer=0" \
        "ShareTimeout=0" "Autostart=0" "AutoUpdate=0" "ShowSplash=$splash"
    zolk "/dir:$winedir"
    driver wait-zolk 1 >/dev/null || fail "no main window"
    pid=$zolk_pid
    grep -q '^VmRSS' "/proc/$pid/status" || fail "no wine process $pid"
    rows="$dir/wine.rows"
    : > "$rows"
    installed() {
        n=$(grep -c ' - OK' "$dir/Zolk.log" 2>/dev/null || true)
        echo "${n:-0}"
    }
    for i in $(seq "$cycles"); do
        /usr/bin/python3 "$root/bench/soak_mirror.py" change "$dir" "$i"
        before=$(installed)
        # The second start hands the update on; the changed base's line comes
        # just before the cycle ends. A start that came while the previous
        # cycle was still ending is sent again.
        done_cycle=0
        for attempt in 1 2 3; do
            zolk_wait "/dir:$winedir"
            for t in $(seq 100); do
                [ "$(installed)" -gt "$before" ] && { done_cycle=1; break; }
                sleep 0.1
            done
            [ "$done_cycle" = 1 ] && break
        done
        [ "$done_cycle" = 1 ] || fail "cycle $i did not end"
        sleep 0.3
        rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
        held=$(driver resources) || fail "driver resources: $held"
        # gdi N user N handles N private_kib N pid N
        set -- $held
        echo "$i $rss $2 $4 $6 $8" >> "$rows"
    done
    echo "wine zolk.exe: $cycles cycles by second starts, $bases bases, ShowSplash=$splash"
    echo "  VmRSS:         $(slope "$rows" 2) KiB/cycle after cycle $warmup" \
         "(first $(head -1 "$rows" | cut -d' ' -f2) KiB, last $(tail -1 "$rows" | cut -d' ' -f2) KiB)"
    echo "  private bytes: $(slope "$rows" 6) KiB/cycle" \
         "(first $(head -1 "$rows" | cut -d' ' -f6) KiB, last $(tail -1 "$rows" | cut -d' ' -f6) KiB)"
    echo "  GDI objects:   $(slope "$rows" 3)/cycle (first $(head -1 "$rows" | cut -d' ' -f3), last $(tail -1 "$rows" | cut -d' ' -f3))"
    echo "  USER objects:  $(slope "$rows" 4)/cycle (first $(head -1 "$rows" | cut -d' ' -f4), last $(tail -1 "$rows" | cut -d' ' -f4))"
    echo "  handles:       $(slope "$rows" 5)/cycle (first $(head -1 "$rows" | cut -d' ' -f5), last $(tail -1 "$rows" | cut -d' ' -f5))"
    [ -z "${SOAK_ROWS:-}" ] || cp "$rows" "$SOAK_ROWS"
    zolk_wait "/dir:$winedir" /quit
fi

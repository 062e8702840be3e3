#!/bin/sh
# help.sh PROGRAM VERSION
# "--version" prints "zolk VERSION" (the build's version text) and exits with 0.
# "--help" and "/?" print the usage text, which ends with the version, on
# stdout and exit with 0 without
# running an update: a folder holding a settings file that would start one
# (Autostart=1, an unreachable source) gets no log. An argument that only
# contains "help" ("/dir:" a folder named so) is not a request for the text.
set -eu
program=$1
version=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/help" "$dir/help/bases"
printf '[Zolk]\r\nAutostart=1\r\nExitAfterUpdate=1\r\nSource=./absent/\r\nDestination=%s\r\n' \
    "$dir/help/bases" > "$dir/help/Zolk.ini"
for arg in --help "/?" -h "-?"; do
    out=$("$program" "$arg" "/dir:$dir/help") || { echo "$arg: exit code $?, expected 0"; exit 1; }
    case "$out" in
        "Usage: zolk "*) ;;
        *) echo "$arg: unexpected output: $out"; exit 1 ;;
    esac
    for word in /GO /dir: --help "Version $version"; do
        case "$out" in *"$word"*) ;; *) echo "$arg: usage lacks $word"; exit 1 ;; esac
    done
    [ ! -e "$dir/help/Zolk.log" ] || { echo "$arg: an update ran"; exit 1; }
done
out=$("$program" --version "/dir:$dir/help") || { echo "--version: exit code $?, expected 0"; exit 1; }
[ "$out" = "zolk $version" ] || { echo "--version: unexpected output: $out"; exit 1; }
[ ! -e "$dir/help/Zolk.log" ] || { echo "--version: an update ran"; exit 1; }
# Not a request: this runs the start-up update, which fails (no source) and logs.
set +e
"$program" /GO "/dir:$dir/help" >/dev/null 2>&1
code=$?
set -e
[ "$code" -eq 1 ] || { echo "/dir: .../help: exit code $code, expected 1"; exit 1; }
[ -e "$dir/help/Zolk.log" ] || { echo "/dir: .../help: no update ran"; exit 1; }
echo "ok: usage text and version, exit code 0, no update"

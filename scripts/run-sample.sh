#!/usr/bin/env bash
# Zolk's main job on the bundled sample: builds the Linux console program, copies
# examples/sample to build/sample (a fresh anti-virus folder "bases" beside a
# mirror folder), runs one update cycle `zolk /GO /dir:build/sample` and shows the
# installed files and the log. Run it twice: the second run copies nothing.
# With --fresh the anti-virus folder and the log start empty again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-machine.sh"
"$root/scripts/build.sh" native >/dev/null

run="$root/build/sample"
if [ "${1:-}" = "--fresh" ] || [ ! -d "$run" ]; then
    rm -rf "$run"
    mkdir -p "$run/bases"
fi
rm -rf "$run/mirror"
cp -r "$root/examples/sample/mirror" "$run/mirror"
cp "$root/examples/sample/Zolk.ini" "$run/Zolk.ini"

cd "$run"
set +e
"$root/build/native/console/zolk" /GO "/dir:$run"
code=$?
set -e
echo "exit code: $code"
echo "== installed files ($run/bases)"
ls -l "$run/bases"
echo "== Zolk.log (cp1251, shown as UTF-8)"
iconv -f cp1251 -t utf-8 "$run/Zolk.log" 2>/dev/null || cat "$run/Zolk.log"
exit $code

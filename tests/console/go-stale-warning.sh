#!/bin/sh
# go-stale-warning.sh PROGRAM
# The watch over the bases' age seen from "zolk /GO": with Zolk.status telling
# of a last success 30 days ago, a failing cycle keeps its exit code 1, warns
# on stderr and logs the warning once; StaleBasesDays=0 silences it; a
# successful cycle from the bundled sample's mirror clears it (exit code 0, no
# warning, "stale=0" and the files it brought in the status file).
set -eu
. "$(dirname "$0")/go-run.sh"
sample=$here/../../examples/sample/mirror
month_ago=$(date -d '30 days ago' +%Y-%m-%dT%H:%M:%S%:z)
printf 'format=1\nlast_attempt=%s\nlast_success=%s\nresult=failure\n' "$month_ago" "$month_ago" >"$dir/Zolk.status"

# go SETTINGS...: runs PROGRAM /GO with those settings; $code, stderr in $dir/err.
go() {
    { printf '[Zolk]\r\nDestination=%s\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShareTimeout=0\r\n' "$bases"
      for line in "$@"; do printf '%s\r\n' "$line"; done; } >"$dir/Zolk.ini"
    set +e
    "$program" /GO "/dir:$dir" 2>"$dir/err"
    code=$?
    set -e
}
fail() { printf 'FAIL: %s\n' "$*"; cat "$dir/err" "$dir/Zolk.status" 2>/dev/null; exit 1; }
status_has() { grep -qx -- "$1" "$dir/Zolk.status"; }
warnings() { iconv -f cp1251 -t utf-8 "$dir/Zolk.log" | grep -c 'Базы устарели: 30 дн\.' || true; }

go "Source=$dir/no-such-folder"
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
grep -q '^zolk: warning: the bases are 30 days old (StaleBasesDays=7)$' "$dir/err" || fail "no warning on stderr"
status_has stale=1 && status_has bases_age_days=30 && status_has result=failure || fail "status"
[ "$(warnings)" -eq 1 ] || fail "warning lines in the log: $(warnings)"
# The same day: a warning on stderr again, no second log line.
go "Source=$dir/no-such-folder"
grep -q 'warning: the bases are 30 days old' "$dir/err" || fail "no second warning on stderr"
[ "$(warnings)" -eq 1 ] || fail "warning lines in the log: $(warnings)"

go "Source=$dir/no-such-folder" "StaleBasesDays=0"
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
! grep -q warning "$dir/err" || fail "a warning with StaleBasesDays=0"
status_has stale=0 || fail "stale with StaleBasesDays=0"

go "Source=$sample/"
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"
! grep -q warning "$dir/err" || fail "a warning after a success"
status_has stale=0 && status_has result=success && status_has bases_age_days=0 || fail "status after success"
grep -q '^files=[1-9][0-9]*$' "$dir/Zolk.status" && grep -q '^bytes=[1-9][0-9]*$' "$dir/Zolk.status" ||
    fail "no files brought"
echo "ok: the warning on stderr and once in the log, off with 0, cleared by a success"

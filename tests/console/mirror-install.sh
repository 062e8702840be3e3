#!/bin/sh
# mirror-install.sh PROGRAM
# The Linux mirror as packaging/linux/install.sh sets it up, in a staging tree:
# the install puts the program, its libraries, Zolk.ini and the units in place;
# a second install changes nothing and keeps an edited Zolk.ini; the command
# line of the installed service, run as written in the unit, fills the mirror
# from the bundled sample with the installed Zolk.ini; a workstation then
# updates from that mirror to the same files. When systemd-analyze is there,
# the generated units must verify.
set -eu
program=$1
build=$(cd "$(dirname "$program")/.." && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
stage=$dir/stage
fail() { printf '%s\n' "$*"; for log in "$dir"/*.log; do [ -f "$log" ] && cat "$log"; done; exit 1; }

"$tree/packaging/linux/install.sh" --root "$stage" --build "$build" --no-start >/dev/null
for file in opt/zolk/zolk opt/zolk/libZolklzma.so opt/zolk/libZolknzip.so \
    var/lib/zolk/Zolk.ini etc/systemd/system/zolk-mirror.service \
    etc/systemd/system/zolk-mirror.timer; do
    [ -f "$stage/$file" ] || fail "missing after install: $file"
done
[ -d "$stage/srv/zolk/mirror" ] || fail "no mirror folder"
grep -q "^Destination=/srv/zolk/mirror$(printf '\r')\$" "$stage/var/lib/zolk/Zolk.ini" ||
    fail "Zolk.ini does not name the mirror with a CR LF line end"

# Again, over an edited Zolk.ini: nothing else changes, the edit stays.
printf '[Zolk]\r\nSource=edited\r\n' >"$stage/var/lib/zolk/Zolk.ini"
sums() { (cd "$stage" && find . -type f | sort | xargs md5sum); }
before=$(sums)
"$tree/packaging/linux/install.sh" --root "$stage" --build "$build" --no-start >/dev/null
[ "$(sums)" = "$before" ] || fail "a second install changed the tree"

# The service's own command line, with the staged program and folders.
unit=$stage/etc/systemd/system/zolk-mirror.service
command=$(sed -n 's/^ExecStart=//p' "$unit")
case "$command" in
    "/opt/zolk/zolk /GO '/dir:\"/var/lib/zolk\"'") ;;
    *) fail "unexpected ExecStart: $command" ;;
esac
# "-nl" in the folder name would turn logging off unless the folder is quoted.
config=$dir/cfg-nl
mkdir "$config" "$dir/mirror" "$dir/bases"
sed -e "s|^Source=.*|Source=$tree/examples/sample/mirror/|" \
    -e "s|^Destination=.*|Destination=$dir/mirror|" -e 's/\r*$/\r/' \
    "$tree/packaging/linux/Zolk.ini" >"$config/Zolk.ini"
command=$(printf '%s' "$command" | sed -e "s|^/opt/zolk|$stage/opt/zolk|" -e "s|/var/lib/zolk|$config|")
eval "$command" 2>"$dir/mirror-stderr.log" || fail "the mirror's update failed"
[ -f "$config/Zolk.log" ] || fail "the mirror wrote no log in its configuration folder"
printf '[Zolk]\r\nSource=%s/mirror/\r\nDestination=%s/bases\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\n' \
    "$dir" "$dir" >"$dir/Zolk.ini"
"$program" /GO "/dir:$dir" 2>"$dir/workstation-stderr.log" || fail "the workstation's update failed"
for file in drwebase.vdb drw44401.vdb drw44402.vdb drwtoday.vdb drwnews.txt readme.txt; do
    cmp "$tree/examples/sample/mirror/$file" "$dir/mirror/$file" || fail "$file differs in the mirror"
    cmp "$dir/mirror/$file" "$dir/bases/$file" || fail "$file differs on the workstation"
done
[ ! -e "$dir/mirror/spider.exe" ] || fail "the mirror took a program"

if command -v systemd-analyze >/dev/null 2>&1; then
    units=$dir/units
    mkdir "$units"
    cp "$unit" "$stage/etc/systemd/system/zolk-mirror.timer" "$units/"
    sed -i "s|^ExecStart=/opt/zolk|ExecStart=$stage/opt/zolk|" "$units/zolk-mirror.service"
    systemd-analyze verify "$units/zolk-mirror.service" "$units/zolk-mirror.timer" ||
        fail "the units do not verify"
else
    echo "systemd-analyze is not installed: the units were not verified"
fi
echo "ok: installed twice alike, the service's command filled the mirror, a workstation updated from it"

#!/bin/sh
# packages.sh WORK BUILD NEWER_EXE TRUST_ROOT_EXE
# The Windows packages as an administrator meets them, under wine. WORK is a
# folder of the test's own (its wine prefix and packages, made afresh), BUILD
# the win build folder, NEWER_EXE zolk.exe with a higher version (delivered as
# Zolk.upd), TRUST_ROOT_EXE adds a test CA to the prefix's root store.
#  - scripts/package.sh signs with a certificate made here: zip, MSI and
#    SHA256SUMS named by the build's version, the signatures of zolk.exe, both
#    libraries and the MSI verify, the version texts are the build's;
#  - the signed zolk.exe from the zip, run from a folder with a blank, takes a
#    Zolk.upd signed by the same certificate and refuses one signed by another;
#  - msiexec /i /qn installs program, libraries, guide, sample and shortcut,
#    and the installed zolk.exe /GO updates a copy of the bundled sample;
#  - a newer package with SERVICE=1 upgrades it in place (one product), keeps
#    Zolk.ini, and leaves the service "Zolk" running, which has updated;
#  - a newer one again without SERVICE keeps the service and Zolk.ini;
#  - msiexec /x /qn removes program, shortcut, service and its event source,
#    keeps Zolk.ini (and the log and status files the service wrote).
set -eu
work=$1
build=$2
newer=$3
trust_root=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { printf 'FAIL: %s\n' "$*"; exit 1; }
rm -rf "$work"
mkdir -p "$work/keys" "$work/out" "$work/older"
prefix="$work/prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$root/cmake/wine-run.sh" "$prefix" cmd.exe /c exit 0 >/dev/null 2>&1
finish() { wineserver -k >/dev/null 2>&1 || true; }
trap finish EXIT
c="$prefix/drive_c"
run() { # PROGRAM ARGS...: exit code in $code
    set +e
    wine "$@" >/dev/null 2>&1 </dev/null
    code=$?
    set -e
}
. "$build/version.env"

# A test CA certifies two code signers; "a" signs the packages.
sh "$root/tests/support/make-signing-keys.sh" "$work/keys" "Zolk package test"

# The packages: signed by "a", and two unsigned older ones for the upgrades.
say=$(ZOLK_SIGN_PKCS12="$work/keys/a.p12" ZOLK_SIGN_PASSWORD="test a" \
      "$root/scripts/package.sh" --no-build --build "$build" --out "$work/out")
printf '%s\n' "$say" | grep -q "signing with" || fail "package.sh did not sign: $say"
for v in 0.9.0 0.9.1; do
    out=$(ZOLK_MSI_VERSION=$v "$root/scripts/package.sh" --no-build --build "$build" --out "$work/older/$v")
    printf '%s\n' "$out" | grep -q "UNSIGNED" || fail "an unsigned package was not called so: $out"
done
name="zolk-$ZOLK_VERSION_TEXT"
zip="$work/out/$name-win64.zip"
msi="$work/out/$name-x64.msi"
[ -f "$zip" ] && [ -f "$msi" ] || fail "packages missing: $(ls "$work/out")"
(cd "$work/out" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not match"
[ "$(wc -l < "$work/out/SHA256SUMS")" = 2 ] || fail "SHA256SUMS: $(cat "$work/out/SHA256SUMS")"
got=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')
[ "$got" = "$ZOLK_VERSION_MSI" ] || fail "MSI ProductVersion $got, expected $ZOLK_VERSION_MSI"
listing=$(unzip -Z1 "$zip")
for f in zolk.exe Zolklzma.dll Zolknzip.dll licences/zlib.txt licences/lzma-sdk.txt \
         licences/mingw-w64-runtime.txt docs/ru/README.md docs/ru/install.md sample/Zolk.ini \
         sample/mirror/drweb32.lst sample/bases/; do
    printf '%s\n' "$listing" | grep -qx "$name/$f" || fail "the zip lacks $f"
done
mkdir "$work/zip"
unzip -q "$zip" -d "$work/zip"
for f in zolk.exe Zolklzma.dll Zolknzip.dll; do
    osslsigncode verify -CAfile "$work/keys/ca.pem" -in "$work/zip/$name/$f" >/dev/null 2>&1 ||
        fail "the signature of $f does not verify"
    # The version resource carries the build's version (UTF-16 strings).
    strings -el "$work/zip/$name/$f" | grep -qxF "$ZOLK_VERSION_TEXT" || fail "$f lacks version $ZOLK_VERSION_TEXT"
done
osslsigncode verify -CAfile "$work/keys/ca.pem" -in "$msi" >/dev/null 2>&1 ||
    fail "the signature of the MSI does not verify"
# A check that can fail: another CA does not verify them.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/keys/other.key" -out "$work/keys/other.pem" \
    -days 2 -subj "/CN=Another CA" 2>/dev/null
! osslsigncode verify -CAfile "$work/keys/other.pem" -in "$msi" >/dev/null 2>&1 ||
    fail "the MSI verifies with an unrelated CA"
echo "ok: packages named $name, checksums, signatures, versions"

# The zip's signed zolk.exe, run from a folder with a blank, and Zolk.upd.
run "$trust_root" "$(winepath -w "$work/keys/ca.pem")"
[ "$code" = 0 ] || fail "the test CA could not be trusted"
sign() { # SIGNER IN OUT
    osslsigncode sign -pkcs12 "$work/keys/$1.p12" -pass "test $1" -in "$2" -out "$3" >/dev/null
}
sign a "$newer" "$work/newer-a.exe"
sign b "$newer" "$work/newer-b.exe"
portable="$c/Any Folder/Zolk"
mkdir -p "$c/Any Folder"
cp -r "$work/zip/$name" "$portable"
# Portable: the settings and the log beside the program, no /dir:.
printf '[Zolk]\r\nSource=C:\\Any Folder\\Zolk\\sample\\mirror\\\r\nDestination=C:\\Any Folder\\Zolk\\sample\\bases\\\r\nAutostart=0\r\nShareTimeout=30\r\nDrWebVer=444\r\nAutoDrWebVer=0\r\n' \
    > "$portable/Zolk.ini"
run 'C:\Any Folder\Zolk\zolk.exe' /GO
[ "$code" = 0 ] || fail "the zip's zolk.exe /GO: exit code $code"
[ -f "$portable/sample/bases/drwtoday.vdb" ] || fail "the zip's program did not update the sample"
grep -q . "$portable/Zolk.log" || fail "no Zolk.log beside the zip's program"
echo "ok: the zip runs from a folder with a blank, its settings and log beside it"
attempt() { # UPDATE: Zolk.upd newer than the program; $replaced says if it took over
    cp "$1" "$portable/sample/bases/Zolk.upd"
    touch -d "+1 hour" "$portable/sample/bases/Zolk.upd"
    rm -f "$portable/Zolk.log"
    run 'C:\Any Folder\Zolk\zolk.exe' /quit
    replaced=no
    for i in $(seq 100); do
        cmp -s "$1" "$portable/zolk.exe" && { replaced=yes; break; }
        sleep 0.1
    done
    sleep 1
}
log() { iconv -f cp1251 -t utf-8 "$1" 2>/dev/null || true; }
attempt "$work/newer-b.exe"
[ $replaced = no ] || fail "a Zolk.upd signed by another certificate replaced the program"
log "$portable/Zolk.log" | grep -q "подписан не тем, кем подписан Zolk" ||
    fail "no log line for the other signer: $(log "$portable/Zolk.log")"
attempt "$work/newer-a.exe"
[ $replaced = yes ] || fail "a Zolk.upd signed by the same certificate was refused: $(log "$portable/Zolk.log")"
echo "ok: the signed program takes a Zolk.upd of its own signer only"


# MSI: an older package, plainly.
programs='C:\Program Files\Zolk'
installed="$c/Program Files/Zolk"
shortcut() { find "$c" -iname 'Zolk.lnk' | grep -q .; }
msiexec() { # MSI ARGS...
    run msiexec "$@" /qn
    [ "$code" = 0 ] || [ "$code" = 3010 ] || fail "msiexec $*: exit code $code"
}
product() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
registered() { wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" >/dev/null 2>&1 </dev/null; }
old="$work/older/0.9.0/$name-x64.msi"
mid="$work/older/0.9.1/$name-x64.msi"
msiexec /i "$(winepath -w "$old")"
for f in zolk.exe Zolklzma.dll Zolknzip.dll docs/ru/install.md licences/zlib.txt sample/Zolk.ini; do
    [ -f "$installed/$f" ] || fail "msiexec /i did not install $f"
done
shortcut || fail "no Start-menu shortcut"
registered "$(product "$old")" || fail "the package is not registered"
run sc query Zolk
[ "$code" != 0 ] || fail "a service without SERVICE=1"
rm -rf "$c/zolk-sample"
cp -r "$installed/sample" "$c/zolk-sample"
cd "$c/zolk-sample"
run "$programs\\zolk.exe" /GO '/dir:C:\zolk-sample'
[ "$code" = 0 ] || fail "the installed zolk.exe /GO on the sample: exit code $code"
[ -f "$c/zolk-sample/bases/drwtoday.vdb" ] || fail "the installed program did not update the sample"
cd "$work"
echo "ok: msiexec /i installs; the installed zolk.exe updates the sample"

# The administrator's settings, then a newer package with the service.
printf '[Zolk]\r\nSource=C:\\zolk-sample\\mirror\\\r\nDestination=C:\\service-bases\\\r\nAutostart=1\r\nDrWebVer=444\r\nAutoDrWebVer=0\r\n' \
    > "$installed/Zolk.ini"
cp "$installed/Zolk.ini" "$work/Zolk.ini"
mkdir -p "$c/service-bases"
msiexec /i "$(winepath -w "$mid")" SERVICE=1
registered "$(product "$mid")" || fail "the newer package is not registered"
! registered "$(product "$old")" || fail "the older package is still registered beside the newer"
cmp -s "$installed/Zolk.ini" "$work/Zolk.ini" || fail "the upgrade changed Zolk.ini"
running() {
    for i in $(seq 100); do
        wine sc query Zolk 2>/dev/null </dev/null | grep -q "STATE *: 4" && return 0
        sleep 0.1
    done
    return 1
}
running || fail "SERVICE=1: the service is not running"
event_source='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Zolk'
wine reg query "$event_source" /v EventMessageFile 2>/dev/null </dev/null | grep -qi 'zolk\\zolk.exe' ||
    fail "SERVICE=1: no event source for the service"
for i in $(seq 100); do [ -f "$c/service-bases/drwtoday.vdb" ] && break; sleep 0.2; done
[ -f "$c/service-bases/drwtoday.vdb" ] || fail "the service did not update: $(log "$installed/Zolk.log")"
echo "ok: upgrade with SERVICE=1: one product, Zolk.ini kept, the service runs and updated"

# The current package over it, without SERVICE: the service stays.
rm -rf "$c/service-bases"/*
msiexec /i "$(winepath -w "$msi")"
registered "$(product "$msi")" || fail "the current package is not registered"
! registered "$(product "$mid")" || fail "the replaced package is still registered"
cmp -s "$installed/Zolk.ini" "$work/Zolk.ini" || fail "the second upgrade changed Zolk.ini"
running || fail "the service did not survive the upgrade"
for i in $(seq 100); do [ -f "$c/service-bases/drwtoday.vdb" ] && break; sleep 0.2; done
[ -f "$c/service-bases/drwtoday.vdb" ] || fail "the upgraded service did not update"
cmp -s "$installed/zolk.exe" "$work/zip/$name/zolk.exe" || fail "the upgrade did not install the current zolk.exe"
echo "ok: upgrade without SERVICE keeps the service and Zolk.ini"

# Uninstall.
msiexec /x "$(winepath -w "$msi")"
run sc query Zolk
[ "$code" != 0 ] || fail "the service is left after msiexec /x"
! shortcut || fail "the shortcut is left after msiexec /x"
! wine reg query "$event_source" >/dev/null 2>&1 </dev/null || fail "the event source is left after msiexec /x"
! registered "$(product "$msi")" || fail "the package is still registered"
left=$(cd "$installed" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./Zolk.ini ./Zolk.log ./Zolk.status " ] || fail "msiexec /x left: $left"
cmp -s "$installed/Zolk.ini" "$work/Zolk.ini" || fail "msiexec /x changed Zolk.ini"
echo "ok: msiexec /x removes program, shortcut and service; Zolk.ini stays"

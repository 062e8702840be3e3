#!/usr/bin/env bash
# package.sh [--release] [--no-build] [--build DIR] [--out DIR]
# Builds zolk.exe and its libraries with mingw-w64 (build/win; with --release
# build/win-release, configured with ZOLK_RELEASE=ON) and makes the Windows
# packages in build/release/:
#   zolk-VERSION-win64.zip  the program, its libraries, the guide, the sample,
#                           the licence texts of what is linked in
#   zolk-VERSION-x64.msi    the same for Program Files\Zolk (wixl, msitools)
#   SHA256SUMS              the checksums of both
# Signing: with ZOLK_SIGN_PKCS12 (a PKCS#12 file) and ZOLK_SIGN_PASSWORD,
# osslsigncode signs zolk.exe, both libraries and the MSI; ZOLK_SIGN_TIMESTAMP
# names an RFC 3161 time-stamp server to use. Without a certificate the
# packages are unsigned, and the script says so.
# --no-build takes the build folder as it is (the tests use it from within
# the build). ZOLK_MSI_VERSION replaces the MSI's three-part version (the
# tests make an "older" package with it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="" out="$root/build/release" release=0 rebuild=1
while [ $# -gt 0 ]; do
    case "$1" in
        --release) release=1 ;;
        --no-build) rebuild=0 ;;
        --build) build=$2; shift ;;
        --out) out=$2; shift ;;
        *) echo "usage: package.sh [--release] [--no-build] [--build DIR] [--out DIR]" >&2; exit 2 ;;
    esac
    shift
done
if [ -z "$build" ]; then
    build="$root/build/win"
    [ $release = 1 ] && build="$root/build/win-release"
fi
say() { echo "package.sh: $*"; }

if [ $rebuild = 1 ]; then
    if [ ! -f "$build/build.ninja" ] || [ $release = 1 ]; then
        cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
            -DZOLK_RELEASE=$([ $release = 1 ] && echo ON || echo OFF) >/dev/null
    fi
    cmake --build "$build" --target zolk
fi
[ -f "$build/version.env" ] || { echo "package.sh: $build has no version.env; configure it first" >&2; exit 1; }
# shellcheck disable=SC1091
. "$build/version.env"
msi_version=${ZOLK_MSI_VERSION:-$ZOLK_VERSION_MSI}
name="zolk-$ZOLK_VERSION_TEXT"
for f in shell/zolk.exe shell/Zolklzma.dll shell/Zolknzip.dll; do
    [ -f "$build/$f" ] || { echo "package.sh: $build/$f is missing" >&2; exit 1; }
done

# Signing, when a certificate is supplied.
sign() { # FILE
    local args=(-pkcs12 "$ZOLK_SIGN_PKCS12" -n Zolk -h sha256)
    [ -n "${ZOLK_SIGN_TIMESTAMP:-}" ] && args+=(-ts "$ZOLK_SIGN_TIMESTAMP")
    # The password from a pipe, not the command line, where others can read it.
    osslsigncode sign "${args[@]}" -readpass <(printf '%s' "$ZOLK_SIGN_PASSWORD") \
        -in "$1" -out "$1.signed" >/dev/null || { echo "package.sh: signing $1 failed" >&2; exit 1; }
    mv "$1.signed" "$1"
}
signing=0
if [ -n "${ZOLK_SIGN_PKCS12:-}" ]; then
    [ -f "$ZOLK_SIGN_PKCS12" ] || { echo "package.sh: $ZOLK_SIGN_PKCS12 not found" >&2; exit 1; }
    [ -n "${ZOLK_SIGN_PASSWORD+set}" ] || { echo "package.sh: ZOLK_SIGN_PASSWORD is not set" >&2; exit 1; }
    signing=1
    say "signing with $ZOLK_SIGN_PKCS12${ZOLK_SIGN_TIMESTAMP:+, time stamps from $ZOLK_SIGN_TIMESTAMP}"
    [ -n "${ZOLK_SIGN_TIMESTAMP:-}" ] || say "no ZOLK_SIGN_TIMESTAMP: the signatures end with the certificate"
else
    say "no ZOLK_SIGN_PKCS12: the packages are UNSIGNED"
fi

# The files, as the zip holds them.
mkdir -p "$out"
work=$(mktemp -d "$out/.stage.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/$name"
mkdir -p "$stage/licences" "$stage/docs/ru" "$stage/docs/screenshots" "$stage/sample/mirror" \
    "$stage/sample/bases"
for f in zolk.exe Zolklzma.dll Zolknzip.dll; do
    x86_64-w64-mingw32-strip -o "$stage/$f" "$build/shell/$f"
    [ $signing = 1 ] && sign "$stage/$f"
done
cp /usr/share/doc/libz-mingw-w64/copyright "$stage/licences/zlib.txt"
cp /usr/share/doc/lzma-dev/copyright "$stage/licences/lzma-sdk.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
cp "$root"/docs/ru/*.md "$stage/docs/ru/"
cp "$root"/docs/screenshots/*.png "$stage/docs/screenshots/"
cp "$root/docs/linux-mirror.md" "$root/CHANGELOG.md" "$stage/docs/"
cp "$root"/examples/sample/mirror/* "$stage/sample/mirror/"
# The sample's settings for Windows, as Zolk.ini: "zolk.exe /GO /dir:sample".
cp "$root/examples/sample/Zolk-windows.ini" "$stage/sample/Zolk.ini"
# Text files with Windows line ends, for Notepad.
for f in "$stage"/licences/*.txt; do sed -i 's/\r*$/\r/' "$f"; done

rm -f "$out/$name-win64.zip" "$out/$name-x64.msi" "$out/SHA256SUMS"
(cd "$work" && TZ=UTC zip -q -r -X "$out/$name-win64.zip" "$name")

# The MSI: the fixed part from packaging/windows/zolk.wxs, the generated
# components for the guide, licences and sample. Component GUIDs come from the
# file's path, so the same file keeps its component from version to version.
python3 - "$work" "$name" <<'PY'
import os, sys, uuid
work, name = sys.argv[1:]
stage = os.path.join(work, name)
files_out, refs_out = os.path.join(work, "files.wxi"), os.path.join(work, "refs.wxi")
ns = uuid.UUID("0F918CFC-BE68-4E36-B166-B9A2DB67BE70")
top = {"zolk.exe", "Zolklzma.dll", "Zolknzip.dll"}
refs = []
extra = []
def walk(rel, indent, parent):
    lines = []
    here = os.path.join(stage, rel)
    for entry in sorted(os.listdir(here)):
        path = os.path.join(rel, entry) if rel else entry
        key = path.replace(os.sep, "/")
        ident = "f" + uuid.uuid5(ns, key).hex[:24]
        if os.path.isdir(os.path.join(stage, path)):
            lines.append('%s<Directory Id="d%s" Name="%s">' % (indent, ident[1:], entry))
            inner = walk(path, indent + "  ", "d" + ident[1:])
            if not inner:  # an empty folder, made all the same; its parent
                # goes with it on uninstall (else left empty, as it is no
                # component's folder)
                guid = str(uuid.uuid5(ns, "component:" + key + "/")).upper()
                inner = ['%s  <Component Id="c%s" Guid="%s" Win64="yes">' % (indent, ident[1:], guid),
                         '%s    <CreateFolder />' % indent,
                         '%s    <RemoveFolder Id="r%s" On="uninstall" />' % (indent, ident[1:]),
                         '%s  </Component>' % indent]
                # wixl takes no Directory on RemoveFolder: the parent's row
                # is added to the built package.
                extra.append("INSERT INTO `RemoveFile` (`FileKey`, `Component_`, `DirProperty`, "
                             "`InstallMode`) VALUES ('p%s', 'c%s', '%s', 2)"
                             % (ident[1:], ident[1:], parent))
                refs.append('<ComponentRef Id="c%s" />' % ident[1:])
            lines += inner
            lines.append("%s</Directory>" % indent)
        elif key not in top:
            guid = str(uuid.uuid5(ns, "component:" + key)).upper()
            lines.append('%s<Component Id="c%s" Guid="%s" Win64="yes">' % (indent, ident[1:], guid))
            lines.append('%s  <File Id="%s" Name="%s" Source="%s" KeyPath="yes" />'
                         % (indent, ident, entry, os.path.join(name, path)))
            lines.append("%s</Component>" % indent)
            refs.append('<ComponentRef Id="c%s" />' % ident[1:])
    return lines
body = walk("", "  ", "INSTALLDIR")
with open(files_out, "w") as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n<Include>\n' + "\n".join(body) + "\n</Include>\n")
with open(os.path.join(work, "extra.sql"), "w") as f:
    f.write("".join(line + "\n" for line in extra))
with open(refs_out, "w") as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n<Include>\n  ' + "\n  ".join(refs) + "\n</Include>\n")
PY
msi="$out/$name-x64.msi"
# wixl takes file names relative to the folder it runs in.
(cd "$work" && wixl -a x64 -D Version="$msi_version" -D Stage="$name" -I . -o "$msi" \
    "$root/packaging/windows/zolk.wxs")
# What wixl cannot say: the removal of the folders that hold only an empty
# folder (generated above); the component conditions that pick zolk.exe with or
# without the service; SERVICE as a property that reaches the elevated part of
# an install started by a user; and a major upgrade of the same three-part
# version too (development builds differ only in the fourth part, which
# Windows Installer does not compare), so there is never more than one Zolk.
q() { msibuild "$msi" -q "$1"; }
while read -r line; do q "$line"; done < "$work/extra.sql"
q "UPDATE \`Component\` SET \`Condition\` = 'NOT SERVICE=\"1\"' WHERE \`Component\` = 'Program'"
q "UPDATE \`Component\` SET \`Condition\` = 'SERVICE=\"1\"' WHERE \`Component\` = 'ProgramAndService'"
q "UPDATE \`Property\` SET \`Value\` = 'SERVICE;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE \`Property\` = 'SecureCustomProperties'"
upgrade_code=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p')
q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'"
q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$msi_version', 513, 'WIX_UPGRADE_DETECTED')"
[ $signing = 1 ] && sign "$msi"

(cd "$out" && sha256sum "$name-win64.zip" "$name-x64.msi" > SHA256SUMS)
say "made in $out:"
(cd "$out" && ls -l "$name-win64.zip" "$name-x64.msi" SHA256SUMS)

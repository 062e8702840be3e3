#!/bin/sh
# install.sh: installs the console program "zolk" as a LAN mirror updater with a
# systemd service and timer. Run it as root from the source tree after building
# build/native (docs/linux-mirror.md). Running it again updates the program and
# the units and keeps Zolk.ini, the log and the mirror as they are.
#
#   packaging/linux/install.sh [--mirror DIR] [--config DIR] [--prefix DIR]
#                              [--build DIR] [--root DIR] [--no-start]
#
#   --mirror DIR   the folder the network reads the bases from (/srv/zolk/mirror)
#   --config DIR   Zolk.ini, Zolk.log, Zolk.drl (/var/lib/zolk)
#   --prefix DIR   the program and its unpacking libraries (/opt/zolk)
#   --build DIR    the native build folder to take them from (build/native)
#   --root DIR     install below DIR instead of "/" (a staging tree: no user is
#                  created, nothing is handed to a user or started)
#   --no-start     do not enable and start the timer
set -eu

here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../.." && pwd)
mirror=/srv/zolk/mirror
config=/var/lib/zolk
prefix=/opt/zolk
build=$tree/build/native
root=
start=1
user=zolk

die() { echo "install.sh: $*" >&2; exit 1; }
while [ $# -gt 0 ]; do
    case "$1" in
        --mirror|--config|--prefix|--build|--root)
            [ $# -ge 2 ] || die "$1 needs a value"
            case "$1" in
                --mirror) mirror=$2 ;; --config) config=$2 ;; --prefix) prefix=$2 ;;
                --build) build=$2 ;; --root) root=$2 ;;
            esac
            shift 2 ;;
        --no-start) start=0; shift ;;
        -h|--help) sed -n '2,17s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) die "unknown argument: $1 (see --help)" ;;
    esac
done
for dir in "$mirror" "$config" "$prefix"; do
    case "$dir" in
        /*) ;;
        *) die "folders must be absolute paths: $dir" ;;
    esac
    # The paths go into unit files and Zolk.ini as they are.
    case "$dir" in
        *[!A-Za-z0-9._/-]*) die "use letters, digits, '.', '_', '-' and '/' only: $dir" ;;
    esac
done
[ "$config" != "$mirror" ] || die "the mirror and the configuration folder must differ"
program=$build/console/zolk
[ -x "$program" ] || die "$program is missing: build it first (docs/linux-mirror.md)"
if [ -z "$root" ] && [ "$(id -u)" -ne 0 ]; then die "run as root (or with --root DIR)"; fi

# The account: a system user without login and without a home of its own.
if [ -z "$root" ] && ! id "$user" >/dev/null 2>&1; then
    nologin=/usr/sbin/nologin
    [ -x "$nologin" ] || nologin=/bin/false
    useradd --system --user-group --home-dir "$config" --no-create-home \
        --shell "$nologin" --comment "Zolk mirror updater" "$user"
fi

# The program and the unpacking libraries it loads from its own folder.
install -d -m 0755 "$root$prefix"
install -m 0755 "$program" "$root$prefix/zolk"
for lib in libZolklzma.so libZolknzip.so; do
    [ -f "$build/console/$lib" ] || die "$build/console/$lib is missing"
    install -m 0644 "$build/console/$lib" "$root$prefix/$lib"
done

# The configuration folder and the mirror. A Zolk.ini that exists is kept.
install -d -m 0750 "$root$config"
install -d -m 0755 "$root$mirror"
if [ ! -e "$root$config/Zolk.ini" ]; then
    # Zolk finds a key only after CR LF, whatever line ends the checkout has.
    sed -e "s|^Destination=.*|Destination=$mirror|" -e 's/\r*$/\r/' "$here/Zolk.ini" \
        >"$root$config/Zolk.ini.new"
    chmod 0640 "$root$config/Zolk.ini.new"
    mv "$root$config/Zolk.ini.new" "$root$config/Zolk.ini"
    echo "install.sh: wrote $config/Zolk.ini; set Source= there"
fi
if [ -z "$root" ]; then
    chown "$user:$user" "$root$config" "$root$config/Zolk.ini" "$root$mirror"
fi

# The units, with the chosen folders.
units=$root/etc/systemd/system
install -d -m 0755 "$units"
sed -e "s|/opt/zolk|$prefix|g" -e "s|/var/lib/zolk|$config|g" \
    -e "s|/srv/zolk/mirror|$mirror|g" "$here/zolk-mirror.service" >"$units/zolk-mirror.service.new"
# StateDirectory= makes only folders below /var/lib; another place is named for writing.
case "$config" in
    /var/lib/*) sed -i "s|^StateDirectory=.*|StateDirectory=${config#/var/lib/}|" \
                    "$units/zolk-mirror.service.new" ;;
    *) sed -i -e '/^StateDirectory/d' -e "s|^ReadWritePaths=.*|ReadWritePaths=$mirror $config|" \
           "$units/zolk-mirror.service.new" ;;
esac
mv "$units/zolk-mirror.service.new" "$units/zolk-mirror.service"
install -m 0644 "$here/zolk-mirror.timer" "$units/zolk-mirror.timer"
chmod 0644 "$units/zolk-mirror.service"

if [ -z "$root" ] && [ -d /run/systemd/system ]; then
    systemctl daemon-reload
    if [ "$start" -eq 1 ]; then
        systemctl enable --now zolk-mirror.timer
        echo "install.sh: timer enabled; run one update now with: systemctl start zolk-mirror"
    fi
else
    echo "install.sh: systemd is not running here; enable later with: systemctl enable --now zolk-mirror.timer"
fi

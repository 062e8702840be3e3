#!/usr/bin/env bash
# Installs what building and testing Zolk needs on a Debian 12 machine.
# Idempotent: installs only the packages that are missing. Needs root.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang clang-format pkg-config
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb x11-apps imagemagick python3-pil osslsigncode openssl wixl msitools
    googletest libgtest-dev libbenchmark-dev
    zlib1g-dev libz-mingw-w64-dev libssl-dev lzma-dev xz-utils
    locales bc
    nginx-light vsftpd python3-pyftpdlib tinyproxy dante-server microsocks socat curl
    openssh-server zip unzip ftp-proxy
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes its ANSI code page (1251) from a Russian locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi

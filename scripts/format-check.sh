#!/usr/bin/env bash
# format-check.sh [FILE...]: fails when a C or C++ file differs from the form
# .clang-format gives it, naming each such file. Without arguments checks
# every tracked source file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
fi
[ ${#files[@]} -gt 0 ] || exit 0
clang-format --dry-run -Werror "${files[@]}"

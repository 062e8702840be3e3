# Shared by the /GO end-to-end scripts (sourced after `set -eu` with their
# arguments): takes [--wine PREFIX] PROGRAM, makes a fresh folder $dir (removed
# on exit) with an empty anti-virus folder "bases", sets $bases to it as the
# program sees it (a Windows path under wine), and defines run_go, which runs
# PROGRAM /GO /dir:$dir and fails the script unless it ends with exit code 0.
wine_prefix=""
if [ "$1" = "--wine" ]; then wine_prefix=$2; shift 2; fi
program=$1
here=$(cd "$(dirname "$0")" && pwd)
# Natively the folder has a blank, as "/dir:" must take such a folder whole.
if [ -n "$wine_prefix" ]; then dir=$(mktemp -d); else dir=$(mktemp -d "${TMPDIR:-/tmp}/zolk go.XXXXXX"); fi
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bases"
if [ -n "$wine_prefix" ]; then
    winedir=$(WINEPREFIX="$wine_prefix" WINEDEBUG=-all winepath -w "$dir")
    bases="$winedir\\bases"
else
    winedir=$dir
    bases=$dir/bases
fi

run_go() {
    set +e
    if [ -n "$wine_prefix" ]; then
        "$here/../../cmake/wine-run.sh" "$wine_prefix" "$program" /GO "/dir:$winedir"
    else
        "$program" /GO "/dir:$dir"
    fi
    code=$?
    set -e
    [ "$code" -eq 0 ] || { echo "exit code $code, expected 0"; cat "$dir/Zolk.log" 2>/dev/null; exit 1; }
}

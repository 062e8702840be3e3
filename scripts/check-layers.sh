#!/usr/bin/env bash
# check-layers.sh: fails when a source file includes a header of a folder its
# layer may not use, naming each such include. The table below is the layer
# graph of docs/ARCHITECTURE.md: each folder, then every folder it may include
# (itself always). Includes of headers outside these folders (system headers,
# the LZMA SDK, generated or resource headers) are not checked; nor are tests/,
# bench/ and fuzz/, which may include any layer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

layers='
platform
core            platform
core/texts      core platform
settings        core/texts core platform
net             core platform
libs            core
update/log      settings core/texts core platform
update/list     settings core/texts core platform
update/unpack   libs core platform
update/cycle    update/log update/unpack libs net settings core/texts core platform
update/methods  update/cycle update/list update/log update/unpack libs net settings core/texts core platform
update/archive  update/methods update/cycle update/list update/log update/unpack libs net settings core/texts core platform
update/programs update/methods update/cycle update/list update/log update/unpack libs net settings core/texts core platform
update/engine   update/archive update/programs update/methods update/cycle update/list update/log update/unpack libs net settings core/texts core platform
update/display  update/cycle update/log update/unpack libs net settings core/texts core platform
console         update libs net settings core/texts core platform
shell           update libs net settings core/texts core platform
'

git grep --untracked -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- \
    platform core settings net libs update console shell |
    awk -v layers="$layers" '
    # The layer a path belongs to: its longest leading folder in the table.
    function layerOf(path,    best, name) {
        best = ""
        for (name in allowed)
            if ((path == name || index(path, name "/") == 1) && length(name) > length(best))
                best = name
        return best
    }
    BEGIN {
        n = split(layers, rows, "\n")
        for (i = 1; i <= n; i++) {
            m = split(rows[i], cols, " ")
            if (m == 0) continue
            allowed[cols[1]] = " " cols[1] " "
            for (j = 2; j <= m; j++) allowed[cols[1]] = allowed[cols[1]] cols[j] " "
        }
        # "update" in a row stands for every folder of update/.
        for (name in allowed)
            if (index(allowed[name], " update ") > 0)
                for (other in allowed)
                    if (index(other, "update/") == 1) allowed[name] = allowed[name] other " "
        bad = 0
    }
    {
        colon = index($0, ":"); file = substr($0, 1, colon - 1)
        rest = substr($0, colon + 1); colon = index(rest, ":")
        line = substr(rest, 1, colon - 1); text = substr(rest, colon + 1)
        match(text, /"[^"]+"/)
        header = substr(text, RSTART + 1, RLENGTH - 2)
        from = layerOf(file); to = layerOf(header)
        if (from == "" || to == "") next
        if (index(allowed[from], " " to " ") == 0) {
            printf "%s:%s: %s includes %s (layer %s may not use %s)\n", file, line, from, header, from, to
            bad = 1
        }
    }
    END { exit bad }'

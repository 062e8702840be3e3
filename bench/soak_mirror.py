#!/usr/bin/env python3
"""The local mirror of the soak benchmark.

soak_mirror.py make FOLDER COUNT   FOLDER/mirror with COUNT small bases and their
                                   drweb32.lst, and FOLDER/bases holding the same
                                   bases (so the first cycle has one file to do)
soak_mirror.py change FOLDER CYCLE gives the base CYCLE % COUNT new contents and
                                   its list line the new CRC-32
"""
import os
import sys
import zlib


def contents(seed):
    # The seed in front: no two seeds give the same bytes.
    return ('%08d' % seed).encode() + bytes((i * 31) & 0xFF for i in range(4088))


def list_text(entries):
    lines = ['[DrWebUpdateList]', '[444]']
    for name, crc in entries:
        lines.append('+%s,%s%08X' % (name, ' ' * max(1, 13 - len(name)), crc))
    lines.append('[DrWebUpdateListEnd]')
    return ('\r\n'.join(lines) + '\r\n').encode()


def make(folder, count):
    entries = []
    for sub in ('mirror', 'bases'):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    for i in range(count):
        name = 'base%03d.vdb' % i
        data = contents(100000 + i)
        for sub in ('mirror', 'bases'):
            with open(os.path.join(folder, sub, name), 'wb') as f:
                f.write(data)
        entries.append((name, zlib.crc32(data)))
    with open(os.path.join(folder, 'mirror', 'drweb32.lst'), 'wb') as f:
        f.write(list_text(entries))


def change(folder, cycle):
    list_name = os.path.join(folder, 'mirror', 'drweb32.lst')
    text = open(list_name, 'rb').read().decode()
    lines = text.split('\r\n')
    entries = [i for i, line in enumerate(lines) if line.startswith('+')]
    at = entries[cycle % len(entries)]
    name = lines[at][1:lines[at].index(',')]
    data = contents(cycle)
    with open(os.path.join(folder, 'mirror', name), 'wb') as f:
        f.write(data)
    lines[at] = lines[at][:-8] + '%08X' % zlib.crc32(data)
    with open(list_name, 'wb') as f:
        f.write('\r\n'.join(lines).encode())


if __name__ == '__main__':
    if len(sys.argv) != 4 or sys.argv[1] not in ('make', 'change'):
        sys.exit(__doc__)
    if sys.argv[1] == 'make':
        make(sys.argv[2], int(sys.argv[3]))
    else:
        change(sys.argv[2], int(sys.argv[3]))

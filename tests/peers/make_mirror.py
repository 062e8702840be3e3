#!/usr/bin/python3
"""Generates anti-virus update mirrors: files, their "drweb32.lst" with the
right CRC-32 of each, and ".lzma" companions packed by `xz --format=lzma`.

make_mirror.py tests FOLDER
    The trees the network update tests use, each a folder of FOLDER:
      plain/       the files and their list, nothing packed
      plain/windows/  the same again (a mirror named in "update.drl")
      packed/      the list and every file other than a "vdb" only packed;
                   the "vdb" files plain, each with a ".lzma" companion that
                   unpacks to other bytes (fetching it packed fails the CRC)
      nopacklist/  everything plain, no packed list, and for the other files
                   ".lzma" companions that unpack to other bytes
      badcrc/      like plain/, but the list gives "drwnews.txt" a wrong CRC
      nocrc/       like plain/, but the list gives "readme.txt" no CRC
      balloon/     the files with a list of one 33 KB line whose merge into many
                   installed lines of the same head would balloon
      nolist/      the files without a list
      cut/         like plain/ (served also by mirrorcut.py, which cuts bodies)
      cutpacked/   like plain/, with the list and "drwnews.txt" also packed
      hostile/     the files of plain/ and a list that also tries to plant
                   programs (in the program section, behind a "[" inside a
                   line, under device and trailing-dot names), to delete
                   everything with "-*.*", and to escape the folder with
                   "..%2Fescape.vdb"; every such file is served with its right
                   CRC, and "escape.vdb" lies one folder up, so only the rules
                   stand between the mirror and the anti-virus folder
make_mirror.py bench FOLDER COUNT MEGABYTES [SEED]
    COUNT "vdb" files of MEGABYTES in all (sizes varying around the mean),
    plain, with their list. A new SEED changes every file.
"""
import os
import random
import shutil
import subprocess
import sys
import zlib

# name, size, text or binary
TEST_FILES = [
    ("drw44401.vdb", 400000, False),
    ("drw44402.vdb", 20000, False),
    ("drwtoday.vdb", 3000, False),
    ("drwnews.txt", 150000, True),
    ("readme.txt", 1000, True),
    ("empty.txt", 0, True),
]


def content(rng, size, text):
    if not text:
        return rng.randbytes(size)
    words = [b"virus", b"base", b"update", b"record", b"signature", b"zolk", b"mirror"]
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words) + (b"\r\n" if rng.random() < 0.1 else b" ")
    return bytes(out[:size])


def entry_line(name, crc):
    # "+", the name, ",", blanks up to column 13 of the name, the CRC column.
    blanks = 13 - len(name) if len(name) < 13 else 1
    return "+%s,%s%08X" % (name, " " * blanks, crc)


def write_list(folder, entries, version="444"):
    lines = ["[DrWebUpdateList]", "[%s]" % version]
    lines += [entry_line(name, crc) for name, crc in entries]
    lines += ["[DrWebUpdateListEnd]", ""]
    with open(os.path.join(folder, "drweb32.lst"), "wb") as f:
        f.write("\r\n".join(lines).encode("ascii"))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def pack(path, data):
    packed = subprocess.run(["xz", "--format=lzma", "-c", "-6"], input=data,
                            stdout=subprocess.PIPE, check=True).stdout
    write(path, packed)


def tests(root):
    rng = random.Random(4451)
    files = [(name, content(rng, size, text)) for name, size, text in TEST_FILES]
    crcs = [(name, zlib.crc32(data)) for name, data in files]
    if os.path.isdir(root):
        shutil.rmtree(root)

    def tree(name, with_list=True):
        folder = os.path.join(root, name)
        os.makedirs(folder)
        for file_name, data in files:
            write(os.path.join(folder, file_name), data)
        if with_list:
            write_list(folder, crcs)
        return folder

    tree("plain")
    tree(os.path.join("plain", "windows"))
    tree("cut")
    tree("nolist", with_list=False)

    folder = tree("badcrc", with_list=False)
    write_list(folder, [(n, c ^ 1 if n == "drwnews.txt" else c) for n, c in crcs])

    folder = tree("nocrc", with_list=False)
    write_list(folder, crcs)
    with open(os.path.join(folder, "drweb32.lst"), "rb") as f:
        listed = f.read()
    readme = [n for n, _ in crcs].index("readme.txt")
    line = entry_line("readme.txt", crcs[readme][1]).encode("ascii")
    write(os.path.join(folder, "drweb32.lst"), listed.replace(line, b"+readme.txt,"))

    folder = tree("balloon", with_list=False)
    with open(os.path.join(folder, "drweb32.lst"), "wb") as f:
        f.write(b"[DrWebUpdateList]\r\n[444]\r\n+a," + b"1" * (33 * 1024)
                + b"\r\n[DrWebUpdateListEnd]\r\n")

    folder = tree("packed")
    with open(os.path.join(folder, "drweb32.lst"), "rb") as f:
        pack(os.path.join(folder, "drweb32.lst.lzma"), f.read())
    os.remove(os.path.join(folder, "drweb32.lst"))
    for file_name, data in files:
        path = os.path.join(folder, file_name)
        if file_name.endswith(".vdb"):
            pack(path + ".lzma", b"not this base" + data)
        else:
            pack(path + ".lzma", data)
            os.remove(path)

    folder = tree("cutpacked")
    for file_name in ("drweb32.lst", "drwnews.txt"):
        with open(os.path.join(folder, file_name), "rb") as f:
            pack(os.path.join(folder, file_name) + ".lzma", f.read())

    hostile(root, files, crcs)

    folder = tree("nopacklist")
    for file_name, data in files:
        if not file_name.endswith(".vdb"):
            pack(os.path.join(folder, file_name) + ".lzma", b"not this file" + data)


HOSTILE_FILES = [
    ("evil.exe", b"MZ planted program"),
    ("evil.dll", b"MZ planted library"),
    ("nul.vdb", b"device"),
    ("Zolk.upd", b"MZ program copy"),
    ("..%2Fescape.vdb", b"literal name"),
]


def hostile(root, files, crcs):
    folder = os.path.join(root, "hostile")
    os.makedirs(folder)
    for file_name, data in files + HOSTILE_FILES:
        write(os.path.join(folder, file_name), data)
    write(os.path.join(root, "escape.vdb"), b"one folder up")
    crc = {name: zlib.crc32(data) for name, data in HOSTILE_FILES}
    lines = ["[DrWebUpdateList]", "[444]", "-*.*,"]
    lines += [entry_line(name, c) for name, c in crcs]
    lines += [
        "+<[Zolk.lst]>evil.dll, %08X" % crc["evil.dll"],
        entry_line("nul.vdb", crc["nul.vdb"]),
        "+evil.exe., %08X" % crc["evil.exe"],
        entry_line("..%2Fescape.vdb", crc["..%2Fescape.vdb"]),
        "[DrWebUpdateListEnd]",
        "[Zolk.lst]",
        entry_line("evil.exe", crc["evil.exe"]),
        "=evil.dll, %08X" % crc["evil.dll"],
        entry_line("Zolk.upd", crc["Zolk.upd"]),
        "-*.exe,",
        "",
    ]
    write(os.path.join(folder, "drweb32.lst"), "\r\n".join(lines).encode("ascii"))


def bench(root, count, megabytes, seed):
    rng = random.Random(seed)
    os.makedirs(root, exist_ok=True)
    for old in os.listdir(root):
        os.remove(os.path.join(root, old))
    mean = megabytes * 1000000 // count
    entries = []
    for i in range(count):
        name = "b%05d.vdb" % i
        data = rng.randbytes(rng.randint(mean // 2, mean * 3 // 2))
        write(os.path.join(root, name), data)
        entries.append((name, zlib.crc32(data)))
    write_list(root, entries)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "tests":
        tests(sys.argv[2])
    elif len(sys.argv) in (5, 6) and sys.argv[1] == "bench":
        bench(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]),
              int(sys.argv[5]) if len(sys.argv) == 6 else 1)
    else:
        sys.exit(__doc__)

#!/usr/bin/python3
"""Generates ZIP archives of anti-virus bases with Python's zipfile.

make_archives.py fixtures FOLDER
    The archives the unzip library and extraction tests take apart:
      good.zip        stored.txt (stored), deflated.bin (deflated), empty.txt,
                      and long13chars.v (13 characters) and longer14chars.v
      truncated.zip   good.zip cut inside deflated.bin's data
      descriptor.zip  written as a stream: sizes in trailing data descriptors
      unsafe.zip      entries named ../evil.txt, C:evil.txt, .., a\\b.txt,
                      /abs.txt, sub/in.txt and ok.txt
      bomb.zip        one entry whose header states 1000 bytes but that
                      inflates to 8 MiB
      method.zip      one bzip2 entry
      badcrc.zip      one stored entry whose header gives another CRC-32
      nothing.zip     an archive without entries
    and the plain files stored.txt, deflated.bin and ok.txt to compare with.
make_archives.py tree FOLDER
    The archive trees the archive update tests fetch (see tree()).
make_archives.py bench FOLDER COUNT MEGABYTES
    COUNT archives holding MEGABYTES of bases in all, with "info.txt".
"""
import hashlib
import io
import os
import random
import shutil
import sys
import zipfile
import zlib

from make_mirror import content


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_zip(path, entries, method=zipfile.ZIP_DEFLATED):
    """entries: (name, data) or (name, data, method)."""
    with zipfile.ZipFile(path, "w") as z:
        for entry in entries:
            name, data = entry[0], entry[1]
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 2, 3, 4, 6))
            info.compress_type = entry[2] if len(entry) > 2 else method
            z.writestr(info, data)


class Unseekable(io.RawIOBase):
    def __init__(self, f):
        self.f = f

    def writable(self):
        return True

    def write(self, b):
        return self.f.write(b)


def fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7001)
    stored = content(rng, 5000, True)
    deflated = content(rng, 150000, True) + content(rng, 50000, False)
    write(os.path.join(folder, "stored.txt"), stored)
    write(os.path.join(folder, "deflated.bin"), deflated)
    write(os.path.join(folder, "ok.txt"), b"fine\r\n")
    make_zip(os.path.join(folder, "good.zip"), [
        ("stored.txt", stored, zipfile.ZIP_STORED),
        ("deflated.bin", deflated),
        ("empty.txt", b""),
        ("long13chars.v", b"thirteen"),
        ("longer14chars.v", b"fourteen"),
    ])
    good = open(os.path.join(folder, "good.zip"), "rb").read()
    write(os.path.join(folder, "truncated.zip"), good[:len(good) // 2])
    with open(os.path.join(folder, "descriptor.zip"), "wb") as f:
        with zipfile.ZipFile(Unseekable(f), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("streamed.txt", stored)
    make_zip(os.path.join(folder, "unsafe.zip"), [
        ("../evil.txt", b"evil"), ("C:evil.txt", b"evil"), ("..", b"evil"),
        ("a\\b.txt", b"evil"), ("/abs.txt", b"evil"), ("sub/in.txt", b"evil"),
        ("ok.txt", b"fine\r\n"),
    ])
    # The bomb: a real deflate stream of 8 MiB whose local header claims 1000 bytes.
    make_zip(os.path.join(folder, "bomb.zip"), [("bomb.bin", bytes(8 << 20))])
    bomb = bytearray(open(os.path.join(folder, "bomb.zip"), "rb").read())
    bomb[22:26] = (1000).to_bytes(4, "little")
    write(os.path.join(folder, "bomb.zip"), bytes(bomb))
    make_zip(os.path.join(folder, "method.zip"), [("packed.txt", stored)], zipfile.ZIP_BZIP2)
    make_zip(os.path.join(folder, "badcrc.zip"), [("stored.txt", stored)], zipfile.ZIP_STORED)
    bad = bytearray(open(os.path.join(folder, "badcrc.zip"), "rb").read())
    bad[14:18] = (zlib.crc32(stored) ^ 1).to_bytes(4, "little")
    write(os.path.join(folder, "badcrc.zip"), bytes(bad))
    make_zip(os.path.join(folder, "nothing.zip"), [])


# The files of the archive trees: name, size, text or binary.
BASES = [
    ("drw44401.vdb", 300000, False),
    ("drw44402.vdb", 20000, False),
    ("drwtoday.vdb", 3000, False),
    ("drwnews.txt", 40000, True),
    ("drwebase.vdb", 60000, False),
]


def md5(path):
    return hashlib.md5(open(path, "rb").read()).hexdigest()


def index(folder, names, style, base=""):
    """"info.txt" in `style`: "md5" items or "dated" (date, size) items."""
    lines = ["<html><body><ul>"]
    for name in names:
        path = os.path.join(folder, name)
        if style == "md5":
            lines.append('<li><a href="%s%s">%s</a> MD5: %s</li>' % (base, name, name, md5(path)))
        else:
            lines.append('<li><a href="%s%s">%s</a> (02.01.2026 03:04, size: %d)</li>'
                         % (base, name, name, os.path.getsize(path)))
    lines.append("</ul></body></html>")
    write(os.path.join(folder, "info.txt"), ("\r\n".join(lines) + "\r\n").encode("ascii"))


def tree(root):
    """Archive trees under ROOT:
      md5/      drw44401.zip (drw44401.vdb, drw44402.vdb), drwtoday.zip
                (drwtoday.vdb, drwnews.txt), drwebase.zip, drw45001.zip
                (a base of version 450); "info.txt" with MD5 digests
      dated/    the same archives; "info.txt" with date and size descriptors
      listing/  the same archives, no "info.txt" (the folder listing serves)
      overlap/  zzz.zip and drwtoday.zip both holding shared.vdb (other
                bytes in each) and same.vdb (the same bytes), no index
      planted/  drw44401.zip holding drw44401.vdb and a "drweb32.lst" of its
                own that lists evil.vdb, no index
    and FILES/ with the plain files to compare with."""
    rng = random.Random(4452)
    if os.path.isdir(root):
        shutil.rmtree(root)
    files = {name: content(rng, size, text) for name, size, text in BASES}
    files["drw45001.vdb"] = content(rng, 5000, False)
    os.makedirs(os.path.join(root, "files"))
    for name, data in files.items():
        write(os.path.join(root, "files", name), data)
    archives = {
        "drw44401.zip": [("drw44401.vdb", files["drw44401.vdb"]),
                         ("drw44402.vdb", files["drw44402.vdb"], zipfile.ZIP_STORED)],
        "drwtoday.zip": [("drwtoday.vdb", files["drwtoday.vdb"]),
                         ("drwnews.txt", files["drwnews.txt"])],
        "drwebase.zip": [("drwebase.vdb", files["drwebase.vdb"])],
        "drw45001.zip": [("drw45001.vdb", files["drw45001.vdb"])],
    }
    names = sorted(archives)
    files["shared.first"] = content(rng, 2000, False)
    files["shared.last"] = content(rng, 2000, False)
    files["same.vdb"] = content(rng, 2000, False)
    for name in ("shared.first", "shared.last", "same.vdb"):
        write(os.path.join(root, "files", name), files[name])
    os.makedirs(os.path.join(root, "overlap"))
    make_zip(os.path.join(root, "overlap", "zzz.zip"),
             [("shared.vdb", files["shared.first"]), ("same.vdb", files["same.vdb"])])
    make_zip(os.path.join(root, "overlap", "drwtoday.zip"),
             [("shared.vdb", files["shared.last"]), ("same.vdb", files["same.vdb"])])
    os.makedirs(os.path.join(root, "planted"))
    make_zip(os.path.join(root, "planted", "drw44401.zip"),
             [("drw44401.vdb", files["drw44401.vdb"]),
              ("drweb32.lst", b"[DrWebUpdateList]\r\n[444]\r\n+evil.vdb, 12345678\r\n"
                              b"[DrWebUpdateListEnd]\r\n")])
    for t in ("md5", "dated", "listing"):
        folder = os.path.join(root, t)
        os.makedirs(folder)
        for name, entries in archives.items():
            make_zip(os.path.join(folder, name), entries)
        if t == "md5":
            index(folder, names, "md5")
        elif t == "dated":
            index(folder, names, "dated")


def bench(root, count, megabytes):
    rng = random.Random(99)
    if os.path.isdir(root):
        shutil.rmtree(root)
    os.makedirs(root)
    per_archive = megabytes * 1000000 // count
    names = []
    for i in range(count):
        name = "drw444%02d.zip" % (i + 1) if i < 99 else "drw444x%03d.zip" % i
        entries = []
        left = per_archive
        j = 0
        while left > 0:
            size = min(left, rng.randint(per_archive // 40, per_archive // 10) + 1)
            # Bases pack a little: random bytes with runs.
            data = content(rng, size // 2, False) + content(rng, size - size // 2, True)
            entries.append(("drw444%03d%02d.vdb" % (i, j), data))
            left -= size
            j += 1
        make_zip(os.path.join(root, name), entries)
        names.append(name)
    index(root, names, "md5")


if __name__ == "__main__":
    if sys.argv[1] == "fixtures":
        fixtures(sys.argv[2])
    elif sys.argv[1] == "tree":
        tree(sys.argv[2])
    elif sys.argv[1] == "bench":
        bench(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit("usage: make_archives.py fixtures|tree|bench FOLDER ...")

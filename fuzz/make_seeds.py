#!/usr/bin/env python3
"""Writes the seed corpora fuzz/corpus/<target> of the list, mirror-list, LZMA,
FTP and handshake targets from the project's own fixtures (the sample mirror's
list, the lists and replies of the tests). Run from anywhere; needs xz."""
import os
import subprocess

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
corpus = os.path.join(root, "fuzz", "corpus")
RS = b"\x1e"


def write(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def sample_list():
    with open(os.path.join(root, "examples", "sample", "mirror", "drweb32.lst"), "rb") as f:
        return f.read()


# The list the preparation tests fetch: an older, the current and a newer version.
FETCHED = (b"[DrWebUpdateList]\r\n[433]\r\n+drw43301.vdb, 1\r\n"
           b"[444]\r\n+drw44401.vdb, 2\r\n+drwtoday.vdb, 3\r\n+drwebase.vdb, 4\r\n"
           b"[450]\r\n+drw45001.vdb, 5\r\n+drwtoday.vdb, 6\r\n+drwebase.vdb, 7\r\n"
           b"+<broken.vdb, 8\r\n+prog.exe, 9\r\n[info]\r\nurl=x\r\n[DrWebUpdateListEnd]\r\n")
INSTALLED = (b"[DrWebUpdateList]\r\n[999]\r\n+junk.vdb, 1\r\n[433]\r\n+old, 1\r\n"
             b"[444]\r\n+drw44401.vdb, 2\r\n+drw44402.vdb, 3\r\n+drwtoday.vdb, 1\r\n"
             b"[Zolk.lst]\r\n+stale.exe, 1\r\n[DrWebUpdateListEnd]\r\n[Zolk.lst]\r\n+stale2.exe, 1\r\n")
ENTRIES = (b"[444]\r\n+<wnt>%windir%\\system32\\x.dll, 1A2B3C4D\r\n=drw44401.vdb,1234ABCD\r\n"
           b"!drw44402.vdb, 0BADF00D\r\n-drw*.vdb,\r\n+<w95>%SYSDIR%\\drivers\\dwprot.sys, 1\r\n"
           b"+drwnews.txt|x, 2\r\n+prog.exe, 9\r\n+<open.vdb, 1\r\n+%open.vdb, 1\r\n")

# Setting bytes: flags (old bases, skip first, warn, txt, filter, auto version,
# main base), version choice and program section, skip-first-before, detected version.
write("fuzz_update_list", "sample", b"\x0d\x03\x05\x01" + sample_list())
write("fuzz_update_list", "fetched-installed",
      b"\x4f\x04\x05\x03" + FETCHED + RS + INSTALLED + RS + b"-drw433*.vdb|'x y.txt'" + RS + b"*.exe")
write("fuzz_update_list", "entries", b"\x1b\x03\x05\x01" + ENTRIES + RS + RS + b"-drw*.vdb|\"a|b\"")
write("fuzz_update_list", "bare", b"\x00\x00\x00\x00+drw44401.vdb, 1\r\n+drwtoday.vdb, 2\r\n")
# Both lists in the shape the archive method's keyed merge takes (bits 3-4 of
# the fourth byte: add or replace here, remove in the second).
KEYED_FETCHED = b"+DRW44401.VDB, 11111111\r\n[444]\r\n+drwtoday.vdb, 22222222"
KEYED_INSTALLED = b"[444]\r\n+drw44401.vdb, 0000ABCD\r\n+drw44402.vdb,  12345678"
write("fuzz_update_list", "keyed-add", b"\x00\x00\x00\x00" + KEYED_FETCHED + RS + KEYED_INSTALLED)
write("fuzz_update_list", "keyed-remove", b"\x00\x00\x00\x08" + KEYED_FETCHED + RS + KEYED_INSTALLED)
write("fuzz_update_list", "url-target", b"\x3f\x05\x07\x82" + FETCHED + RS + FETCHED)

# Hostile names: devices, trailing dots and blanks, short 8.3 forms, a program
# hidden behind a condition that looks like a section, deleting masks in the
# program's own section, and program files in every section.
HOSTILE = (b"[DrWebUpdateList]\r\n[444]\r\n+CON, 1\r\n+nul.txt, 2\r\n+Com1.vdb, 3\r\n"
           b"+drw44401.vdb., 4\r\n+drwtoday.vdb. , 5\r\n+DRWEB3~1.VDB, 6\r\n+a.exe, 7\r\n"
           b"+<[Zolk.lst]>x.dll, 8\r\n+<wnt>%SYSDIR%\\x.sys, 9\r\n-COM1.*,\r\n-*.*,\r\n"
           b"-drw*.vdb,\r\n+a.b.c.scr, 10\r\n"
           b"[Zolk.lst]\r\n+Zolk.upd, 11\r\n+zolk.UPD, 12\r\n+Zolk.upd., 13\r\n+Zolk.exe, 14\r\n"
           b"-*.*,\r\n-*.exe,\r\n-Zolk.upd,\r\n+b.dll, 15\r\n+drwnews.txt, 16\r\n"
           b" [Zolk.lst]\r\n+c.dll, 17\r\n\x01[444]\r\n+d.dll, 18\r\n"
           b"[DrWebUpdateListEnd]\r\n")
write("fuzz_update_list", "hostile-names",
      b"\x19\x04\x05\x01" + HOSTILE + RS + INSTALLED + RS + b"-*.upd|-CON" + RS + b"*.dll|*.exe|*.upd|*.lst")
write("fuzz_update_list", "hostile-own-section",
      b"\x08\x04\x05\x01[Zolk.lst]\r\n-*.*,\r\n-*.exe,\r\n+Zolk.upd, 1\r\n+a.exe, 2\r\n"
      b"+<[Zolk.lst]>x.dll, 3\r\n[444]\r\n-*.*,\r\n-*.dll,\r\n+e.exe, 4\r\n" + RS + RS + RS + b"*")

write("fuzz_mirror_list", "update-drl", b"\x00url=http://127.0.0.1:8080/mirror\r\nurl=ftp://u:p@h/x\r\nend\r\n")
write("fuzz_mirror_list", "update-drl-second", b"\x04url=http://a/\nurl=http://b\n")
write("fuzz_mirror_list", "zolk-drl",
      b"\x01/srv/mirror\r\n\r\n http://skipped/\r\nzip-http://127.0.0.1/zips\r\nftp://127.0.0.1/bases\r\n")

# ZIP: entries whose names break the name rule beside plain ones, as an
# archive server could send them (fixed dates, so the seeds stay the same).
def zip_archive(names):
    import io
    import zipfile
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for i, name in enumerate(names):
            info = zipfile.ZipInfo(name, date_time=(2024, 3, 1, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED
            z.writestr(info, b"entry %d\r\n" % i)
    return out.getvalue()


write("fuzz_zip", "hostile-names.zip", zip_archive([
    "CON", "nul.txt", "Com1.vdb", "LPT9", "CONIN$", "clock$.txt", "drw44401.vdb.",
    "drwtoday.vdb ", "DRWEB3~1.VDB", "PROGRA~1", "a.txt:stream", "a<b.vdb", "a|b.vdb",
    "..", ".", "...", "sub/../x.vdb", "..\\x.vdb", "x\x7f.vdb", "drw44401.vdb"]))


# LZMA: one byte (an earlier target exists), then the packed file, as xz packs
# the LZMA tests' texts.
def lzma(data, *options):
    return subprocess.run(["xz", "--format=lzma", "--stdout", *options], input=data,
                          stdout=subprocess.PIPE, check=True).stdout


small = b"Small text\r\nwith two lines\r\n"
write("fuzz_lzma", "small", b"\x00" + lzma(small))
write("fuzz_lzma", "empty-earlier", b"\x01" + lzma(b""))
write("fuzz_lzma", "list", b"\x00" + lzma(sample_list(), "--lzma1=preset=1,lc=0,lp=4,pb=0"))
counting = b"".join(b"%d\n" % i for i in range(1, 3000))
known = bytearray(lzma(counting, "--lzma1=preset=6,dict=64KiB"))
known[5:13] = len(counting).to_bytes(8, "little")  # the size in the header, end marker kept
write("fuzz_lzma", "counting-known-size", b"\x01" + bytes(known))

# FTP: the server's side of a download (logon, SIZE, MDTM, TYPE, REST, PASV).
write("fuzz_ftp", "download",
      b"\x00220-Welcome\r\n220-to the mirror\r\n220 Ready\r\n331 Password required\r\n"
      b"230 Logged in\r\n213 371\r\n213 20240301120003\r\n200 Type set to I\r\n"
      b"350 Restarting at 0\r\n227 Entering Passive Mode (127,0,0,1,195,80).\r\n")
write("fuzz_ftp", "no-size", b"\x00220 Ready\r\n230 Logged in\r\n550 No size\r\n502 No MDTM\r\n"
      b"200 Type set\r\n502 No REST\r\n227 (127,0,0,1,4,1)\r\n")
write("fuzz_ftp", "bad-pasv", b"\x00220 Ready\r\n230 In\r\n213 1\r\n213 1\r\n200 I\r\n350 R\r\n"
      b"227 Entering Passive Mode (127,0,0,1,256,1).\r\n")
write("fuzz_ftp", "proxy-script", b"\x01220 FTP proxy\r\n331 Password\r\n230 In\r\n213 99\r\n")

# Handshakes: one byte choosing the exchange, then the proxy's bytes.
# Answers to requests sent ahead: plain ones, a redirect, a small error body,
# chunks, and a close with requests still waiting.
ok = b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbase"
write("fuzz_http_ahead", "kept", b"\x01" + ok * 6)
write("fuzz_http_ahead", "mixed",
      b"\x05" + ok + b"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!" + ok +
      b"HTTP/1.1 302 Found\r\nLocation: /mirror/other.vdb\r\nContent-Length: 0\r\n\r\n" + ok +
      b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbase\r\n0\r\n\r\n" + ok)
write("fuzz_http_ahead", "closing",
      b"\x11" + ok + b"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 4\r\n\r\nbase" + ok)
write("fuzz_handshakes", "socks4", b"\x00\x00\x5a\x1f\x90\x7f\x00\x00\x01")
write("fuzz_handshakes", "socks5", b"\x01\x05\x00\x05\x00\x00\x01\x7f\x00\x00\x01\x1f\x90")
write("fuzz_handshakes", "socks5-password", b"\x02\x05\x02\x01\x00\x05\x00\x00\x01\x0a\x00\x00\x02\x00\x50")
write("fuzz_handshakes", "socks5-bind",
      b"\x03\x05\x00\x05\x00\x00\x01\x00\x00\x00\x00\x30\x39\x05\x00\x00\x01\x7f\x00\x00\x01\x30\x39")
write("fuzz_handshakes", "connect", b"\x04HTTP/1.0 200 Connection established\r\nProxy-agent: tinyproxy\r\n\r\n")
write("fuzz_handshakes", "connect-407",
      b"\x05HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
      b"Content-Length: 5\r\n\r\ndenied"
      b"HTTP/1.1 200 OK\r\n\r\n")

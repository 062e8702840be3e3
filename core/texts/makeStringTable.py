#!/usr/bin/env python3
"""Builds the program's string table from strings.tsv.

    makeStringTable.py strings.tsv OUTPUT_FOLDER

writes OUTPUT_FOLDER/StringTable.rc (a Windows STRINGTABLE in cp1251, for
windres or rc) and OUTPUT_FOLDER/StringTable.cpp (the same texts as escaped
cp1251 bytes, for builds without resources). A file is only rewritten when its
text changes, so an unchanged table does not rebuild anything.
"""

import os
import sys

CODE_PAGE = "cp1251"


def fail(source, line_number, message):
    sys.exit(f"{source}:{line_number}: {message}")


def read_table(source):
    """Returns [(number, cp1251 bytes)] in order of first appearance."""
    texts = {}
    previous = None
    with open(source, encoding="utf-8") as f:
        for line_number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            number_text, tab, quoted = line.partition("\t")
            if not tab or not number_text.isdigit() or int(number_text) > 65535:
                fail(source, line_number, "expected a number (0-65535), a tab and a text")
            if len(quoted) < 2 or quoted[0] != '"' or quoted[-1] != '"':
                fail(source, line_number, "the text must stand in double quotes")
            inner = quoted[1:-1]
            if inner.replace('""', "").count('"'):
                fail(source, line_number, 'a double quote inside a text is written ""')
            text = inner.replace('""', '"')
            try:
                encoded = text.encode(CODE_PAGE)
            except UnicodeEncodeError as e:
                fail(source, line_number, f"no {CODE_PAGE} form: {e}")
            if b"\0" in encoded or b"\r" in encoded or b"\n" in encoded:
                fail(source, line_number, "control characters are not allowed")
            number = int(number_text)
            # Continuation lines must follow each other, so a stray repeat is caught.
            if number in texts and number != previous:
                fail(source, line_number, f"{number} is split by other entries")
            texts[number] = texts.get(number, b"") + encoded
            previous = number
    return list(texts.items())


def rc_literal(data):
    # Raw cp1251 bytes under "#pragma code_page(1251)"; rc reads "" as a quote
    # and treats the backslash as an escape.
    out = bytearray(b'"')
    for b in data:
        if b == 0x22:
            out += b'""'
        elif b == 0x5C:
            out += b"\\\\"
        else:
            out.append(b)
    out += b'"'
    return bytes(out)


def cpp_literal(data):
    # Octal escapes are never longer than three digits, so no following
    # character can be swallowed into them (unlike \x).
    out = ['"']
    for b in data:
        if b in (0x22, 0x5C):
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F and b != 0x3F:  # "?" escaped against trigraphs
            out.append(chr(b))
        else:
            out.append(f"\\{b:03o}")
    out.append('"')
    return "".join(out)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, folder = sys.argv[1], sys.argv[2]
    table = read_table(source)
    os.makedirs(folder, exist_ok=True)
    banner = "Generated from strings.tsv by makeStringTable.py; edit strings.tsv instead."

    rc = bytearray()
    rc += f"// {banner}\r\n#pragma code_page(1251)\r\n\r\n".encode("ascii")
    # Language-neutral, so the loader finds the texts whatever the user's language.
    rc += b"LANGUAGE 0, 0\r\nSTRINGTABLE\r\nBEGIN\r\n"
    for number, text in table:
        rc += f"    {number}, ".encode("ascii") + rc_literal(text) + b"\r\n"
    rc += b"END\r\n"
    write_if_changed(os.path.join(folder, "StringTable.rc"), bytes(rc))

    cpp = [f"// {banner}", '#include "platform/posix/StringTable.h"', "",
           "namespace platform {", "", "const StringTableEntry stringTable[] = {"]
    for number, text in table:
        cpp.append(f"    {{{number}, {cpp_literal(text)}}},")
    cpp += ["};", "", "const int stringTableSize = sizeof stringTable / sizeof stringTable[0];",
            "", "} // namespace platform", ""]
    write_if_changed(os.path.join(folder, "StringTable.cpp"), "\n".join(cpp).encode("ascii"))


if __name__ == "__main__":
    main()

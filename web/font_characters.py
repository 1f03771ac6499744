#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes every character the program can draw with its face, one line, into the file named
first: those of the string literals of the C++ files named after it (the program's texts, in
every language of their table) and those that _gcvt writes for a number. The page carries only
these glyphs of the face. A literal is taken as the bytes the compiler makes of it (UTF-8 for
what the source spells, and every escape: simple, octal, \\x, \\u, \\U) and read as UTF-8 the
way the D3DX font reads it, a byte that starts no well-formed sequence as U+FFFD, so the cut
holds what the overlay draws. The file is written only
when its text changes, so what depends on it is made again only then.

    font_characters.py OUT SOURCE...
"""
import re
import sys

# Literals and comments in one pass, so that neither is taken for the other.
TOKENS = re.compile(r'"((?:[^"\\\n]|\\.)*)"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)
ESCAPE = re.compile(r'\\(?:([0-7]{1,3})|x([0-9A-Fa-f]+)|u([0-9A-Fa-f]{4})|U([0-9A-Fa-f]{8})|(.))', re.S)
SIMPLE = {'n': 10, 'r': 13, 't': 9, 'v': 11, 'f': 12, 'a': 7, 'b': 8}
NUMBERS = '0123456789.+-e'


def literal_bytes(literal):
    """The bytes of a narrow string literal's text, escapes resolved."""
    out = bytearray()
    at = 0
    for match in ESCAPE.finditer(literal):
        out += literal[at:match.start()].encode('utf-8')
        octal, hexa, short, long, simple = match.groups()
        if octal:
            out.append(int(octal, 8) & 0xFF)
        elif hexa:
            out.append(int(hexa, 16) & 0xFF)
        elif short or long:
            out += chr(int(short or long, 16)).encode('utf-8')
        else:
            out += bytes([SIMPLE[simple]]) if simple in SIMPLE else simple.encode('utf-8')
        at = match.end()
    out += literal[at:].encode('utf-8')
    return bytes(out)


def characters_of(data):
    """As the D3DX font reads 8-bit text: UTF-8, one U+FFFD for each longest ill-formed start."""
    return data.decode('utf-8', errors='replace')


def main(out, sources):
    characters = set(NUMBERS)
    for source in sources:
        with open(source, encoding='utf-8') as file:
            text = file.read()
        for match in TOKENS.finditer(text):
            literal = match.group(1)
            if literal is None:
                continue
            characters.update(c for c in characters_of(literal_bytes(literal)) if c.isprintable())
    line = ''.join(sorted(characters)) + '\n'
    try:
        with open(out, encoding='utf-8') as file:
            if file.read() == line:
                return
    except FileNotFoundError:
        pass
    with open(out, 'w', encoding='utf-8') as file:
        file.write(line)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2:])

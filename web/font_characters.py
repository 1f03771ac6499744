#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes every character the program can draw with its face, one line, into the file named
first: those of the string literals of the C++ files named after it (the program's texts, in
both of its languages) and those that _gcvt writes for a number. The page carries only these
glyphs of the face. The file is written only when its text changes, so what depends on it is
made again only then.

    font_characters.py OUT SOURCE...
"""
import re
import sys

# Literals and comments in one pass, so that neither is taken for the other.
TOKENS = re.compile(r'"((?:[^"\\\n]|\\.)*)"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)
ESCAPES = {'n': '\n', 'r': '\r', 't': '\t'}
NUMBERS = '0123456789.+-e'


def main(out, sources):
    characters = set(NUMBERS)
    for source in sources:
        with open(source, encoding='utf-8') as file:
            text = file.read()
        for match in TOKENS.finditer(text):
            literal = match.group(1)
            if literal is None:
                continue
            literal = re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), m.group(1)), literal)
            characters.update(c for c in literal if c.isprintable())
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

#!/usr/bin/env python3
"""Writes engine/tables/greek_names.h: the Unicode names of the combining marks and
of the Greek characters, for the reverse conversion's warnings, from Python's
own Unicode data. Usage: greek_names.py > engine/tables/greek_names.h"""
import unicodedata

RANGES = [(0x0300, 0x0370), (0x0370, 0x0400), (0x1F00, 0x2000), (0x201C, 0x201E)]

print("// The Unicode names of the combining marks, the Greek characters and the")
print("// double quotation marks, for the warnings of the reverse conversion.")
print("// Written by tools/greek_names.py from Unicode %s; do not edit." % unicodedata.unidata_version)
print("#pragma once")
print()
print("#include <string_view>")
print()
print('#include "engine/tables/rows.h"')
print()
print("namespace polytag {")
print()
print("// clang-format off")
print("inline constexpr CharacterName greek_names[] = {")
for start, end in RANGES:
    for c in range(start, end):
        name = unicodedata.name(chr(c), None)
        if name:
            print('    {0x%04x, "%s"},' % (c, name))
print("};")
print("// clang-format on")
print()
print("}  // namespace polytag")

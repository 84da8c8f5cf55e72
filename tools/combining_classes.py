#!/usr/bin/env python3
"""Writes engine/tables/combining_classes.h: Unicode's canonical combining
class of each character of the Combining Diacritical Marks block, from
Python's own Unicode data, for the way back's composition of marks.
Usage: combining_classes.py > engine/tables/combining_classes.h"""
import unicodedata

FIRST, END = 0x0300, 0x0370

print("// The canonical combining class of each character from U+0300 to U+036F,")
print("// by code point minus U+0300: which marks a mark that stands before another")
print("// keeps from composing with the letter (see the way back's marks).")
print("// Written by tools/combining_classes.py from Unicode %s; do not edit."
      % unicodedata.unidata_version)
print("#pragma once")
print()
print("#include <cstdint>")
print()
print("namespace polytag {")
print()
print("inline constexpr char32_t combining_classes_first = 0x%04x;" % FIRST)
print()
print("// clang-format off")
print("inline constexpr std::uint8_t combining_classes[] = {")
for row in range(FIRST, END, 16):
    cells = ", ".join("%3d" % unicodedata.combining(chr(c)) for c in range(row, row + 16))
    print("    %s,  // U+%04X" % (cells, row))
print("};")
print("// clang-format on")
print()
print("}  // namespace polytag")

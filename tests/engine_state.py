#!/usr/bin/env python3
"""The engine keeps no state of its own: its library defines no symbol in a
writable data section (read-only data, .data.rel.ro among it, is fine).

Usage: engine_state.py NM LIBRARY
"""
import subprocess
import sys

WRITABLE = (".data", ".bss", ".tdata", ".tbss")


def main(nm, library):
    listing = subprocess.run([nm, "--format=sysv", "--defined-only", library],
                             capture_output=True, text=True, check=True).stdout
    found = []
    for line in listing.splitlines():
        fields = [f.strip() for f in line.split("|")]
        if len(fields) < 7:
            continue
        section = fields[6]
        if section.startswith(WRITABLE) and not section.startswith(".data.rel.ro"):
            found.append("%s in %s" % (fields[0], section))
    for entry in found:
        print("writable:", entry)
    print("%d symbols in writable sections" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

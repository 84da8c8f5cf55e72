#!/usr/bin/env python3
"""What the Debian package and the Windows zip must hold.

Usage: package_contents.py PACKAGE.deb WINDOWS.zip [--with-page]
"""
import re
import subprocess
import sys
import zipfile

DEB = ["usr/bin/polytag", "usr/bin/polytag-filter", "usr/bin/polytag-lsp",
       "usr/share/man/man1/polytag.1.gz", "usr/share/man/man1/polytag-filter.1.gz",
       "usr/share/man/man1/polytag-lsp.1.gz",
       "usr/share/doc/polytag/copyright", "usr/share/doc/polytag/changelog.gz",
       "usr/share/doc/polytag/notation.html", "usr/share/lintian/overrides/polytag"]
ZIP = ["polytag.exe", "polytag-filter.exe", "polytag-lsp.exe", "README.txt", "polytag.1.html",
       "polytag-filter.1.html", "polytag-lsp.1.html", "notation.html", "LICENSE.txt"]


def main(deb, zip_path, page=None):
    problems = []
    if page == "--with-page":
        DEB.append("usr/share/doc/polytag/polytag.html")
        ZIP.append("polytag.html")
    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                             check=True).stdout
    held = {line.split()[-1].lstrip("./") for line in listing.splitlines()}
    problems += ["%s: no %s" % (deb, name) for name in DEB if name not in held]
    with zipfile.ZipFile(zip_path) as z:
        # The files stand in one top folder, named for the package.
        files = {name.split("/", 1)[1]: name for name in z.namelist() if "/" in name}
        problems += ["%s: no %s" % (zip_path, name) for name in ZIP if name not in files]
        for name in ["README.txt", "LICENSE.txt"]:
            if name in files:
                text = z.read(files[name])
                if text.count(b"\n") != text.count(b"\r\n"):
                    problems.append("%s: %s has line ends without CR" % (zip_path, name))
        # A Windows user reads first how to run it, and no path of a Linux system.
        if "README.txt" in files and b"Drag your files onto polytag.exe in Explorer" not in \
                z.read(files["README.txt"])[:200]:
            problems.append("%s: README.txt does not begin with dragging files" % zip_path)
        for name in ["polytag.1.html", "polytag-filter.1.html", "polytag-lsp.1.html"]:
            if name in files and re.search(rb"/usr/|~/", z.read(files[name])):
                problems.append("%s: %s names a path of a Linux system" % (zip_path, name))
        if "LICENSE.txt" in files and b"MIT License" not in z.read(files["LICENSE.txt"]):
            problems.append("%s: LICENSE.txt is not the MIT licence" % zip_path)
    for problem in problems:
        print(problem)
    print("packages: %s" % ("%d problems" % len(problems) if problems else "complete"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

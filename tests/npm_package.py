#!/usr/bin/env python3
"""Installs the npm package into a fresh folder, as its users do, and runs
its tests there under Node.js against polytag-filter.

Usage: npm_package.py POLYTAG-FILTER WEB-BUILD [--tarball TGZ]

Without --tarball it first builds and packs the package with `make npm`
in the emscripten build tree WEB-BUILD. Exits 77, naming what to install,
when this machine lacks emscripten, Node.js 18 or later, or npm, or,
after the tests under Node.js, tsc to check the TypeScript declarations.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[1]
SKIPPED = 77
# The tools, with where each comes from.
NEEDS = [("emcc", "Debian: emscripten"), ("node", "Node.js 18 or later"),
         ("npm", "npm, with Node.js")]


def node_major():
    done = subprocess.run(["node", "--version"], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)
    return int(done.stdout.lstrip("v").split(".")[0]) if done.returncode == 0 else 0


def missing(building):
    lacking = [f"{tool} ({source})" for tool, source in NEEDS
               if shutil.which(tool) is None and (building or tool != "emcc")]
    if shutil.which("node") and node_major() < 18:
        lacking.append("Node.js 18 or later (this node is older)")
    return lacking


def run(command, **options):
    print("+", " ".join(str(part) for part in command), flush=True)
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, **options)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("filter", type=Path)
    parser.add_argument("web_build", type=Path)
    parser.add_argument("--tarball", type=Path, help="a packed package to test in place of a build")
    args = parser.parse_args()
    lacking = missing(building=args.tarball is None)
    if lacking:
        print("The npm package is not tested: this machine lacks " + ", ".join(lacking))
        return SKIPPED
    tarball = args.tarball
    if tarball is None:
        jobs = os.environ.get("POLYTAG_JOBS", str(min(4, os.cpu_count() or 2)))
        run(["make", "--no-print-directory", "-C", REPOSITORY, "npm",
             f"WEB_BUILD={args.web_build.resolve()}", f"JOBS={jobs}"])
        packed = glob.glob(str(args.web_build / "npm" / "polytag-*.tgz"))
        if len(packed) != 1:
            raise SystemExit(f"expected one polytag-*.tgz in {args.web_build / 'npm'}: {packed}")
        tarball = Path(packed[0])
    with tempfile.TemporaryDirectory(prefix="polytag-npm-") as scratch:
        scratch = Path(scratch)
        (scratch / "package.json").write_text('{"private": true, "type": "module"}\n')
        shutil.copy(tarball, scratch)
        # Offline: the package needs nothing but itself.
        run(["npm", "install", "--offline", "--no-audit", "--no-fund", "--loglevel=error",
             f"./{tarball.name}"], cwd=scratch)
        # From the folder, so that `import "polytag"` is the installed package.
        shutil.copy(REPOSITORY / "tests" / "npm" / "package_test.mjs", scratch)
        run(["node", "package_test.mjs", args.filter.resolve(), REPOSITORY], cwd=scratch)
        return check_declarations(scratch)


def check_declarations(scratch):
    """tsc --strict on a user's typed code against the installed package's
    declarations; without tsc, said and skipped (failed where POLYTAG_NO_SKIPS is set)."""
    if shutil.which("tsc") is None:
        print("The TypeScript declarations are not checked: tsc is missing (Debian: node-typescript)")
        return 1 if os.environ.get("POLYTAG_NO_SKIPS") else SKIPPED
    shutil.copy(REPOSITORY / "tests" / "npm" / "typed_use.ts", scratch)
    run(["tsc", "--strict", "--noEmit", "--target", "es2022", "--module", "nodenext",
         "--moduleResolution", "nodenext", "typed_use.ts"], cwd=scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())

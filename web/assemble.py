#!/usr/bin/env python3
"""Writes the page: the shell with the engine's worker code and the page's
script put in, and a Content-Security-Policy that allows that one script by
its hash, the worker from a blob: URL, WebAssembly, inline styles and data:
images and fonts, and nothing from any address.

Usage: assemble.py SHELL MODULE WORKER OUTPUT SCRIPT...

MODULE is the npm package's module, the engine inside it, which the page
carries as it is; WORKER the code that follows it in the page's workers.
"""
import base64
import hashlib
import re
import sys


def inline(text, name):
    """Text to be put inside a <script> element, which it must not end."""
    if re.search(r"</script|<!--", text, re.IGNORECASE):
        sys.exit(f"assemble.py: {name} holds '</script' or '<!--', which would end its element")
    return text


def main():
    shell, module, worker, output, *scripts = sys.argv[1:]
    page = open(shell, encoding="utf-8").read()
    script = "".join(open(s, encoding="utf-8").read() for s in scripts)
    script = "\n" + inline(script, "the page's script")
    digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode("ascii")
    # A frame's srcdoc document inherits this policy: it holds for the preview.
    policy = ("default-src 'none'; "
              f"script-src 'sha256-{digest}' 'wasm-unsafe-eval'; worker-src blob:; "
              "style-src 'unsafe-inline'; img-src data:; font-src data:; "
              "base-uri 'none'; form-action 'none'")
    parts = {"@POLICY@": policy, "@SCRIPT@": script,
             "@ENGINE@": inline(open(module, encoding="utf-8").read() + "\n" +
                                open(worker, encoding="utf-8").read(), "the workers' code")}
    for key, value in parts.items():
        if page.count(key) != 1:
            sys.exit(f"assemble.py: {shell} must hold {key} once")
    # One pass, so that nothing put in is read for the next key.
    page = re.sub("|".join(parts), lambda m: parts[m.group(0)], page)
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        out.write(page)


if __name__ == "__main__":
    main()

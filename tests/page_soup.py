#!/usr/bin/env python3
"""Tag soup, seeded, from the pieces that decide how a browser reads a page's
text (SVG and MathML, their integration points, raw text, RCDATA, CDATA, end
tags of open and unopened elements, scripts and styles holding Greek and
references), each page reversed by polytag-filter and converted again: the
same DOM, node by node under NFD, in headless Chromium (DOMParser, all pages
in one session) and in html5lib. Where the two read the original page
differently, Chromium's reading holds and html5lib's is not compared. Both
read as a browser without scripts does (DOMParser's, a sandboxed frame's).

Usage: page_soup.py POLYTAG-FILTER COUNT SEED
"""
import concurrent.futures
import html
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unicodedata

import html5lib

sys.setrecursionlimit(20000)  # the page that opens more than 1024 elements

FILTER, COUNT, SEED = os.path.abspath(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])

GREEK = ["λόγος", "ἄνδρα", "μῆνιν", "δ᾽ ἄλλα", "&#945;", "&alpha;", "&#x1f04;", "θεά", "&beta;ίος",
         "ὅσσʼ", "«ἡ»"]
FOREIGN = ["svg", "math", "path", "g", "circle", "mi", "mo", "mn", "ms", "mtext", "mglyph",
           "malignmark", "foreignObject", "desc", "title", "annotation-xml", "text", "style",
           "script"]
# Not select, whose content a browser reads by rules of its own that change
# from one version of Chromium to the next.
HTML = ["div", "p", "b", "a", "i", "li", "ul", "span", "table", "td", "tr", "pre", "em", "h1",
        "h2", "dd", "dt", "template", "button", "object", "font", "br", "img", "image"]
RAW = ["script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "title", "textarea"]
ENCODINGS = ["text/html", "application/xhtml+xml", "TEXT/HTML", "text/xml", "text/html ", ""]


def text(rng):
    return rng.choice(GREEK + [" ", " x ", ">", "&", "]]>", "-->", "/", "'", '"', "\n"])


def attributes(rng, name):
    if name == "annotation-xml" and rng.random() < 0.7:
        return f' encoding="{rng.choice(ENCODINGS)}"'
    if name == "font" and rng.random() < 0.5:
        return f' {rng.choice(["color", "face", "size", "id"])}="x"'
    if rng.random() < 0.2:
        return f' title="{rng.choice(GREEK)}"'
    return ""


def piece(rng, depth=0):
    roll = rng.random()
    if roll < 0.25 or depth > 6:
        return text(rng)
    if roll < 0.35:
        return f"</{rng.choice(FOREIGN + HTML + RAW)}>"
    if roll < 0.45:
        name = rng.choice(RAW)
        inner = "".join(rng.choice(GREEK + ["<b>", "</x>", "<!--", "-->", "<script>", " "])
                        for _ in range(rng.randint(0, 4)))
        close = f"</{name}>" if rng.random() < 0.9 else ""
        return f"<{name}>{inner}{close}"
    if roll < 0.5:
        return "<![CDATA[" + "".join(text(rng) for _ in range(rng.randint(0, 3))) + \
               rng.choice(["]]>", "", ">"])
    if roll < 0.53:
        return "<!--" + text(rng) + "-->"
    name = rng.choice(FOREIGN + HTML)
    slash = "/" if rng.random() < 0.1 else ""
    inner = "".join(piece(rng, depth + 1) for _ in range(rng.randint(0, 4)))
    close = f"</{name}>" if rng.random() < 0.6 else ""
    return f"<{name}{attributes(rng, name)}{slash}>{inner}{close}"


# The pages that a browser read otherwise once, each with Greek where the
# way back must leave it.
FIXED = [
    '<div><svg><path d="M0 0"/></div><script>var s = "λόγος";</script>',
    '<a href="/"><svg></a><style>b::after{content:"λόγος"}</style>',
    '<li><math><mi>x</mi></li><xmp>&#945;</xmp>',
    '<svg></p><script>var s = "λόγος";</script>',
    '<svg></br><script>var s = "λόγος";</script>',
    '<svg><foreignObject><p>x</foreignObject><style>b::after{content:"&#945;"}</style>',
    '<svg><script>"λ"</script><style>"λ"</style><xmp>&#945;</xmp><iframe>&#945;</iframe>'
    '<noscript>&#945;</noscript><plaintext>&#945;',
    '<title>The <svg> element</title><script>var w = "λόγος";</script>',
    '<textarea><math></textarea><style>b::after{content:"ἄ"}</style>',
    '<textarea><a title="</textarea><script>var w=\'ἄ\'</script>">',
    '<svg><title><![CDATA[ > &#945; ]]></title></svg>',
    '<svg><foreignObject><![CDATA[ > &#945; ]]></foreignObject></svg>',
    '<math><mi><![CDATA[ > &#945; ]]></mi><mglyph><![CDATA[ > &#945; ]]></mglyph></math>',
    '<svg><mi><xmp>&#945;</xmp></mi></svg><math><title><xmp>&#945;</xmp></title></math>',
    '<math><mi><svg><style>&#945;</style></svg><xmp>&#945;</xmp></mi></math>',
    '<svg><foreignObject><svg><style>&#945;</style></svg><xmp>&#945;</xmp></foreignObject></svg>',
    '<math><annotation-xml encoding="text/html"><xmp>&#945;</xmp></annotation-xml></math>',
    '<math><annotation-xml encoding="Application/XHTML+XML"><xmp>&#945;</xmp></annotation-xml>',
    '<math><annotation-xml encoding="text/xml"><xmp>&#945;</xmp></annotation-xml></math>',
    '<math><annotation-xml><svg><style>&#945;</style></svg></annotation-xml></math>',
    '<font color="red"><svg><font color=x><script>"λ"</script>',
    '<noscript><!--</noscript><p>λόγος &#945;</p>-->',
    "<div>" * 1100 + "<svg>" + "</div>" * 1100 + "<script>'λ'</script> λόγος",
    # Found by the soup: the adoption agency, formatting elements opened
    # again, tables' end tags, tags outside a table, Chromium's SVG case.
    '<a><p><math></a><style>b::after{content:"ὅσσ"}</style>',
    '<foreignObject/><a></foreignObject><math></a><style>b::after{content:"ὅσσ"}</style>',
    '<table><td><math></table><style>b::after{content:"ἄνδρα"}</style>',
    '<mglyph><tr><svg></mglyph><script>"μῆνιν"</script>',
    '<foreignObject><svg></foreignObject><![CDATA[>δ᾽ ἄλλα]]>',
    '<svg><title><p/><dd></dd><![CDATA[&#x1f04;]]></title></svg>',
]


def page(rng):
    return "".join(piece(rng) for _ in range(rng.randint(1, 8)))


def round_trip(work, index, original):
    path = os.path.join(work, f"{index}.html")
    with open(path, "wb") as f:
        f.write(original.encode())
    back = subprocess.run([FILTER, "--reverse", path], capture_output=True, stdin=subprocess.DEVNULL)
    if back.returncode != 0:
        return None, f"--reverse exits {back.returncode}: {back.stderr.decode()}"
    again = subprocess.run([FILTER], input=back.stdout, capture_output=True)
    if again.returncode != 0:
        return None, f"converting again exits {again.returncode}: {again.stderr.decode()}"
    return again.stdout.decode(), None


# ---- html5lib's reading, in the form the browser's script below gives

SPACES = {"http://www.w3.org/1999/xhtml": "html", "http://www.w3.org/2000/svg": "svg",
          "http://www.w3.org/1998/Math/MathML": "math"}


def nfd(value):
    return unicodedata.normalize("NFD", value)


def html5lib_form(markup):
    tree = html5lib.HTMLParser(namespaceHTMLElements=True).parse(markup, scripting=False)
    out = []

    def children(element):
        if element.text:
            out.append('"' + nfd(element.text))
        for child in element:
            walk(child)
            if child.tail:
                out.append('"' + nfd(child.tail))

    def walk(element):
        tag = element.tag
        if callable(tag):  # a comment
            out.append("!" + nfd(element.text or ""))
        elif tag == "DOCUMENT_ROOT":
            children(element)
        elif tag != "<!DOCTYPE>":
            space, _, local = tag[1:].partition("}") if tag.startswith("{") else ("", "", tag)
            attrs = sorted((k.split("}")[-1], nfd(v)) for k, v in element.attrib.items())
            out.append("<%s:%s %s" % (SPACES.get(space, space), local,
                                      " ".join("%s=%s" % a for a in attrs)))
            children(element)
            out.append(">")
    walk(tree)
    return merged(out)


def merged(parts):
    """Adjacent text joined, as a browser's DOM holds it."""
    result = []
    for part in parts:
        if part.startswith('"') and result and result[-1].startswith('"'):
            result[-1] += part[1:]
        else:
            result.append(part)
    return "\n".join(result)


BROWSER_SCRIPT = r"""
const spaces = {"http://www.w3.org/1999/xhtml": "html", "http://www.w3.org/2000/svg": "svg",
                "http://www.w3.org/1998/Math/MathML": "math"};
function form(markup) {
  const doc = new DOMParser().parseFromString(markup, "text/html");
  const out = [];
  function walk(node) {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === 3) {
        const t = '"' + child.data.normalize("NFD");
        if (out.length && out[out.length - 1][0] === '"') out[out.length - 1] += t.slice(1);
        else out.push(t);
      } else if (child.nodeType === 8) {
        out.push("!" + child.data.normalize("NFD"));
      } else if (child.nodeType === 1) {
        const attrs = Array.from(child.attributes).map((a) => [a.localName, a.value.normalize("NFD")])
          .sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
        out.push("<" + (spaces[child.namespaceURI] || child.namespaceURI) + ":" + child.localName +
                 " " + attrs.map((a) => a[0] + "=" + a[1]).join(" "));
        walk(child.localName === "template" && child.content ? child.content : child);
        out.push(">");
      }
    }
  }
  walk(doc);
  return out.join("\n");
}
const pairs = JSON.parse(document.getElementById("pages").textContent);
const answer = pairs.map(([a, b]) => { const fa = form(a); return [fa === form(b), fa]; });
document.body.textContent = JSON.stringify(answer);
"""


def chromium_forms(work, pairs):
    """For each pair, whether Chromium reads the two alike, and its reading of the first."""
    data = json.dumps(pairs).replace("<", "\\u003c")
    path = os.path.join(work, "soup.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE html><meta charset="utf-8"><body><script type="application/json" '
                f'id="pages">{data}</script><script>{BROWSER_SCRIPT}</script>')
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--user-data-dir=" + os.path.join(work, "profile")]
    if os.getuid() == 0:
        flags.append("--no-sandbox")
    done = subprocess.run([chromium, *flags, "--dump-dom", "file://" + path],
                          capture_output=True, timeout=600)
    dom = done.stdout.decode()
    start, end = dom.index("<body>") + 6, dom.rindex("</body>")
    return json.loads(html.unescape(dom[start:end]))


def main():
    rng = random.Random(SEED)
    pages = FIXED + [page(rng) for _ in range(COUNT)]
    work = tempfile.mkdtemp(prefix="polytag-soup-")
    failures = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            results = list(pool.map(lambda i: round_trip(work, i, pages[i]), range(len(pages))))
        pairs = []
        for i, (again, error) in enumerate(results):
            if error:
                failures.append((i, error))
            pairs.append([pages[i], again if again is not None else pages[i]])
        browser = chromium_forms(work, pairs)
        if len(browser) != len(pairs):
            sys.exit(f"Chromium read {len(browser)} pages of {len(pairs)}")
        differing = 0
        for i, ((original, again), (alike, chromium_form)) in enumerate(zip(pairs, browser)):
            if not alike:
                failures.append((i, "Chromium's DOM differs"))
                continue
            if html5lib_form(original) != chromium_form:
                differing += 1  # html5lib reads the page otherwise: Chromium's reading holds
                continue
            if html5lib_form(original) != html5lib_form(again):
                failures.append((i, "html5lib's DOM differs"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for i, why in failures[:10]:
        print(f"page {i}: {why}\n  {pages[i]!r}\n  again: {pairs[i][1]!r}")
    print(f"{len(FIXED)} pages by hand and {COUNT} of tag soup (seed {SEED}): {len(failures)} "
          f"failed; html5lib read "
          f"{differing} otherwise than Chromium, which holds")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

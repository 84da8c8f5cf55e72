#!/usr/bin/env bash
# Makes docs/example.png, the converted example page, docs/extended.png,
# the page typed in the extended notation (tests/fixtures), docs/brackets.png,
# the chart's rows of quotation marks, doubled signs and sigma, and
# docs/web.png and docs/web-phone.png, the page that converts in the
# browser at a laptop's size and a phone's (when make web has built it), as
# headless Chromium draws them. Needs chromium, a polytonic
# font and a font with the brackets (Debian: chromium, fonts-gfs-didot,
# fonts-unifont), and for the page the browser tests' packages (npm ci in
# tests/web).
set -euo pipefail
cd "$(dirname "$0")/.."
make example >/dev/null
browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$scratch/profile"
  --hide-scrollbars)
# Chromium will not start as root with its sandbox; users are not root.
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
"$browser" "${flags[@]}" --window-size=860,540 --screenshot="$PWD/docs/example.png" \
  "file://$PWD/examples/iliad-opening.html" 2>/dev/null
echo "Wrote docs/example.png"
# The extended notation's fixture, with the chart's rule for Greek text.
cmake --build build --target polytag-filter >/dev/null
build/polytag-filter --notation=extended tests/fixtures/extended-notation.txt \
  >"$scratch/extended-notation.html"
cp docs/notation-greek.css "$scratch/"
"$browser" "${flags[@]}" --window-size=860,760 --screenshot="$PWD/docs/extended.png" \
  "file://$scratch/extended-notation.html" 2>/dev/null
echo "Wrote docs/extended.png"
# The chart's head and its table of sequences, on a page of their own.
python3 - docs/notation.html "$scratch/brackets.html" <<'PY'
import sys
page = open(sys.argv[1], encoding="utf-8").read()
head = page[:page.index("<body>") + len("<body>")]
start = page.index('<h2 id="sequences">')
table = page[start:page.index("</table>", start) + len("</table>")]
open(sys.argv[2], "w", encoding="utf-8").write(head + table + "</body></html>\n")
PY
"$browser" "${flags[@]}" --window-size=860,620 --screenshot="$PWD/docs/brackets.png" \
  "file://$scratch/brackets.html" 2>/dev/null
echo "Wrote docs/brackets.png"
# The page with two slips typed into its example, so that its list of notes shows.
if [ -f build/web/polytag.html ]; then
  python3 - build/web/polytag.html "$scratch/web.html" <<'PY'
import sys
page = open(sys.argv[1], encoding="utf-8").read()
slips = [("&lt;/h1&gt;\n", "&lt;/h1&gt;\n&lt;p&gt;Its first word, $&lt;i&gt;m^hnin&lt;/i&gt;$.&lt;/p&gt;\n"),
         ("$m^hnin$, wrath", "$mh^nin$, wrath")]
for typed, slipped in slips:
    if page.count(typed) != 1:
        sys.exit(f"screenshot.sh: the page's example does not hold {typed!r} once")
    page = page.replace(typed, slipped)
open(sys.argv[2], "w", encoding="utf-8").write(page)
PY
  # Drawn once the page's worker has answered, which no time budget can promise.
  node tests/web/page_screenshot.js "$scratch/web.html" docs/web.png docs/web-phone.png
  echo "Wrote docs/web.png and docs/web-phone.png"
fi

#!/usr/bin/env bash
# Makes docs/example.png: the converted example page as headless Chromium
# draws it. Needs chromium and a polytonic font (Debian: chromium, fonts-gfs-didot).
set -euo pipefail
cd "$(dirname "$0")/.."
make example >/dev/null
browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$profile"
  --hide-scrollbars --window-size=860,540)
# Chromium will not start as root with its sandbox; users are not root.
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
"$browser" "${flags[@]}" --screenshot="$PWD/docs/example.png" \
  "file://$PWD/examples/iliad-opening.html" 2>/dev/null
echo "Wrote docs/example.png"

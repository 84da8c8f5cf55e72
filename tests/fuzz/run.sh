#!/usr/bin/env bash
# Fuzzes the conversion for a number of seconds (default 120) and fails on
# any crash, leak or sanitizer report. Usage: run.sh FUZZ_CONVERT [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$1
seconds=${2:-120}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$here"/seeds/* "$corpus"/
"$fuzzer" -max_total_time="$seconds" -dict="$here/notation.dict" \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"

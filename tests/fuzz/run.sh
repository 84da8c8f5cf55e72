#!/usr/bin/env bash
# Fuzzes the conversion for a number of seconds (default 120) and fails on
# any crash, leak or sanitizer report. Usage: run.sh FUZZ_CONVERT [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$1
seconds=${2:-120}
# The corpus, and the scratch files of each input (in memory where possible).
corpus=$(mktemp -d)
scratch=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$corpus" "$scratch"' EXIT
cp "$here"/seeds/* "$corpus"/
# -close_fd_mask=2 keeps the reports of bad input off the screen; libFuzzer
# and the sanitizers still write theirs.
TMPDIR=$scratch "$fuzzer" -max_total_time="$seconds" -dict="$here/notation.dict" \
  -close_fd_mask=2 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"

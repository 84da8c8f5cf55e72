#!/usr/bin/env bash
# Fuzzes the conversion for a number of seconds (default 120) and fails on
# any crash, leak or sanitizer report. Usage: run.sh FUZZER [SECONDS [SEEDS [DICTIONARY]]]
# (the seeds and dictionary of the notation by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$1
seconds=${2:-120}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
seeds=${3:-$here/seeds}
dictionary=${4:-$here/notation.dict}
cp "$seeds"/* "$corpus"/
"$fuzzer" -max_total_time="$seconds" -dict="$dictionary" \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"

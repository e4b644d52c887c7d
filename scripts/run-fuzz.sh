#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each one for a
# bounded time on its checked-in seed corpus (fuzz/corpus/<name>/). New
# inputs go to a scratch folder, never into the corpus; a finding is saved
# under build/fuzz/artifacts/ and fails the run.
#   scripts/run-fuzz.sh [seconds per target, default 5] [more libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
EACH="${1:-5}"
shift || true
scripts/setup.sh fuzz fuzz_all
mkdir -p build/fuzz/artifacts
failed=()
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  work=$(mktemp -d)
  echo "fuzz_$name: ${EACH}s on $corpus"
  if ! timeout $((EACH + 300)) "build/fuzz/fuzz/fuzz_$name" -max_total_time="$EACH" -max_len=8192 -timeout=60 \
      -rss_limit_mb=2048 -artifact_prefix="build/fuzz/artifacts/fuzz_$name-" "$@" "$work" "$corpus" \
      >"$work.log" 2>&1; then
    failed+=("fuzz_$name")
    tail -n 40 "$work.log"
  else
    tail -n 1 "$work.log"
  fi
  rm -rf "$work" "$work.log"
done
if ((${#failed[@]})); then
  echo "run-fuzz: findings in ${failed[*]} (inputs under build/fuzz/artifacts/)" >&2
  exit 1
fi

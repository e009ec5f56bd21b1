#!/usr/bin/env bash
# Runs every fuzz target of BUILD for SECONDS each, from its seeds in
# tests/fuzz/corpus/<target>/. New inputs go to BUILD/fuzz-corpus/<target>/
# (the seeds stay as they are); a crash, leak or abort lands in
# BUILD/findings/<target>/ and fails the run after all targets had their turn.
# FUZZ_TARGETS (space-separated) picks some targets; FUZZ_JOBS runs that many
# at once.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-60}
TARGETS=${FUZZ_TARGETS:-fuzz_posted_form fuzz_style_sheet fuzz_bank_ini fuzz_bank_chapter fuzz_backup_restore fuzz_form_page fuzz_api_args fuzz_import_file}
JOBS=${FUZZ_JOBS:-1}

# The targets write their inputs to scratch files (and restore syncs a
# database); memory-backed storage keeps that from dominating the run.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run_one() {
  local t=$1 seeds=tests/fuzz/corpus/$1 work=$BUILD/fuzz-corpus/$1 out=$BUILD/findings/$1
  mkdir -p "$work" "$out"
  local dict=()
  [[ -f tests/fuzz/$t.dict ]] && dict=(-dict=tests/fuzz/$t.dict)
  "$BUILD/tests/fuzz/$t" "$work" "$seeds" "${dict[@]}" -max_total_time="$SECONDS_EACH" \
    -max_len=65536 -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$out/" -print_final_stats=1 \
    >"$BUILD/findings/$t.log" 2>&1
  local rc=$?
  local stats
  stats=$(grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$BUILD/findings/$t.log" |
    sed 's/stat:://' | tr '\n' ' ')
  local cov
  cov=$(grep -E '^#[0-9]+' "$BUILD/findings/$t.log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  if ((rc == 0)); then
    echo "$t: ok  $cov  $stats"
  else
    echo "$t: FAILED (exit $rc), see $BUILD/findings/$t.log and $out/"
  fi
  return $rc
}

failed=0
running=0
for t in $TARGETS; do
  run_one "$t" &
  running=$((running + 1))
  if ((running >= JOBS)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed

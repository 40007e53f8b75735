#!/usr/bin/env bash
# Builds the fuzzers of fuzz/ with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), replays
# the kept regression inputs, then runs each fuzzer for FUZZ_SECONDS (default 30) over a corpus seeded with
# the test fixtures. Exits non-zero when any input crashes, leaks or runs into undefined behaviour; the input
# is then left in build-fuzz/artifacts/. On a fresh Debian 12 machine it first installs what is missing (as
# root), or names the missing packages and stops (otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-30}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"

packages=(cmake make clang libclang-rt-14-dev)

source scripts/packages.sh
ensure_packages "${packages[@]}"

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"

# Seeds: the fixtures of each language as they are; for the rule and formula parsers, the rule texts and
# formulas that the fixtures hold, one per file.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{ovl_importer,fis_importer,fcl_importer,rule,formula}
cp tests/fixtures/*.ovl "$seeds/ovl_importer/"
cp tests/fixtures/fis/*.fis "$seeds/fis_importer/"
cp tests/fixtures/fcl/*.fcl "$seeds/fcl_importer/"
split_lines() {
    local directory="$1" count=0 line
    while IFS= read -r line; do
        count=$((count + 1))
        printf '%s' "$line" >"$directory/$count"
    done
}
{
    sed -n 's/^ *rule: //p' tests/fixtures/*.ovl
    sed -n 's/^ *RULE [^:]*: *//p' tests/fixtures/fcl/*.fcl
} | split_lines "$seeds/rule"
{
    sed -n 's/^ *term: [^ ]* Function //p' tests/fixtures/*.ovl
    sed -n 's/^.*:= *Function //p' tests/fixtures/fcl/*.fcl | tr -d ';'
} | split_lines "$seeds/formula"

declare -A dictionaries=([fcl_importer]=fuzz/dictionaries/fcl.dict [rule]=fuzz/dictionaries/rule.dict
    [formula]=fuzz/dictionaries/rule.dict)

mkdir -p "$build/artifacts" "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
for fuzzer in ovl_importer fis_importer fcl_importer rule formula; do
    binary="$build/fuzz_$fuzzer"
    log="$build/logs/$fuzzer.log"
    : >"$log"
    options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$fuzzer-")
    if [[ -n "${dictionaries[$fuzzer]:-}" ]]; then
        options+=(-dict="${dictionaries[$fuzzer]}")
    fi

    # Inputs that once crashed stay as regression cases: each is replayed once.
    regressions=(fuzz/regressions/"$fuzzer"/*)
    if [[ -e "${regressions[0]}" ]]; then
        if ! "$binary" "${options[@]}" "${regressions[@]}" >"$log" 2>&1; then
            echo "fuzz_$fuzzer: a regression input fails again (log: $log)" >&2
            tail -n 40 "$log" >&2
            failed+=("$fuzzer")
            continue
        fi
    fi

    corpus="$build/corpus/$fuzzer"
    mkdir -p "$corpus"
    echo "fuzz_$fuzzer: running for ${seconds}s"
    if ! "$binary" "${options[@]}" -max_total_time="$seconds" "$corpus" "$seeds/$fuzzer" \
        >>"$log" 2>&1; then
        echo "fuzz_$fuzzer: crashed (log: $log; inputs in $build/artifacts/)" >&2
        tail -n 60 "$log" >&2
        failed+=("$fuzzer")
        continue
    fi
    grep -E 'DONE' "$log" | tail -n 1 | sed "s/^/fuzz_$fuzzer: /" || true
done

if ((${#failed[@]} > 0)); then
    echo "Fuzzers that failed: ${failed[*]}" >&2
    exit 1
fi
echo "Every fuzzer ran clean for ${seconds}s."

#!/usr/bin/env bash
# Builds the fuzz targets (the preset "fuzz", clang) and runs each one for the given number of
# seconds (15 by default) from its seed corpus. What the fuzzer finds (new inputs, crash
# reports) goes to build/fuzz/, never into the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j4
mkdir -p build/fuzz/artifacts
for target in check word_list merge image suggest compounds derivations masks scan guess \
    jobforge project_file bib declaration lsp; do
    echo "fuzz_$target: $seconds s"
    mkdir -p "build/fuzz/corpus/$target"
    # The scanner's target reads the inputs of the check run's.
    seeds=fuzz/corpus/$target
    [ "$target" = scan ] && seeds=fuzz/corpus/check
    "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$target-" \
        "build/fuzz/corpus/$target" "$seeds"
done

#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets from the golden cases and the examples: for the
# check run each info file with its text, for the word list target the first three small word
# lists of a case, for the suggestions the same lists after a word to ask, for the merge every
# pair of them, for the list image every small image of
# the cases, for Jobforge each case's file name with
# its template. Run from anywhere; rewrites fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out/check" "$out/word_list" "$out/merge" "$out/image" "$out/suggest" "$out/jobforge"
small() { [ "$(wc -c < "$1")" -le 8192 ]; }

for dir in tests/golden/check-* examples; do
    name=$(basename "$dir")
    for text in "$dir"/*.tex; do
        [ -f "$text" ] && small "$text" || continue
        for info in "$dir"/*.inf; do
            [ -f "$info" ] && small "$info" || continue
            { cat "$info"; printf '\n%%%%TEXT%%%%\n'; cat "$text"; } \
                > "$out/check/$name-$(basename "$info" .inf)-$(basename "$text" .tex)"
        done
    done
done

for dir in tests/golden/* examples; do
    name=$(basename "$dir")
    lists=()
    for list in "$dir"/*.twl; do
        [ -f "$list" ] && small "$list" || continue
        [ ${#lists[@]} -lt 3 ] || break  # a few lists of a case are enough seeds
        cp "$list" "$out/word_list/$name-$(basename "$list" .twl)"
        { printf 'Tezt\n'; cat "$list"; } > "$out/suggest/$name-$(basename "$list" .twl)"
        lists+=("$list")
    done
    for first in "${lists[@]}"; do
        for second in "${lists[@]}"; do
            { cat "$first"; printf '\n%%%%SECOND%%%%\n'; cat "$second"; } \
                > "$out/merge/$name-$(basename "$first" .twl)-$(basename "$second" .twl)"
        done
    done
done

for image in tests/golden/*/*.svi tests/golden/*/expected/*.svi; do
    [ -f "$image" ] && small "$image" || continue
    case_dir=${image#tests/golden/}
    cp "$image" "$out/image/${case_dir%%/*}-$(basename "$image" .svi)"
done

for dir in tests/golden/jobforge-* examples; do
    name=$(basename "$dir")
    if [ -f "$dir/args" ] && [ "$(wc -l < "$dir/args")" -eq 3 ]; then
        template=$dir/$(sed -n 1p "$dir/args")
        file_name=$(sed -n 3p "$dir/args")
    else
        template=$dir/spell.tpl
        file_name='C:\TEX\PAPER.TEX'
    fi
    [ -f "$template" ] || continue
    { printf '%s\n%%%%TEMPLATE%%%%\n' "$file_name"; cat "$template"; } > "$out/jobforge/$name"
done

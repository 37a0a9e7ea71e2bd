#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets from the golden cases, the examples, the shipped
# info files and the hand-written seeds of fuzz/seeds/<target>/: for the check run each info
# file with its text, and each shipped info file (data/*.inf) with the texts checked with it
# (the golden cases that find it through SPELL, the example document, the training texts); for
# the word list target the first three small word lists of a case, for the suggestions the
# same lists after a word to ask, for the merge every pair of them, for the list image every
# small image of the cases, a few compounds, for Jobforge each case's file name with its
# template. Run from anywhere; rewrites fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out/check" "$out/word_list" "$out/merge" "$out/image" "$out/suggest" "$out/compounds" \
         "$out/derivations" "$out/jobforge" "$out/lsp"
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

# The shipped info files are larger than the seeds above may be: the check must pass the texts
# written for them. A golden case uses one when its env names the data folder as SPELL and its
# info file (-i, else Spelvane.inf) is not in the case; make run checks the example with
# Spelvane.inf, the training runs their English text with it and their German one with
# german.inf.
info_of_case() {
    local dir=$1 info=Spelvane.inf previous=""
    while IFS= read -r arg; do
        [ "$previous" = "-i" ] && info=$arg
        previous=$arg
    done < "$dir/args"
    grep -qx 'SPELL=@DATA@' "$dir/env" 2>/dev/null && [ ! -e "$dir/$info" ] && echo "$info"
}
for info in data/*.inf; do
    base=$(basename "$info")
    texts=()
    case $base in
        Spelvane.inf) texts+=(examples/sample.tex tools/training/english.tex) ;;
        german*.inf) texts+=(tools/training/german.tex) ;;
    esac
    for dir in tests/golden/check-*; do
        [ "$(info_of_case "$dir")" = "$base" ] || continue
        for text in "$dir"/*.tex; do [ -f "$text" ] && texts+=("$text"); done
    done
    for text in ${texts[@]+"${texts[@]}"}; do
        case_dir=$(basename "$(dirname "$text")")
        { cat "$info"; printf '\n%%%%TEXT%%%%\n'; cat "$text"; } \
            > "$out/check/data-$(basename "$info" .inf)-$case_dir-$(basename "$text" .tex)"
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

# The compounds: a least number of letters (the first byte, 1 + its value modulo 6), a capital
# flag, the word and the parts the look-up knows, one a line.
compound() { printf '%b\001%b\n' "$2" "$3" > "$out/compounds/$1"; }
compound datenbank-abfragen '\003' 'datenbankabfragen\ndatenbank\nabfragen'
compound bundes-land-regierung '\003' 'bundeslandregierung\nbund\nland\nregierung'
compound umlaut-joint '\003' 'gr\\"o@\\ss@enordnung\ngr\\"o@\\ss@e\nordnung'
compound named-accent '\003' 'abcd\\v@cefgh\nabcd\\v@\ncefgh\nabcd\n\\v@cefgh'
compound typo '\004' 'datenbankabfrgen\ndatenbank\nabfragen'
compound joints '\003' 'kinderarzt\nkind\narzt\nfrau\nsonne\nhund\nbund\narbeit'
compound joint-er '\003' 'kinderarzt\nkind\narzt'
compound joint-en '\003' 'frauenarzt\nfrau\narzt'
compound joint-e '\003' 'hundehaus\nhund\nhaus'

# The derivations: a least number of letters (the first byte modulo 7, 0 for the default), the
# word, and the prefixes (p...), suffixes (s...) and known words, one a line.
derivation() { printf '%b%b\n' "$2" "$3" > "$out/derivations/$1"; }
derivation prefix '\005' 'preselection\nppre\npnon\nsness\nselection'
derivation suffix '\005' 'groundedness\nppre\nsness\nsity\ngrounded'
derivation short-base '\005' 'presens\nppre\nsens'
derivation command-form '\004' 'pre\\"u@ber\nppre\n\\"u@ber'
derivation both '\000' 'nonrelatedness\npnon\nsness\nrelated\nnonrelated\nrelatedness'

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

# The hand-written seeds: cases that no golden file shows.
for seeds in fuzz/seeds/*/; do
    cp "$seeds"* "$out/$(basename "$seeds")/"
done
# The project's own readers: a project file, a .bib file, comment lines of a text.
mkdir -p "$out/project_file" "$out/bib" "$out/declaration"
printf '# the thesis\ninfo german.inf\nword_list own.twl  # mine\nword_list /a/b.twl\ndictionary de_DE\nroot main.tex\ninfos x\ninfo again\n' \
    > "$out/project_file/all-keywords"
cat > "$out/bib/entries" <<'BIB'
@string{jgr = "Journal of Geophysical {R}esearch"}
@comment{ skipped }
@preamble{ "\newcommand{\noop}[1]{}" }
@Article{key1,
  author = {M{\"u}ller, Hans and Schr\"odinger, E. and others},
  title = "The {NASA} Mission: \emph{Study} of $\alpha$ \url{http://x.org}",
  journal = jgr # { Letters},
  year = 2001,
}
@book(key2, publisher = {Springer}, address = "Berlin", title = {Stra\ss e, G\"odel, Caf\'e})
@misc{bad, title {X}}
BIB
cat > "$out/declaration/comments" <<'TEX'
% !TEX root = ../main.tex
% spelvane: words EVI Mimosoid
% spelvane: off
% spelvane: on
% spelvane: wrods x
the Enhanced Vegetation Index (EVI) at https://example.org/a_(b). or www.x.org, name@host.org.
TEX

# The marks: a set of byte values (32 bytes, bit c for the byte c) before a text: the bytes
# that are no ASCII letter before the sample, the line ends and the end of a text before a
# few comments.
mkdir -p "$out/masks"
python3 - "$out/masks" examples/sample.tex <<'PY'
import struct, sys
def bits(members):
    words = [0] * 4
    for c in members:
        words[c >> 6] |= 1 << (c & 63)
    return struct.pack("<4Q", *words)
letters = set(range(65, 91)) | set(range(97, 123))
with open(sys.argv[1] + "/letters", "wb") as f:
    f.write(bits(c for c in range(256) if c not in letters) + open(sys.argv[2], "rb").read()[:700])
with open(sys.argv[1] + "/comment-ends", "wb") as f:
    f.write(bits([0, 10, 26]) + "% a comment\nwords % more\n\0tail äöü \\emph{x}\n".encode() * 3)
PY

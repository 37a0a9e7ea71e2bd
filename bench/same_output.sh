#!/usr/bin/env bash
# Whether two checker binaries write the same bytes: for every text (the golden cases' texts,
# tools/training/*.tex, examples/sample.tex and, when the corpus is there, en-big.tex and
# de-all.tex) and every option set (plain, -C, -P, -p, -u with the list image, -d with the
# hunspell dictionary of the text's language), both are run with the text's info file and
# word list, and their status, console, report and output word list are compared byte for
# byte. SPELL names the data folder, as the installed share directory would, so that the
# lists of the info files' language sections (german.twl, english-in-german.twl, english.twl)
# are found and taken, through their images where they have them. Prints one line per
# difference and a summary; exits 1 when anything differs.
#
# Usage: bench/same_output.sh OLD NEW
#   SAME_DATA     the word lists and images (english.twl, german.twl, .svi; default: the
#                 data folder beside OLD)
#   SAME_DATA_NEW  NEW's own lists and images, when its images are of another layout (its
#                 folder's names stand for SAME_DATA's in NEW's arguments and console)
#   SAME_CORPUS   the corpus folder (default: $SPELVANE_CORPUS, else ../corpus beside the work tree)
#   SAME_QUICK    1: the corpus texts with the plain and the -u option sets only
set -euo pipefail

old=$(realpath "${1:?usage: same_output.sh OLD NEW}")
new=$(realpath "${2:?usage: same_output.sh OLD NEW}")
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${SAME_DATA:-$(dirname "$old")/data}
data_new=${SAME_DATA_NEW:-$data}
corpus=${SAME_CORPUS:-${SPELVANE_CORPUS:-$repo/../corpus}}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

texts=()
while IFS= read -r -d '' t; do texts+=("$t"); done < <(
  find "$repo/tests/golden" -type f -name '*.tex' -print0 | sort -z)
texts+=("$repo"/tools/training/*.tex "$repo/examples/sample.tex")
corpus_texts=()
for f in en-big.tex de-all.tex; do
  [ -s "$corpus/$f" ] && corpus_texts+=("$corpus/$f")
done

is_german() {
  case "$1" in *german* | */de-* | */de/*) return 0 ;; *) return 1 ;; esac
}

runs=0
differ=0
# One run of both binaries in fresh folders of their own; $1 the text, $2 a name, the rest
# the options and word lists.
compare() {
  local text=$1 name=$2
  shift 2
  local b out
  for b in old new; do
    out=$work/$b
    rm -rf "$out"
    mkdir -p "$out"
    cp "$text" "$out/text.tex"
    local binary=$old spell=$data
    local args=("$@")
    if [ "$b" = new ]; then
      binary=$new spell=$data_new
      args=("${@//$data/$data_new}")
    fi
    (cd "$out" && set +e
     SPELL=$spell "$binary" -c text.tex -o report.out -l words.twl "${args[@]}" >console 2>stderr
     echo $? >status)
    [ "$b" = new ] && [ "$data_new" != "$data" ] && sed -i "s#$data_new#$data#g" "$out/console"
  done
  runs=$((runs + 1))
  local f
  for f in status console stderr report.out words.twl; do
    if [ -e "$work/old/$f" ] || [ -e "$work/new/$f" ]; then
      if ! cmp -s "$work/old/$f" "$work/new/$f"; then
        echo "DIFFERENT $f: $(basename "$text") $name $*"
        differ=$((differ + 1))
      fi
    fi
  done
}

for text in "${texts[@]}" "${corpus_texts[@]}"; do
  if is_german "$text"; then
    info=$repo/data/german.inf list=$data/german.twl image=$data/german.svi dict=de_DE
  else
    info=$repo/data/Spelvane.inf list=$data/english.twl image=$data/english.svi dict=en_US
  fi
  # Each text with both shipped info files: a golden text is no German or English text.
  for inf in "$info" "$repo/data/Spelvane.inf"; do
    compare "$text" plain -i "$inf" "$list"
    compare "$text" image -i "$inf" -u "$image"
    quick=${SAME_QUICK:-0}
    case " ${corpus_texts[*]} " in *" $text "*) ;; *) quick=0 ;; esac
    if [ "$quick" != 1 ]; then
      compare "$text" case -i "$inf" -C "$list"
      compare "$text" capitals -i "$inf" -P "$list"
      compare "$text" punctuation -i "$inf" -p "$list"
      compare "$text" image-case -i "$inf" -u -C -P -p "$image"
      if [ -e "/usr/share/hunspell/$dict.dic" ]; then
        compare "$text" dictionary -i "$inf" -d "$dict" "$list"
        compare "$text" dictionary-image -i "$inf" -u -d "$dict" "$image"
      fi
    fi
    [ "$inf" = "$repo/data/Spelvane.inf" ] && break
  done
done
echo "$runs runs of both binaries, $differ differences"
[ "$differ" = 0 ]

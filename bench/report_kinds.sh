#!/usr/bin/env bash
# Report lines by kind on real TeX files: checks each file with the checker (-c -n -o <tmp>, no
# -f) and prints, per file, how many report lines of each kind it wrote, absolute and per 1000
# words of text: unknown words, "missing space after X" (together and per mark), "extra space
# before X", the capital letter check, stack under/overflow, "active  X with unknown parameter Y",
# "unclosed argument of \name", "unclosed environment NAME", "unclosed math", any other line, and
# the console's wortoverflow/wortunderflow. Words of text = the words the checker looks up:
# the file is checked once more with no word list at all, where every word is an unknown-word
# line, and those lines are counted. -a and -u add aspell's and hunspell's unknown words on the
# same file (per 1000 of the checker's words); -t N prints the top N keys of every kind with
# the first place (line:col of the file) and its source line, to show why the lines come.
#
# Usage: bench/report_kinds.sh [options] [file.tex...]
#   (no files: en-big.tex, de-all.tex and de-quote-all.tex of the corpus, built when missing)
#   -b binary   the checker (default $SPELVANE_BIN, else build/release/Spelvane, else build/dev)
#   -i info     info file for every file (default per language, see bench/measure_env.sh:
#               $SPELVANE_INF_EN / $SPELVANE_INF_DE, else bench/baseline.inf)
#   -w list     a word list for every file; repeat for more (default per language:
#               $SPELVANE_LISTS_EN / $SPELVANE_LISTS_DE, else wamerican+wbritish or wngerman,
#               lower-cased, one word a line)
#   -L en|de    language of every file (default: de for de-*.tex and files under de/, else en)
#   -e enc      encoding for aspell and hunspell (default iso-8859-1 for names with latin1,
#               else utf-8)
#   -a / -u     add aspell (list --mode=tex) / hunspell (-l -t, en_US or de_DE) counts
#   -t N        also print the top N of every kind, with context
#   -k dir      keep the reports and console outputs in dir (default: a temporary directory)
#   -j N        run at most N programs at once (default 4)
set -euo pipefail
# shellcheck source=bench/measure_env.sh
source "$(dirname "$0")/measure_env.sh"
user_lc_all=${LC_ALL:-}
export LC_ALL=C

binary=$(default_binary) info="" lists=() lang="" enc="" aspell=0 hunspell=0 top=0 keep="" jobs=4
while getopts b:i:w:L:e:aut:k:j: opt; do
  case $opt in
    b) binary=$OPTARG ;; i) info=$OPTARG ;; w) lists+=("$OPTARG") ;; L) lang=$OPTARG ;;
    e) enc=$OPTARG ;; a) aspell=1 ;; u) hunspell=1 ;; t) top=$OPTARG ;; k) keep=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then
  need_corpus en-big.tex de-all.tex de-quote-all.tex
  set -- "$corpus_dir/en-big.tex" "$corpus_dir/de-all.tex" "$corpus_dir/de-quote-all.tex"
fi
need_binary "$binary"
if [ -n "$keep" ]; then mkdir -p "$keep" && work=$(cd "$keep" && pwd)
else work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT; fi

# Classifies report lines (stdin) and writes "kind<TAB>count" rows. An empty line is the tail
# of an active message whose parameter was a line end.
classify='
function add(k) { n[k]++ }
!match($0, /^[0-9]+:[0-9]+:/) { if ($0 != "") { add("all"); add("other") } next }
{
  m = substr($0, RLENGTH + 1); add("all")
  if (m ~ /^missing space after .$/) { add("missing"); add("missing " substr(m, 21)) }
  else if (m ~ /^extra space before .$/) { add("extra"); add("extra " substr(m, 20)) }
  else if (m == "capital letter expected after presumed end of sentence") add("capital")
  else if (m == "stack underflow" || m == "stack overflow") add(m)
  else if (m ~ /^active  . with unknown parameter .?$/) add("active")
  else if (m ~ /^unclosed argument of /) add("unclosed argument")
  else if (m ~ /^unclosed environment /) add("unclosed environment")
  else if (m ~ /^unclosed math/) add("unclosed math")
  else if (m != "" && m !~ / /) add("unknown")
  else add("other")
}
END { for (k in n) printf "%s\t%d\n", k, n[k] }'

fail() { echo "report_kinds: $*" >&2; : >"$work/failed"; }

# Runs the checker on file number $1 twice and writes $work/$1.kinds.
check_file() {
  local i=$1 file=$2 info=$3 status=0; shift 3
  "$binary" -c -n -i "$info" -o "$work/$i.report" "$file" "$@" >"$work/$i.console" 2>&1 ||
    status=$?
  [ "$status" = 0 ] || { fail "$file: status $status"; tail -3 "$work/$i.console" >&2; return; }
  "$binary" -c -n -i "$info" -o "$work/$i.all" "$file" >/dev/null 2>&1 ||
    { fail "$file: the run without word lists failed"; return; }
  {
    printf 'bytes\t%d\n' "$(stat -c %s "$file")"
    awk "$classify" "$work/$i.all" | awk -F'\t' '$1 == "unknown" { print "words\t" $2 }'
    awk "$classify" "$work/$i.report"
    grep -c '^[0-9]*:[0-9]*:wortoverflow$' "$work/$i.console" | sed 's/^/wortoverflow\t/'
    grep -c '^[0-9]*:[0-9]*:wortunderflow$' "$work/$i.console" | sed 's/^/wortunderflow\t/'
  } >"$work/$i.kinds"
}

# Counts the unknown words of a peer program ($2: aspell or hunspell) on file number $1.
peer_count() {
  local i=$1 peer=$2 file=$3 lang=$4 enc=$5 cmd n
  if [ "$peer" = aspell ]; then cmd=(aspell list --mode=tex --lang="$lang" --encoding="$enc")
  else cmd=(hunspell -l -t -d "$([ "$lang" = de ] && echo de_DE || echo en_US)" -i "$enc"); fi
  n=$(LC_ALL=$user_lc_all "${cmd[@]}" <"$file" | wc -l) || { fail "$file: $peer failed"; return; }
  printf '%s\t%d\n' "$peer" "$n" >"$work/$i.$peer"
}

run_job() {
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  "$@" &
}

for peer in aspell hunspell; do
  if [ "${!peer}" = 1 ] && ! command -v "$peer" >/dev/null; then
    echo "report_kinds: $peer is not installed; its column is left out" >&2
    eval "$peer=0"
  fi
done
i=0
for file in "$@"; do
  i=$((i + 1))
  [ -r "$file" ] || { echo "report_kinds: cannot read $file" >&2; exit 1; }
  l=${lang:-$(language_of "$file")}
  e=${enc:-$(case "$file" in *latin1*) echo iso-8859-1 ;; *) echo utf-8 ;; esac)}
  if [ ${#lists[@]} -gt 0 ]; then file_lists=("${lists[@]}")
  else read -r -a file_lists <<<"$(default_lists "$l")"; fi
  echo "$i: $file ($l, $e): -i ${info:-$(default_info "$l")} ${file_lists[*]}"
  run_job check_file "$i" "$file" "${info:-$(default_info "$l")}" "${file_lists[@]}"
  [ "$aspell" = 0 ] || run_job peer_count "$i" aspell "$file" "$l" "$e"
  [ "$hunspell" = 0 ] || run_job peer_count "$i" hunspell "$file" "$l" "$e"
done
wait
[ -e "$work/failed" ] ||
  for ((f = 1; f <= i; f++)); do [ -s "$work/$f.kinds" ] || fail "file $f: no counts"; done
[ ! -e "$work/failed" ] || exit 1
echo "checker: $binary"

# The table: one row per kind, two columns per file (lines, and lines per 1000 words of text).
for ((f = 1; f <= i; f++)); do
  { basename "${*:$f:1}" | sed 's/^/name\t/'
    cat "$work/$f.kinds" "$work/$f.aspell" "$work/$f.hunspell" 2>/dev/null || true; } |
    sed "s/^/$f\t/"
done | awk -F'\t' -v files="$i" -v aspell="$aspell" -v hunspell="$hunspell" '
{ n[$1, $2] = $3; if ($2 ~ /^(missing|extra) ./) sub_[$2] = 1 }
function row(key, label,   f) {
  printf "%-50s", label
  for (f = 1; f <= files; f++) {
    if (key == "bytes" || key == "words") printf " %9d %7s", n[f, key], ""
    else printf " %9d %7.2f", n[f, key], n[f, "words"] ? 1000 * n[f, key] / n[f, "words"] : 0
  }
  printf "\n"
}
function marks(kind, label,   k, list, c, j, t) {
  c = 0
  for (k in sub_) if (index(k, kind " ") == 1) list[++c] = k
  for (j = 2; j <= c; j++) for (t = j; t > 1 && list[t - 1] > list[t]; t--) {
    k = list[t]; list[t] = list[t - 1]; list[t - 1] = k
  }
  for (j = 1; j <= c; j++) row(list[j], "  " label " " substr(list[j], length(kind) + 2))
}
END {
  printf "%-50s", "kind"
  for (f = 1; f <= files; f++) printf " %17s", substr(n[f, "name"], 1, 17)
  printf "\n%-50s", ""
  for (f = 1; f <= files; f++) printf " %9s %7s", "lines", "/1000w"
  printf "\n"
  row("bytes", "bytes"); row("words", "words of text (looked up)")
  row("all", "report lines, all"); row("unknown", "unknown words")
  row("missing", "missing space after (all marks)"); marks("missing", "missing space after")
  row("extra", "extra space before (all marks)"); marks("extra", "extra space before")
  row("capital", "capital letter expected after presumed end ...")
  row("stack underflow", "stack underflow"); row("stack overflow", "stack overflow")
  row("active", "active  X with unknown parameter Y")
  row("unclosed argument", "unclosed argument of \\name")
  row("unclosed environment", "unclosed environment NAME")
  row("unclosed math", "unclosed math"); row("other", "other report lines")
  row("wortoverflow", "console: wortoverflow"); row("wortunderflow", "console: wortunderflow")
  if (aspell) row("aspell", "aspell list --mode=tex: unknown words")
  if (hunspell) row("hunspell", "hunspell -l -t: unknown words")
}'

[ "$top" -gt 0 ] || exit 0
# The top N keys of every kind. The key of an unknown word is the word; of a missing space the
# command whose argument holds the mark ("in \name{", looking back over the paragraph), else
# the blank-free run around it; of an extra space the run before the blank and the mark; of a
# capital letter the run before the word; of any other line the message itself.
top_awk='
function run_at(s, a, b,   l, r) {
  for (l = a; l > 1 && l > a - 16 && substr(s, l - 1, 1) !~ /[ \t]/; l--) ;
  for (r = b; r < length(s) && r < b + 16 && substr(s, r + 1, 1) !~ /[ \t]/; r++) ;
  return substr(s, l, r - l + 1)
}
function uncomment(s,   p) {
  for (p = 1; p <= length(s); p++) {
    if (substr(s, p, 1) == "\\") p++
    else if (substr(s, p, 1) == "%") return substr(s, 1, p - 1)
  }
  return s
}
# The start of the command whose argument opens at p (after its other arguments), or 0.
function command_at(s, p,   c, d, q) {
  while (p > 1 && substr(s, p - 1, 1) ~ /[]}]/) {
    d = 0
    for (q = p - 1; q >= 1; q--) {
      c = substr(s, q, 1)
      if (c ~ /[]}]/) d++
      else if (c ~ /[[{]/ && --d == 0) break
    }
    if (q < 1) return 0
    p = q
  }
  for (q = p - 1; q >= 1 && substr(s, q, 1) ~ /[A-Za-z@*]/; q--) ;
  return (q >= 1 && q < p - 1 && substr(s, q, 1) == "\\") ? q : 0
}
function enclosing(ln, mc,   s, p, c, d, back, q, name) {
  d = 0
  for (back = 0; back < 30 && ln - back >= 1; back++) {
    s = back ? uncomment(L[ln - back]) : substr(L[ln], 1, mc - 1)
    if (back && s ~ /^[ \t]*$/ && L[ln - back] !~ /%/) return ""
    for (p = length(s); p >= 1; p--) {
      c = substr(s, p, 1)
      if (p > 1 && substr(s, p - 1, 1) == "\\") continue
      if (c ~ /[]}]/) d++
      else if (c ~ /[[{]/ && d > 0) d--
      else if (c ~ /[[{]/) {
        if (!(q = command_at(s, p))) return ""
        match(substr(s, q + 1), /^[A-Za-z@*]+/); name = substr(s, q, RLENGTH + 1)
        return "in " (name == "\\begin" ? substr(s, q, p - q + 1) : name c)
      }
    }
  }
  return ""
}
function last_run(s, j,   l) {
  for (l = j; l > 1 && l > j - 16 && substr(s, l - 1, 1) !~ /[ \t]/; l--) ;
  return substr(s, l, j - l + 1)
}
function prev_run(ln, col,   s, j, back) {
  for (back = 0; back < 5 && ln - back >= 1; back++) {
    s = L[ln - back]; j = back ? length(s) : col - 1
    while (j >= 1 && substr(s, j, 1) ~ /[ \t]/) j--
    if (j >= 1) return (back ? "(line end) " : "") last_run(s, j)
  }
  return "(text start)"
}
FNR == NR { L[FNR] = $0; next }
match($0, /^[0-9]+:[0-9]+:/) {
  m = substr($0, RLENGTH + 1); split($0, p, ":"); ln = p[1] + 0; col = p[2] + 0
  if (m ~ /^missing space after .$/) {
    kind = "2 " m; key = enclosing(ln, col - 1)
    if (key == "") key = run_at(L[ln], col - 1, col - 1)
  } else if (m ~ /^extra space before .$/) {
    s = L[ln]; key = prev_run(ln, col); kind = "3 " m
    key = key " " run_at(s, col, col)
  } else if (m == "capital letter expected after presumed end of sentence") {
    kind = "4 " m; key = prev_run(ln, col)
  } else if (m != "" && m !~ / /) { kind = "1 unknown words"; key = m }
  else { kind = "5 other report lines"; key = m }
  k = kind SUBSEP key
  if (!(k in count)) { keys[kind, ++nkeys[kind]] = key; first[k] = ln ":" col }
  count[k]++; total[kind]++
}
END {
  nk = 0
  for (kind in nkeys) kinds[++nk] = kind
  for (j = 2; j <= nk; j++) for (t = j; t > 1 && kinds[t - 1] > kinds[t]; t--) {
    x = kinds[t]; kinds[t] = kinds[t - 1]; kinds[t - 1] = x
  }
  for (j = 1; j <= nk; j++) {
    kind = kinds[j]; n = nkeys[kind]
    printf "\n== %s: %s: %d lines, %d distinct keys; top %d\n", name, substr(kind, 3), total[kind],
           n, top
    for (r = 1; r <= top && r <= n; r++) {
      best = 0
      for (q = 1; q <= n; q++) {
        if ((kind, q) in done) continue
        c = count[kind, keys[kind, q]]
        if (best == 0 || c > bestc) { best = q; bestc = c }
      }
      done[kind, best] = 1; key = keys[kind, best]; split(first[kind, key], p, ":")
      s = L[p[1]]; gsub(/\t/, " ", s); from = p[2] > 30 ? p[2] - 30 : 1
      printf "%8d  %-28s %10s  %s\n", bestc, substr(key, 1, 28), first[kind, key],
             substr(s, from, 72)
    }
  }
}'
for ((f = 1; f <= i; f++)); do
  file=${*:$f:1}
  awk -v name="$(basename "$file")" -v top="$top" "$top_awk" "$file" "$work/$f.report"
done

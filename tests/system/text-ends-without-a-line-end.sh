# A text whose last line has no line end and ends in a full stop or in a word with an
# apostrophe after it: the full stop is no missing space, and the apostrophe is no part of the
# word. The same holds wherever the end falls against the reader's buffer of 64 KiB, as texts
# of every length within a few bytes of one and of two buffers show (the shipped info file, in
# which the apostrophe joins the letters of a word such as "don't").
SPELL=$(cd "$(dirname "$0")/../../data" && pwd)
export SPELL
. "$(dirname "$0")/lib.sh"
[ -r "$SPELL/Spelvane.inf" ] || skip "no shipped info file"
printf 'the\t1\ncat\t1\nsat\t1\nends\t1\n' > known.twl

# text LENGTH ENDING: lines of known words, a comment that pads the text to LENGTH bytes, and
# the ending as the last line, without a line end. Prints the number of the last line.
text() {
    local length=$1 ending=$2 lines
    lines=$(( (length - ${#ending} - 2) / 13 ))
    [ "$lines" -gt 0 ] || lines=0
    awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "The cat sat.\n" }' > e.tex
    local pad=$(( length - lines * 13 - ${#ending} - 2 ))
    { printf '%%'; head -c "$pad" /dev/zero | tr '\0' 'x'; printf '\n%s' "$ending"; } >> e.tex
    [ "$(wc -c < e.tex)" -eq "$length" ] || fail "the text of $length bytes has $(wc -c < e.tex)"
    echo $((lines + 2))
}

head="${banner}(known.twl)(e.tex(Spelvane.inf)start parsing...\n"
for base in 65536 131008 131072; do
    for length in $(seq $((base - 12)) $((base + 12))); do
        for ending in "Ends zword." "Ends zword'" "Ends zword'." "Ends don't."; do
            last=$(text "$length" "$ending")
            run -c -n e.tex known.twl
            case $ending in
                *don*) want="${last}:6:don't\n" ;;
                *) want="${last}:6:zword\n" ;;
            esac
            before=$failures
            expect_run 0 "${head}${want})\n"
            [ "$failures" -eq "$before" ] || { echo "in the text of $length bytes ending '$ending'"; finish; }
        done
    done
done
finish

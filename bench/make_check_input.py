#!/usr/bin/env python3
# Writes the input of a check run: a LaTeX-like text of a given size, a word list of the words
# it uses (alphabetical, every count 1: the shape of a system word list) and an info file.
# The same arguments always give the same bytes.
import argparse
import os
import random

SYLLABLES = ("a an ar be ca con de di e el en er es ex fi ge ha i in ing is la le li lo ma me "
             "mi mo na ne o or pa per pro ra re ri ro sa se ta te ti tion u un").split()

INFO = """\
punctuation\t.,;:!?
sentenceend\t.!?
skipped_command\t\\cite
skipped_command\t\\label
delimiter_command\t\\quad
delimiter_command\t\\emph
delimiter_command\t\\section
delimiter_command\t\\item
delimiter_command\t\\documentclass
delimiter_command\t\\usepackage
skipped_environment\tverbatim
end_of_file\tx
"""

CODE = ("int", "return", "for", "while", "if", "else", "x", "y", "i", "n", "buf", "len", "tmp",
        "=", "+", "==", "(", ")", "{", "}", ";", "0", "1", "42", "->", "&&", "[i]")


def make_words(rng, n, avoid):
    seen = set()
    words = []
    while len(words) < n:
        length = rng.randint(4, 14)
        w = ""
        while len(w) < length:
            w += rng.choice(SYLLABLES)
        w = w[:length]
        if w in avoid or w in seen:
            continue
        seen.add(w)
        words.append(w)
    return words


class Text:
    """Draws the words of the text: known ones by Zipf's law (frequency 1/rank), some unknown ones."""

    def __init__(self, rng, known, unknown, unknown_share):
        self.rng = rng
        self.known = known
        self.unknown = unknown
        self.unknown_share = unknown_share
        self.cum = []
        total = 0.0
        for rank in range(len(known)):
            total += 1.0 / (rank + 1)  # Zipf's law, as in running text
            self.cum.append(total)
        self.batch = []
        self.unknown_placed = 0

    def word(self):
        if not self.batch:
            self.batch = self.rng.choices(self.known, cum_weights=self.cum, k=65536)
        if self.rng.random() < self.unknown_share:
            self.unknown_placed += 1
            return self.rng.choice(self.unknown)
        return self.batch.pop()

    def words(self, n):
        return [self.word() for _ in range(n)]


def inline_math(rng):
    v = rng.choice("xyznkabc")
    forms = ("$%s$", "$%s^2 + 1$", "$%s_{i} \\le n$", "$\\sum_{i=1}^{n} %s_i$",
             "$\\frac{%s}{2}$", "$f(%s) = 0$")
    return rng.choice(forms) % v


def sentence(t, rng):
    n = rng.randint(6, 20)
    words = t.words(n)
    words[0] = words[0].capitalize()
    tokens = []
    for i, w in enumerate(words):
        r = rng.random()
        if i > 0 and r < 0.04:
            tokens.append("\\emph{%s %s}" % (w, t.word()))
        elif i > 0 and r < 0.07:
            tokens.append(inline_math(rng))
            tokens.append(w)
        elif i > 0 and r < 0.08:
            tokens.append("(%s)" % w)
        else:
            tokens.append(w)
        if 0 < i < n - 1 and rng.random() < 0.08:
            tokens[-1] += rng.choice(",,,;:")
    if rng.random() < 0.05:
        tokens.append("\\cite{%s%d}" % (rng.choice(t.known[:50]), rng.randint(1970, 2024)))
    if rng.random() < 0.02:
        tokens.append("\\quad")
        tokens.append(t.word())
    tokens[-1] += rng.choice("........?!")
    return tokens


def lines_of(tokens, per_line=9):
    return [" ".join(tokens[i:i + per_line]) for i in range(0, len(tokens), per_line)]


def paragraph(t, rng):
    tokens = []
    for _ in range(rng.randint(3, 8)):
        tokens.extend(sentence(t, rng))
    return "\n".join(lines_of(tokens)) + "\n\n"


def itemize(t, rng):
    out = ["\\begin{itemize}"]
    for _ in range(rng.randint(3, 6)):
        out.append("  \\item " + " ".join(sentence(t, rng)))
    out.append("\\end{itemize}")
    return "\n".join(out) + "\n\n"


def verbatim(rng):
    out = ["\\begin{verbatim}"]
    for _ in range(rng.randint(4, 12)):
        out.append("    " + " ".join(rng.choices(CODE, k=rng.randint(3, 10))))
    out.append("\\end{verbatim}")
    return "\n".join(out) + "\n\n"


def comment(t, rng):
    # Known words only, so that the count of unknown words placed is what a report can show.
    words = rng.choices(t.known[:1000], k=6)
    return "%% %s %s\n" % (rng.choice(("TODO:", "check:", "note:")), " ".join(words))


def section(t, rng, number):
    title = " ".join(w.capitalize() for w in t.words(rng.randint(2, 5)))
    parts = ["\\section{%s}\n\\label{%s}\n\n" % (title, rng.choice(t.known[:1000]))]
    for _ in range(rng.randint(4, 10)):
        r = rng.random()
        if r < 0.15:
            parts.append(itemize(t, rng))
        elif r < 0.20:
            parts.append(verbatim(rng))
        elif r < 0.30:
            parts.append(comment(t, rng))
        parts.append(paragraph(t, rng))
    return "".join(parts)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--text-bytes", type=int, default=10_000_000)
    ap.add_argument("--words", type=int, default=120_000)
    ap.add_argument("--text-name", default="text.tex")
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    os.makedirs(args.dir, exist_ok=True)

    rng = random.Random(args.seed)
    known = make_words(rng, args.words, set())
    unknown = make_words(rng, 5000, set(known))
    with open(os.path.join(args.dir, "words.twl"), "w", newline="\n") as f:
        for w in sorted(known):
            f.write("%s\t1\n" % w)
        f.write("end-of-file\t-1\n")
    with open(os.path.join(args.dir, "bench.inf"), "w", newline="\n") as f:
        f.write(INFO)

    t = Text(rng, known, unknown, 0.01)
    written = 0
    number = 0
    with open(os.path.join(args.dir, args.text_name), "w", newline="\n") as f:
        head = ("\\documentclass{article}\n\\usepackage{amsmath}\n\n\\begin{document}\n\n")
        f.write(head)
        written += len(head)
        while written < args.text_bytes:
            number += 1
            chunk = section(t, rng, number)
            f.write(chunk)
            written += len(chunk)  # the text is ASCII: characters are bytes
        f.write("\\end{document}\n")
    # What a report on this text should list: one line per unknown word placed.
    print(t.unknown_placed)


if __name__ == "__main__":
    main()

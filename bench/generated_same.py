#!/usr/bin/env python3
"""Whether two checker binaries write the same bytes on generated texts.

Each case is a short random TeX text drawn from a grammar of the constructs that the shipped
info files know (words, blanks and line ends, punctuation and sentence ends, abbreviations,
comments, groups, math, control words and symbols with their arguments, environments that
are checked, skipped or verbatim, accents, shorthands and UTF-8 or Latin-1 letters), checked
by both binaries with a shipped set-up and an option set taken in turn (plain, -u, -C, -P,
-p, and -d on every hundredth case). Status, console, report and output word list are
compared byte for byte; the first differences are kept in a folder for a look.

Usage: bench/generated_same.py OLD NEW [--cases N] [--seed S] [--jobs J]
  OLD and NEW each find english.twl, german.twl and their .svi in the folder data beside
  them (or --old-data, --new-data); the info files are those of this work tree.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ENGLISH = ("the of and a to in is that for it as was with be by on not he this are or his "
           "from at which but have an they you were her all she there would their we him been "
           "has when who will more no if out so said what up its about into than them can only "
           "other new some could time these two may then do first any my now such like our over "
           "man me even most made after also did many before must through back years where much "
           "your way well down should because each just those people mr how too little state "
           "good very make world still own see men work long get here between both life being "
           "under never day same another know while last might us great old year off come since "
           "teh recieve seperate occured wierd untill tikz pdflatex hyperref xcolor").split()
GERMAN = ("der die und in den von zu das mit sich des auf für ist im dem nicht ein eine als "
          "auch es an werden aus er hat daß sie nach wird bei einer um am sind noch wie einem "
          "über einen so zum war haben nur oder aber vor zur bis mehr durch man sein wurde sei "
          "Straße Mädchen größer Äpfel übrigens Grüße Maß Fuß schön können müssen").split()
COMMANDS_ARG = ["emph", "textbf", "textit", "section", "subsection", "caption", "footnote",
                "label", "ref", "cite", "index", "url", "usepackage", "documentclass", "input",
                "include", "item", "hspace", "vspace", "mbox", "textsc", "href", "newcommand",
                "renewcommand", "verb", "foo", "mymacro"]
COMMANDS_BARE = ["LaTeX", "TeX", "ldots", "dots", "item", "noindent", "par", "newline",
                 "relax", "today", "ss", "ae", "o", "l", "i", "j", "foo", "bar"]
ENVIRONMENTS = ["itemize", "enumerate", "description", "quote", "center", "figure", "table",
                "tabular", "verbatim", "lstlisting", "equation", "align", "align*", "tikzpicture",
                "document", "abstract", "minted", "comment", "myenv"]
PUNCT = [".", ",", ";", ":", "!", "?", " .", " ,", ".", ".,", "...", "--", "---", "'", "`"]
ACCENTS = ['\\"a', '\\"o', '\\"u', '\\"A', "\\'e", "\\`a", "\\^o", "\\~n", "\\c c", "\\v c",
           "\\ss{}", "\\ss ", '"a', '"o', '"u', '"s', '"`', "\"'", "~", "\\,", "\\ ", "\\-"]
EIGHT_BIT = ["ä", "ö", "ü", "ß", "Ä", "é", "è", "ç", "ñ", "„", "“", "”", "–", "—", "…", "\u00a0"]
LATIN1 = [b"\xe4", b"\xf6", b"\xfc", b"\xdf", b"\xc4", b"\xe9"]
ABBREVIATIONS = ["e.g.", "i.e.", "etc.", "z.\\,B.", "d.h.", "Dr.", "Fig.", "vs.", "cf.", "u.a."]


class Text:
    """A random text of a case, grown piece by piece, with a bound on its nesting."""

    def __init__(self, rng, german):
        self.rng = rng
        self.words = GERMAN if german else ENGLISH
        self.parts = []
        self.depth = 0

    def add(self, s):
        self.parts.append(s.encode() if isinstance(s, str) else s)

    def word(self):
        w = self.rng.choice(self.words)
        r = self.rng.random()
        if r < 0.15:
            w = w.capitalize()
        elif r < 0.18:
            w = w.upper()
        elif r < 0.22:
            i = self.rng.randrange(len(w) + 1)
            w = w[:i] + self.rng.choice(ACCENTS + EIGHT_BIT) + w[i:]
        elif r < 0.24:
            self.add(w)
            self.add(self.rng.choice(LATIN1))
            return
        self.add(w)

    def blank(self):
        self.add(self.rng.choice([" ", " ", " ", "  ", "\t", "\n", "\n\n", " \n", "\r\n"]))

    def group(self, inner):
        self.add("{")
        inner()
        self.add("}")

    def argument_text(self):
        for _ in range(self.rng.randrange(1, 4)):
            self.word()
            if self.rng.random() < 0.3:
                self.add(self.rng.choice([",", ":", "-", "_", "=", "/"]))
            if self.rng.random() < 0.5:
                self.add(" ")

    def command(self):
        r = self.rng.random()
        if r < 0.55:
            name = self.rng.choice(COMMANDS_ARG)
            self.add("\\" + name)
            if self.rng.random() < 0.2:
                self.add("*")
            if self.rng.random() < 0.2:
                self.add("[")
                self.argument_text()
                self.add("]")
            if name == "verb":
                self.add("|" + self.rng.choice(["x{y}", "a%b", "\\foo", ""]) + "|")
            elif self.rng.random() < 0.9:
                self.group(self.paragraph_piece if self.depth < 4 else self.argument_text)
        elif r < 0.8:
            self.add("\\" + self.rng.choice(COMMANDS_BARE))
            if self.rng.random() < 0.5:
                self.add(self.rng.choice([" ", "{}", "\\ "]))
        else:
            self.add("\\" + self.rng.choice(["&", "%", "$", "#", "_", "{", "}", "\\", ",", " ",
                                             "@", "/", "-", "'", "\"", "(", ")", "[", "]"]))

    def environment(self):
        name = self.rng.choice(ENVIRONMENTS)
        self.add("\\begin{" + name + "}")
        if self.rng.random() < 0.3:
            self.add(self.rng.choice(["[h]", "{ll}", "[width=3cm]", "{1}"]))
        self.add(self.rng.choice(["\n", " ", ""]))
        for _ in range(self.rng.randrange(1, 4)):
            if name in ("itemize", "enumerate", "description"):
                self.add("\\item ")
            self.paragraph_piece()
            self.blank()
        if self.rng.random() < 0.92:
            self.add("\\end{" + name + "}")

    def math(self):
        opener, closer = self.rng.choice([("$", "$"), ("$$", "$$"), ("\\(", "\\)"),
                                          ("\\[", "\\]")])
        self.add(opener)
        self.add(self.rng.choice(["x", "a+b", "\\alpha_1", "x^{2}", "\\frac{1}{2}",
                                  "\\text{some words}", "f(x)=y", "a, b"]))
        if self.rng.random() < 0.95:
            self.add(closer)

    def comment(self):
        self.add("%")
        if self.rng.random() < 0.7:
            self.add(" ")
            self.argument_text()
        if self.rng.random() < 0.1:
            self.add(self.rng.choice([" spelvane: words foo bar", " !TEX root = main.tex"]))
        self.add("\n")

    def sentence(self):
        if self.rng.random() < 0.1:
            self.add(self.rng.choice(ABBREVIATIONS) + " ")
        for _ in range(self.rng.randrange(1, 9)):
            r = self.rng.random()
            if r < 0.6:
                self.word()
            elif r < 0.72:
                self.command()
            elif r < 0.78:
                self.math()
            elif r < 0.83:
                self.group(self.argument_text)
            elif r < 0.86:
                self.comment()
            elif r < 0.9:
                self.add(self.rng.choice(PUNCT))
            elif r < 0.93:
                self.add(self.rng.choice(ABBREVIATIONS))
            else:
                self.add(self.rng.choice(["&", "\\\\", "-", "(", ")", "[", "]", "\"", "'"]))
            if self.rng.random() < 0.8:
                self.blank()
        self.add(self.rng.choice([".", ".", ".", "!", "?", "", ":", ";", ".\n"]))
        self.blank()

    def paragraph_piece(self):
        self.depth += 1
        r = self.rng.random()
        if self.depth > 5 or r < 0.7:
            self.sentence()
        elif r < 0.85:
            self.environment()
        else:
            self.command()
        self.depth -= 1

    def make(self):
        for _ in range(self.rng.randrange(1, 8)):
            self.paragraph_piece()
            if self.rng.random() < 0.2:
                self.add("\n\n")
        if self.rng.random() < 0.05:
            self.add("}")  # an endgroup too many
        if self.rng.random() < 0.8:
            self.add("\n")
        return b"".join(self.parts)


def run(binary, work, args):
    os.makedirs(work, exist_ok=True)
    for f in ("report.out", "words.twl"):
        p = os.path.join(work, f)
        if os.path.exists(p):
            os.remove(p)
    r = subprocess.run([binary, "-c", "text.tex", "-o", "report.out", "-l", "words.twl"] + args,
                       cwd=work, capture_output=True, timeout=60)
    out = [str(r.returncode).encode(), r.stdout, r.stderr]
    for f in ("report.out", "words.twl"):
        p = os.path.join(work, f)
        out.append(open(p, "rb").read() if os.path.exists(p) else b"<none>")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--cases", type=int, default=30000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--old-data")
    ap.add_argument("--new-data")
    ap.add_argument("--keep", default=os.path.join(tempfile.gettempdir(), "generated-same"))
    a = ap.parse_args()
    old, new = os.path.abspath(a.old), os.path.abspath(a.new)
    old_data = a.old_data or os.path.join(os.path.dirname(old), "data")
    new_data = a.new_data or os.path.join(os.path.dirname(new), "data")
    scratch = tempfile.mkdtemp()
    option_sets = [[], ["-u"], ["-C"], ["-P"], ["-p"], ["-u", "-P", "-p"]]

    def one(n):
        rng = random.Random(a.seed * 1000003 + n)
        german = n % 3 == 2
        text = Text(rng, german).make()
        options = list(option_sets[n % len(option_sets)])
        if n % 100 == 99:
            options = ["-d", "de_DE" if german else "en_US"]
        info = os.path.join(REPO, "data", "german.inf" if german else "Spelvane.inf")
        lang = "german" if german else "english"
        results = []
        for binary, data, tag in ((old, old_data, "old"), (new, new_data, "new")):
            work = os.path.join(scratch, "%d-%s" % (n, tag))
            os.makedirs(work, exist_ok=True)
            with open(os.path.join(work, "text.tex"), "wb") as f:
                f.write(text)
            lists = [os.path.join(data, lang + (".svi" if "-u" in options else ".twl"))]
            got = run(binary, work, ["-i", info] + options + lists)
            # The console names the list with its folder, which is each binary's own.
            got[1] = got[1].replace(data.encode(), b"DATA")
            results.append(got)
            shutil.rmtree(work)
        same = results[0] == results[1]
        if not same:
            keep = os.path.join(a.keep, str(n))
            os.makedirs(keep, exist_ok=True)
            with open(os.path.join(keep, "text.tex"), "wb") as f:
                f.write(text)
            with open(os.path.join(keep, "args"), "w") as f:
                f.write(" ".join(["-i", info] + options) + "\n")
        return same

    differ = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for n, same in enumerate(pool.map(one, range(a.cases))):
            if not same:
                differ += 1
                if differ <= 10:
                    print("DIFFERENT: case %d (kept in %s/%d)" % (n, a.keep, n))
    shutil.rmtree(scratch, ignore_errors=True)
    print("%d generated cases of both binaries, %d differences" % (a.cases, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

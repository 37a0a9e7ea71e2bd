#!/usr/bin/env python3
"""Suggestions side by side: Spelvane's suggester, aspell and hunspell on the same words.

measure.py SUGGEST_BENCH DATA_DIR WORK [--tuning]

English: 2 000 misspelling/correction pairs of Debian's codespell data (pairs.py, seed 2000),
held out from tuning; --tuning measures the tuning draw instead (seed 7, without the held-out
pairs). German: 2 000 one-edit typos of words of german.twl (german_pairs.py, seed 2000; the
tuning draw has seed 11). Prints the first-hit and top-five rates and the time a word of each
program as a Markdown table. aspell and hunspell are left out when they are not installed.
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CODESPELL = "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt"
FORMS = {'\\"a@': "ä", '\\"o@': "ö", '\\"u@': "ü", "\\ss@": "ß", "\\'e@": "é"}


def to_text(w):
    for f, l in FORMS.items():
        w = w.replace(f, l)
    return w


def to_form(t):
    t = t.lower()
    for f, l in FORMS.items():
        t = t.replace(l, f)
    return t


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, **kw)


def score(pairs, answers):
    first = top = 0
    for (typo, fix), found in zip(pairs, answers):
        first += bool(found) and found[0] == fix
        top += fix in found[:5]
    n = len(pairs)
    return 100.0 * first / n, 100.0 * top / n


def spelvane(bench, lists, pairs):
    words = "".join(t + "\n" for t, _ in pairs)
    p = run([bench] + lists, input=words.encode("latin-1"))
    answers = []
    for line in p.stdout.decode("latin-1").splitlines():
        _, _, found = line.partition("\t")
        answers.append([w for w in found.split(",") if w])
    err = p.stderr.decode()
    per_word = float(err.split(";")[-1].split()[0])
    index = float(err.split("index ")[1].split(" ms")[0])
    return answers, per_word, index


def ispell(cmd, pairs, german):
    words = "".join("^" + (to_text(t) if german else t) + "\n" for t, _ in pairs)
    start = time.perf_counter()
    p = run(cmd, input=words.encode("utf-8"))
    elapsed = time.perf_counter() - start
    answers = []
    for line in p.stdout.decode("utf-8", "replace").splitlines()[1:]:
        if line.startswith("&"):
            answers.append([to_form(w) for w in line.split(": ", 1)[1].split(", ")])
        elif line[:1] in ("#", "*", "+", "-") and line:
            answers.append([])
    assert len(answers) == len(pairs), cmd
    return answers, 1000.0 * elapsed / len(pairs)


def read_pairs(path):
    with open(path, encoding="latin-1") as f:
        return [tuple(line.rstrip("\n").split("\t")) for line in f]


def main():
    bench, data, work = sys.argv[1:4]
    tuning = "--tuning" in sys.argv[4:]
    os.makedirs(work, exist_ok=True)
    english = os.path.join(data, "english.twl")
    common = os.path.join(data, "english-common.twl")
    german = os.path.join(data, "german.twl")
    held = os.path.join(work, "english-held.tsv")
    with open(held, "w") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "pairs.py"), CODESPELL, english,
                        "2000", "2000"], stdout=f, check=True)
    en = held
    if tuning:
        en = os.path.join(work, "english-tuning.tsv")
        with open(en, "w") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "pairs.py"), CODESPELL, english,
                            "7", "2000", held], stdout=f, check=True)
    de = os.path.join(work, "german.tsv")
    with open(de, "w") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "german_pairs.py"), german,
                        "11" if tuning else "2000", "2000"], stdout=f, check=True)
    en_pairs, de_pairs = read_pairs(en), read_pairs(de)

    rows = []
    a, ms, index = spelvane(bench, [english, common], en_pairs)
    rows.append(("English", "Spelvane (english.twl, english-common.twl)", *score(en_pairs, a), ms,
                 index))
    a, ms, index = spelvane(bench, [english], en_pairs)
    rows.append(("English", "Spelvane (english.twl alone)", *score(en_pairs, a), ms, index))
    if shutil.which("aspell"):
        a, ms = ispell(["aspell", "-a", "--lang=en", "--sug-mode=normal"], en_pairs, False)
        rows.append(("English", "aspell -a --lang=en (normal)", *score(en_pairs, a), ms, None))
    if shutil.which("hunspell"):
        a, ms = ispell(["hunspell", "-a", "-d", "en_US"], en_pairs, False)
        rows.append(("English", "hunspell -a -d en_US", *score(en_pairs, a), ms, None))
    a, ms, index = spelvane(bench, [german], de_pairs)
    rows.append(("German", "Spelvane (german.twl)", *score(de_pairs, a), ms, index))
    if shutil.which("aspell"):
        a, ms = ispell(["aspell", "-a", "--lang=de", "--encoding=utf-8"], de_pairs, True)
        rows.append(("German", "aspell -a --lang=de (normal)", *score(de_pairs, a), ms, None))

    print(f"{'tuning' if tuning else 'held-out'} draws: {len(en_pairs)} English pairs, "
          f"{len(de_pairs)} German typos\n")
    print("| | program | first | top five | ms a word | index ms |")
    print("|---|---|---:|---:|---:|---:|")
    for lang, name, first, top, ms, index in rows:
        shown = "" if index is None else f"{index:.0f}"
        print(f"| {lang} | {name} | {first:.1f} % | {top:.1f} % | {ms:.3f} | {shown} |")


if __name__ == "__main__":
    main()

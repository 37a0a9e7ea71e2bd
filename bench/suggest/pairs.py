#!/usr/bin/env python3
"""Draws misspelling/correction pairs from Debian's codespell data for the measurement.

pairs.py DICTIONARY WORD_LIST SEED COUNT [EXCLUDE]: the pairs of one lower-case misspelling and
one lower-case correction whose misspelling the word list does not hold and whose correction
it holds, COUNT of them drawn with the seed, without those of the file EXCLUDE; one pair a
line, misspelling, a tab, correction. The pairs are data for measuring only: they go into no
list and no table of the checker.
"""
import random
import re
import sys


def words_of(path):
    words = set()
    with open(path, encoding="latin-1") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] != "end-of-file":
                words.add(parts[0])
    return words


def main():
    dictionary, word_list, seed, count = sys.argv[1:5]
    exclude = set()
    if len(sys.argv) > 5:
        with open(sys.argv[5]) as f:
            exclude = {tuple(line.rstrip("\n").split("\t")) for line in f}
    known = words_of(word_list)
    plain = re.compile(r"^[a-z]+$")
    pairs = []
    with open(dictionary, encoding="utf-8") as f:
        for line in f:
            typo, _, rest = line.rstrip("\n").partition("->")
            fixes = [w.strip() for w in rest.split(",") if w.strip()]
            if len(fixes) != 1 or not plain.match(typo) or not plain.match(fixes[0]):
                continue
            if typo in known or fixes[0] not in known:
                continue
            if (typo, fixes[0]) not in exclude:
                pairs.append((typo, fixes[0]))
    pairs.sort()
    random.Random(int(seed)).shuffle(pairs)
    for typo, fix in pairs[: int(count)]:
        print(f"{typo}\t{fix}")


if __name__ == "__main__":
    main()

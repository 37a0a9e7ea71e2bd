#!/usr/bin/env python3
"""One-edit typos of German words, for the measurement of suggestions.

german_pairs.py WORD_LIST SEED COUNT: COUNT words of the word list (in the checker's form),
drawn with the seed, each with one edit (a letter left out, added, replaced, or two neighbours
swapped) that makes no word of the list; one pair a line, typo, a tab, word, both in the
checker's form.
"""
import random
import sys

FORMS = {'\\"a@': "ä", '\\"o@': "ö", '\\"u@': "ü", "\\ss@": "ß", "\\'e@": "é"}
LETTERS = "abcdefghijklmnopqrstuvwxyzäöüß"


def to_text(word):
    for form, letter in FORMS.items():
        word = word.replace(form, letter)
    return word


def to_form(text):
    for form, letter in FORMS.items():
        text = text.replace(letter, form)
    return text


def main():
    word_list, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    words = []
    with open(word_list, encoding="latin-1") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] != "end-of-file":
                words.append(parts[0])
    known = set(words)
    words.sort()
    rng = random.Random(seed)
    pairs = []
    while len(pairs) < count:
        word = rng.choice(words)
        text = to_text(word)
        if "\\" in text or len(text) < 4 or not all(c in LETTERS for c in text):
            continue
        i = rng.randrange(len(text))
        kind = rng.choice(["delete", "insert", "replace", "swap"])
        if kind == "delete":
            typo = text[:i] + text[i + 1:]
        elif kind == "insert":
            typo = text[:i] + rng.choice(LETTERS) + text[i:]
        elif kind == "replace":
            typo = text[:i] + rng.choice(LETTERS) + text[i + 1:]
        else:
            if i + 1 >= len(text):
                continue
            typo = text[:i] + text[i + 1] + text[i] + text[i + 2:]
        if to_form(typo) in known or typo == text:
            continue
        pairs.append((to_form(typo), word))
    for typo, word in pairs:
        print(f"{typo}\t{word}")


if __name__ == "__main__":
    main()

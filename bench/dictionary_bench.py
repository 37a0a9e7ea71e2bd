#!/usr/bin/env python3
"""The check run's speed with option -d beside the run without it, on the corpus files.

Runs `Spelvane -c -n -o /dev/null` on each file with its shipped info file and word list, and
the same with `-d de_DE` or `-d en_US`, the two in turn (so that a machine whose load changes
slows both alike), and prints the medians and the median of the ratios of each pair. Figures
only: nothing passes or fails on time.

usage: bench/dictionary_bench.py [-b BINARY] [-r RUNS] [-c CPUS] [FILE...]
  -b  the checker (default $SPELVANE_BIN, else build/release/Spelvane)
  -r  pairs of runs per file (default 11)
  -c  run pinned to these processors with taskset (e.g. 8-11; default: no pinning)
  FILE: corpus file names (default en-big.tex de-all.tex de-latin1-all.tex de-quote-all.tex)
The corpus is $SPELVANE_CORPUS (default /tmp/spelvane-corpus; ../shared/corpus/build.sh makes
it); the word lists are those the build made beside the checker (../data/ from its folder, or
data/ in the build folder).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser(add_help=True)
    parser.add_argument("-b", default=os.environ.get("SPELVANE_BIN",
                                                     os.path.join(REPO, "build/release/Spelvane")))
    parser.add_argument("-r", type=int, default=11)
    parser.add_argument("-c", default="")
    parser.add_argument("files", nargs="*",
                        default=["en-big.tex", "de-all.tex", "de-latin1-all.tex",
                                 "de-quote-all.tex"])
    args = parser.parse_args()
    corpus = os.environ.get("SPELVANE_CORPUS", "/tmp/spelvane-corpus")
    lists = os.path.join(os.path.dirname(os.path.abspath(args.b)), "data")
    data = os.path.join(REPO, "data")
    print("checker %s, %d pairs a file%s" % (args.b, args.r,
                                            ", processors " + args.c if args.c else ""))
    for name in args.files:
        german = name.startswith("de")
        info = os.path.join(data, "german-latin1.inf" if "latin1" in name else
                            "german.inf" if german else "Spelvane.inf")
        word_list = os.path.join(lists, "german.twl" if german else "english.twl")
        text = os.path.join(corpus, name)
        for needed in (args.b, info, word_list, text):
            if not os.path.exists(needed):
                sys.exit("dictionary_bench: no %s" % needed)
        plain = [args.b, "-c", "-n", "-i", info, "-o", "/dev/null", text, word_list]
        if args.c:
            plain = ["taskset", "-c", args.c] + plain
        with_d = plain + ["-d", "de_DE" if german else "en_US"]
        without, with_dictionary = [], []
        for i in range(args.r):
            pair = [(plain, without), (with_d, with_dictionary)]
            for command, times in pair if i % 2 == 0 else reversed(pair):
                start = time.perf_counter()
                subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
                times.append(time.perf_counter() - start)
        ratios = [b / a for a, b in zip(without, with_dictionary)]
        print("%-20s without -d %.3f s  with -d %.3f s  (medians)  ratio %.2f" % (
            name, statistics.median(without), statistics.median(with_dictionary),
            statistics.median(ratios)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Helper of bench/devset/measure.sh: job lists, typo injection, tallies, categories.

Subcommands (all paths absolute; W is the work directory of one run):
  jobs-clean W      job lines of the clean runs (read by measure.sh, run with xargs -P)
  inject W          put typos into copies of the prose files under W/tree, write W/typos.tsv
  jobs-typo W       job lines of the runs on the files with typos
  tally W           print the tables (reports by kind per 1000 words, recall)
  categories W      sort the remaining unknown-word lines into categories, write a sample

W/setup.tsv (written by measure.sh) names the devdocs folder, the word lists and the seed.
Everything is deterministic: sorted inputs, a seed per file from its path.
"""
import collections
import hashlib
import os
import random
import re
import subprocess
import sys

# --------------------------------------------------------------------------- set-up


def read_setup(w):
    s = {}
    with open(os.path.join(w, "setup.tsv"), encoding="utf-8") as f:
        for line in f:
            k, _, v = line.rstrip("\n").partition("\t")
            s[k] = v
    return s


def manifest(dev):
    rows = {}
    with open(os.path.join(dev, "MANIFEST.tsv"), encoding="utf-8") as f:
        head = f.readline().rstrip("\n").split("\t")
        for line in f:
            r = dict(zip(head, line.rstrip("\n").split("\t")))
            r["rel"] = "%s/%s/%s" % (r["lang"], r["repo"].replace("/", "+"), r["path"])
            rows[r["rel"]] = r
    return rows


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return [l.strip() for l in f if l.strip()]


def project_of(rel):
    return rel.split("/")[1]


# Spelvane set-ups: name, language, word lists (from the data dir), hunspell dictionary.
CONFIGS = [
    ("en", "en", ["english.twl"], None),
    ("de+en", "de", ["german.twl", "english.twl"], "de_DE"),
    ("de", "de", ["german.twl"], "de_DE"),
]
PRIMARY = {"en": "en", "de": "de+en"}
PEERS = ["aspell", "hunspell", "cspell"]


def files_of(dev, lang):
    return read_list(os.path.join(dev, lang + ".list"))


def mains_of(dev, lang):
    return read_list(os.path.join(dev, lang + ".mains"))


def out_path(w, tool, tree, rel):
    return os.path.join(w, "out", tool + "-" + tree, rel + ".txt")


def encoding_of(man, rel):
    r = man.get(rel)
    return "iso-8859-1" if r and r["encoding"] == "8bit" else "utf-8"


def jobs(w, tree):
    """Job lines: tool, config, lang, folder, file, output, encoding (tab-separated)."""
    s = read_setup(w)
    dev = s["devdocs"]
    man = manifest(dev)
    root = dev if tree == "clean" else os.path.join(w, "tree")
    out = []
    for lang in ("en", "de"):
        rels = files_of(dev, lang)
        mains = [("main", r) for r in mains_of(dev, lang)]
        for kind, rel in [("file", r) for r in rels] + mains:
            folder, name = os.path.split(os.path.join(root, rel))
            for cname, clang, _l, _d in CONFIGS:
                if clang != lang:
                    continue
                tool = "spelvane:" + cname + (":main" if kind == "main" else "")
                o = out_path(w, "spelvane-" + cname + ("-main" if kind == "main" else ""), tree, rel)
                out.append((tool, cname, lang, folder, name, o, encoding_of(man, rel)))
            if kind == "main":
                continue
            for peer in ("aspell", "hunspell"):
                out.append((peer, lang, lang, folder, name, out_path(w, peer, tree, rel),
                            encoding_of(man, rel)))
        # cspell: one run per project with every prose file of it (its start-up is a second)
        byproj = collections.OrderedDict()
        for rel in rels:
            byproj.setdefault(project_of(rel), []).append(rel)
        for proj, prels in byproj.items():
            folder = os.path.join(root, lang, proj)
            names = " ".join(r.split("/", 2)[2] for r in prels)
            out.append(("cspell", lang, lang, folder, names,
                        os.path.join(w, "out", "cspell-" + tree, lang, proj + ".txt"), "utf-8"))
    for j in out:
        print("\t".join(j))


# --------------------------------------------------------------------------- prose scanner
# Marks every byte of a file: 0 prose, 1 comment, 2 math, 3 code (verbatim-like environment),
# 4 command, its passed-over arguments, preamble, picture; 5 inline code (\verb, \texttt, ...).

MATH_ENVS = set()
for e in ("equation", "align", "gather", "multline", "eqnarray", "flalign", "alignat",
          "math", "displaymath", "dmath", "subequations_"):
    MATH_ENVS.add(e)
    MATH_ENVS.add(e + "*")
CODE_ENVS = {"verbatim", "verbatim*", "Verbatim", "Verbatim*", "lstlisting", "minted",
             "BVerbatim", "LVerbatim", "alltt", "comment", "filecontents", "filecontents*",
             "code", "lstlisting*"}
PICTURE_ENVS = {"tikzpicture", "picture", "pspicture", "axis", "feynman", "feynhand",
                "forest", "circuitikz", "tikzcd", "pgfpicture", "dot2tex"}
INLINE_CODE = {"texttt", "code", "path", "file", "filename", "url", "nolinkurl", "mintinline",
               "lstinline", "verb", "cmd", "command", "ttfamily_"}
# brace arguments passed over after these commands (optional [...] are passed over after any)
SKIP_ARGS = {}
for n in ("label ref eqref pageref cref Cref autoref nameref vref cpageref Vref labelcref "
          "cite citep citet citealp citealt Citet Citep citeauthor citeyear citeyearpar "
          "parencite Parencite textcite Textcite autocite Autocite footcite fullcite "
          "smartcite nocite cites parencites supercite "
          "usepackage RequirePackage documentclass LoadClass input include includeonly subfile "
          "includegraphics includepdf graphicspath bibliography bibliographystyle "
          "addbibresource href hyperref color pagecolor textcolor colorbox hypersetup lstset "
          "pgfplotsset tikzset usetikzlibrary usepgfplotslibrary ac acs acl acf acp acsp aclp "
          "acfp Ac Acl Acf Acp acused acsu acrshort acrlong acrfull Acrshort Acrlong gls Gls "
          "glspl Glspl glsadd glsentrytext index si num unit pagestyle thispagestyle "
          "pagenumbering bibitem hspace vspace hspace* vspace* selectlanguage "
          "foreignlanguage nomenclature cline hline_ setstretch linespread lstinputlisting "
          "inputminted usemintedstyle setminted newcounter acro begin end "
          "fontsize_ titleformat_ geometry captionsetup setkomafont addtokomafont "
          "KOMAoptions KOMAoption setcapindent enlargethispage newpage_ mbox_ "
          "scalebox phantom hphantom vphantom tag ensuremath lstloadlanguages lstalias "
          "newlength forestset pgfkeys acsetup glossarystyle sisetup tikzstyle").split():
    SKIP_ARGS[n] = 1
for n in ("newcommand renewcommand providecommand newcommand* renewcommand* providecommand* "
          "setlength addtolength setcounter addtocounter SI qty newtheorem newacronym "
          "DeclareAcronym newglossaryentry multicolumn multirow resizebox newcolumntype "
          "newmintedfile newminted rule fontsize DeclareMathOperator DeclareMathOperator* "
          "renewcaptionname addto lstdefinelanguage lstdefinestyle").split():
    SKIP_ARGS[n] = 2
SKIP_ARGS["mapleinline"] = 4
for n in ("newenvironment renewenvironment newenvironment* renewenvironment* definecolor "
          "lstnewenvironment DefineVerbatimEnvironment titleformat").split():
    SKIP_ARGS[n] = 3
ENV_ARGS = {"tabular": 1, "tabular*": 2, "tabularx": 2, "tabulary": 2, "array": 1,
            "longtable": 1, "longtable*": 1, "minipage": 1, "wrapfigure": 2, "subfigure": 1,
            "multicols": 1, "tabu": 1, "xltabular": 2, "thebibliography": 1,
            "acronym": 0, "otherlanguage": 1, "table": 0, "figure": 0}


# a group that begins with "key=" or "key/.style=" (after blanks and comment lines)
KEYS_RE = re.compile(r"[ \t]*\n?[ \t]*(\{)(?:\s*%[^\n]*\n)*\s*[A-Za-z][\w /.-]{0,30}=")


def project_code_envs(projdir):
    """Environments a project defines as code (\\lstnewenvironment, \\newminted, ...)."""
    envs = set()
    for dp, dn, fn in os.walk(projdir):
        dn.sort()
        for f in sorted(fn):
            p = os.path.join(dp, f)
            try:
                t = open(p, "rb").read().decode("latin-1")
            except OSError:
                continue
            for m in re.finditer(r"\\(lstnewenvironment|DefineVerbatimEnvironment|"
                                 r"RecustomVerbatimEnvironment)\*?\s*\{([^}]+)\}", t):
                envs.add(m.group(2).strip())
            for m in re.finditer(r"\\newminted(\[([^\]]+)\])?\s*\{([^}]+)\}", t):
                envs.add(m.group(2) or (m.group(3).strip() + "code"))
    return envs


def skip_group(t, i, n):
    """Returns the end of a brace group that starts at t[i] == '{' (nested, escapes kept)."""
    depth = 0
    while i < n:
        c = t[i]
        if c == "\\":
            i += 2
            continue
        if c == "%":
            j = t.find("\n", i)
            i = n if j < 0 else j
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return n


def skip_opt(t, i, n):
    """Returns the end of a [...] that starts at t[i] == '[' (braces inside are skipped)."""
    depth = 0
    while i < n:
        c = t[i]
        if c == "{":
            i = skip_group(t, i, n)
            continue
        if c == "\\":
            i += 2
            continue
        if c == "[":
            depth += 1
        elif c == "]":
            depth -= 1
            if depth == 0:
                return i + 1
        elif c == "\n" and t.startswith("\n", i + 1):
            return i  # a paragraph ends an unclosed bracket
        i += 1
    return n


def blanks(t, i, n):
    while i < n and t[i] in " \t\n":
        if t[i] == "\n" and i + 1 < n and t[i + 1] == "\n":
            break
        i += 1
    return i


def scan(t, code_envs):
    n = len(t)
    mask = bytearray(n)
    begin_doc = t.find("\\begin{document}")
    i = 0
    if begin_doc >= 0:
        for k in range(begin_doc):
            mask[k] = 4
        i = begin_doc
    while i < n:
        c = t[i]
        if c == "%":
            j = t.find("\n", i)
            j = n if j < 0 else j
            mask[i:j] = b"\x01" * (j - i)
            i = j
            continue
        if c == "$":
            dbl = t.startswith("$$", i)
            j = t.find("$$" if dbl else "$", i + (2 if dbl else 1))
            while j > 0 and t[j - 1] == "\\":
                j = t.find("$$" if dbl else "$", j + 1)
            j = n if j < 0 else j + (2 if dbl else 1)
            mask[i:j] = b"\x02" * (j - i)
            i = j
            continue
        if c != "\\":
            i += 1
            continue
        # a control sequence
        m = re.compile(r"\\([A-Za-z@]+\*?|.)", re.S).match(t, i)
        if not m:
            mask[i] = 4
            i += 1
            continue
        name = m.group(1)
        j = m.end()
        if name in ("[", "("):
            close = "\\]" if name == "[" else "\\)"
            k = t.find(close, j)
            k = n if k < 0 else k + 2
            mask[i:k] = b"\x02" * (k - i)
            i = k
            continue
        if name in ("verb", "verb*"):
            if j < n:
                k = t.find(t[j], j + 1)
                k = n if k < 0 else k + 1
            else:
                k = n
            mask[i:k] = b"\x05" * (k - i)
            i = k
            continue
        if name == "begin":
            mb = re.compile(r"\s*\{([^}]*)\}").match(t, j)
            if mb:
                env = mb.group(1).strip()
                k = mb.end()
                kind = 2 if env in MATH_ENVS else 3 if (env in CODE_ENVS or env in code_envs) \
                    else 4 if env in PICTURE_ENVS else 0
                if kind:
                    end = t.find("\\end{" + env + "}", k)
                    end = n if end < 0 else end + len("\\end{" + env + "}")
                    mask[i:end] = bytes([kind]) * (end - i)
                    i = end
                    continue
                mask[i:k] = b"\x04" * (k - i)
                i = k
                nargs = ENV_ARGS.get(env, 0)
                while True:
                    k = blanks(t, i, n)
                    if k < n and t[k] == "[":
                        e = skip_opt(t, k, n)
                    elif k < n and t[k] == "{" and nargs > 0:
                        e = skip_group(t, k, n)
                        nargs -= 1
                    else:
                        break
                    mask[i:e] = b"\x04" * (e - i)
                    i = e
                continue
        mask[i:j] = b"\x04" * (j - i)
        i = j
        base = name.rstrip("*")
        if name in ("lstinline", "mintinline"):
            k = blanks(t, i, n)
            if k < n and t[k] == "[":
                k = skip_opt(t, k, n)
            if name == "mintinline" and k < n and t[k] == "{":
                k = skip_group(t, k, n)
            if k < n and t[k] == "{":
                e = skip_group(t, k, n)
            elif k < n:
                e = t.find(t[k], k + 1)
                e = n if e < 0 else e + 1
            else:
                e = n
            mask[i:e] = b"\x05" * (e - i)
            i = e
            continue
        if name == "def":
            k = t.find("{", i)
            e = n if k < 0 else skip_group(t, k, n)
            mask[i:e] = b"\x04" * (e - i)
            i = e
            continue
        nargs = SKIP_ARGS.get(name, SKIP_ARGS.get(base, 0))
        mk = KEYS_RE.match(t, i)
        if mk and not nargs and base not in INLINE_CODE:  # {key=value, ...} after any command
            e = skip_group(t, mk.start(1), n)
            mask[i:e] = b"\x04" * (e - i)
            i = e
            continue
        if base in ("newcommand", "renewcommand", "providecommand", "newlength"):
            mc = re.compile(r"\s*\*?\s*(\\[A-Za-z@]+|\\.)").match(t, i)
            if mc:  # the name written without braces: \newcommand\name{...}
                mask[i:mc.end()] = b"\x04" * (mc.end() - i)
                i = mc.end()
                nargs -= 1
        inline = base in INLINE_CODE
        first = True
        while True:
            k = blanks(t, i, n) if not first or nargs or inline else i
            if k < n and t[k] == "*" and first:
                k += 1
            if k < n and t[k] == "[":
                e = skip_opt(t, k, n)
                mask[i:e] = b"\x04" * (e - i)
            elif k < n and t[k] == "{" and (nargs > 0 or inline):
                e = skip_group(t, k, n)
                mask[i:e] = (b"\x05" if inline else b"\x04") * (e - i)
                if inline:
                    inline = False
                else:
                    nargs -= 1
            else:
                break
            i = e
            first = False
    return mask


def load_text(path):
    return open(path, "rb").read().decode("latin-1")


# --------------------------------------------------------------------------- reports

KIND_NAMES = ["unknown", "punctuation", "capital", "other"]


def kind_of(msg):
    if msg.startswith("missing space after ") or msg.startswith("extra space before "):
        return "punctuation"
    if msg == "capital letter expected after presumed end of sentence":
        return "capital"
    if msg and " " not in msg:
        return "unknown"
    return "other"


OTHER_FILE_RE = re.compile(r"([^:]+):(\d+):(\d+):(.*)$")


def read_report(path, name, others=None):
    """Report lines of a run with -f on file NAME: (line, col, message). The lines of the
    files it includes (follow_inputs) go to OTHERS as (file, line, col, message), or are left
    out when OTHERS is None."""
    out = []
    pre = name + ":"
    try:
        f = open(path, "rb")
    except OSError:
        return None
    with f:
        for raw in f:
            line = raw.decode("latin-1").rstrip("\n")
            if line.startswith(pre):
                line = line[len(pre):]
            else:
                mo = OTHER_FILE_RE.match(line)
                if mo and not re.match(r"\d+$", mo.group(1)):
                    if others is not None:
                        others.append((mo.group(1), int(mo.group(2)), int(mo.group(3)), mo.group(4)))
                    continue
            m = re.match(r"(\d+):(\d+):(.*)$", line)
            if m:
                out.append((int(m.group(1)), int(m.group(2)), m.group(3)))
            elif line:
                out.append((0, 0, line))
    return out


def reached_files(console, rel):
    """The files a main document's check reached: itself and each "(NAME" line that the
    console shows for a file it includes (follow_inputs), as paths of the set."""
    out = {rel}
    folder = os.path.dirname(rel)
    try:
        with open(console, "rb") as f:
            lines = f.read().decode("latin-1").split("\n")
    except OSError:
        return out
    for line in lines[1:]:
        if line.startswith("(") and ":" not in line:
            out.add(os.path.normpath(os.path.join(folder, line[1:])))
    return out


def read_words(path):
    try:
        with open(path, "rb") as f:
            return [l.decode("utf-8", "replace").strip() for l in f if l.strip()]
    except OSError:
        return None


def read_cspell(w, tree, lang, proj):
    """cspell lines per file of a project: {path-in-project: [word, ...]}."""
    res = collections.defaultdict(list)
    p = os.path.join(w, "out", "cspell-" + tree, lang, proj + ".txt")
    try:
        f = open(p, "rb")
    except OSError:
        return None
    with f:
        for raw in f:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            m = re.match(r"(.*?):(\d+):(\d+) - Unknown word \((.*?)\)", line)
            if m:
                res[m.group(1)].append(m.group(4))
    return res


def load_wordset(paths):
    s = set()
    for p in paths:
        with open(p, "rb") as f:
            for raw in f:
                word = raw.split(b"\t", 1)[0].strip().decode("latin-1")
                if word and word != "end-of-file":
                    s.add(word)
    return s


# --------------------------------------------------------------------------- typos

QWERTY = ["qwertyuiop", "asdfghjkl", "zxcvbnm"]
QWERTZ = ["qwertzuiop", "asdfghjkl", "yxcvbnm"]


def neighbours(rows):
    pos = {}
    for r, row in enumerate(rows):
        for c, ch in enumerate(row):
            pos[ch] = (r, c)
    nb = {}
    for ch, (r, c) in pos.items():
        nb[ch] = sorted(o for o, (r2, c2) in pos.items()
                        if o != ch and abs(r2 - r) <= 1 and abs((c2 + 0.5 * r2) - (c + 0.5 * r)) <= 1)
    return nb


NB = {"en": neighbours(QWERTY), "de": neighbours(QWERTZ)}
BOUND = " \t\n.,;:!?()"
WORD_RE = re.compile(r"(?<![^\s.,;:!?()])([A-Za-z][a-z]{4,})(?![^\s.,;:!?()])")
OPS = ["deletion", "insertion", "substitution", "transposition"]


def make_typo(word, op, rng, nb):
    n = len(word)
    if op == "deletion":
        k = rng.randrange(1, n)
        return word[:k] + word[k + 1:]
    if op == "insertion":
        k = rng.randrange(1, n + 1)
        near = nb.get(word[k - 1].lower()) or ["e"]
        return word[:k] + rng.choice(near) + word[k:]
    if op == "substitution":
        k = rng.randrange(1, n)
        near = nb.get(word[k]) or ["e"]
        return word[:k] + rng.choice(near) + word[k + 1:]
    k = rng.randrange(1, n - 1)
    if word[k] == word[k + 1]:
        return None
    return word[:k] + word[k + 1] + word[k] + word[k + 2:]


def inject(w):
    s = read_setup(w)
    dev = s["devdocs"]
    per_file = int(s["per_file"])
    seed = s["seed"]
    lists = s["lists"]
    rows = []
    words_en = load_wordset([os.path.join(lists, "english.twl")])
    words_de = load_wordset([os.path.join(lists, "german.twl")]) | words_en
    envs_cache = {}
    for lang in ("en", "de"):
        known = words_en if lang == "en" else words_de
        for rel in files_of(dev, lang):
            proj = project_of(rel)
            if proj not in envs_cache:
                envs_cache[proj] = project_code_envs(os.path.join(dev, lang, proj))
            src = os.path.join(dev, rel)
            t = load_text(src)
            mask = scan(t, envs_cache[proj])
            name = os.path.basename(rel)
            rep = read_report(out_path(w, "spelvane-" + PRIMARY[lang], "clean", rel), name) or []
            spans = collections.defaultdict(list)
            for ln, col, msg in rep:
                if kind_of(msg) == "unknown":
                    spans[ln].append((col, col + len(msg)))
            lower = t.lower()
            lines = t.split("\n")
            starts = [0]
            for l in lines[:-1]:
                starts.append(starts[-1] + len(l) + 1)
            cands = []
            for li, l in enumerate(lines):
                for m in WORD_RE.finditer(l):
                    a = starts[li] + m.start()
                    b = starts[li] + m.end()
                    if any(mask[k] for k in range(a, b)):
                        continue
                    tok = re.search(r"\S*$", l[:m.start()]).group(0) + m.group(1) + \
                        re.match(r"\S*", l[m.end():]).group(0)
                    if "/" in tok or "@" in tok or "www." in tok:  # URLs, paths, mail
                        continue
                    col = m.start() + 1
                    if any(c0 < col + len(m.group(1)) and col < c1 for c0, c1 in spans[li + 1]):
                        continue
                    cands.append((li, m.start(), m.group(1)))
            h = hashlib.sha256((seed + "\0" + rel).encode()).hexdigest()
            rng = random.Random(int(h[:16], 16))
            rng.shuffle(cands)
            used_lines = set()
            used = set()
            chosen = []
            for li, c0, word in cands:
                if len(chosen) >= per_file:
                    break
                if li in used_lines:
                    continue
                for _try in range(8):
                    op = OPS[rng.randrange(4)]
                    typo = make_typo(word, op, rng, NB[lang])
                    if not typo or typo == word or typo.lower() in known or \
                            typo.lower() in used or typo.lower() in lower:
                        continue
                    chosen.append((li, c0, word, typo, op))
                    used_lines.add(li)
                    used.add(typo.lower())
                    break
            chosen.sort()
            for li, c0, word, typo, op in chosen:
                lines[li] = lines[li][:c0] + typo + lines[li][c0 + len(word):]
                rows.append((lang, proj, rel, li + 1, c0 + 1, word, typo, op))
            dst = os.path.join(w, "tree", rel)
            with open(dst, "wb") as f:
                f.write("\n".join(lines).encode("latin-1"))
    with open(os.path.join(w, "typos.tsv"), "w", encoding="utf-8") as f:
        f.write("lang\tproject\tfile\tline\tcol\tword\ttypo\top\n")
        for r in rows:
            f.write("\t".join(str(x) for x in r) + "\n")
    n = collections.Counter(r[0] for r in rows)
    print("typos: en %d, de %d" % (n["en"], n["de"]), file=sys.stderr)


# --------------------------------------------------------------------------- tally


def per1000(x, words):
    return "%.1f" % (1000.0 * x / words) if words else "-"


def tally(w):
    s = read_setup(w)
    dev = s["devdocs"]
    man = manifest(dev)
    typos = collections.defaultdict(list)
    with open(os.path.join(w, "typos.tsv"), encoding="utf-8") as f:
        f.readline()
        for line in f:
            lang, proj, rel, ln, col, word, typo, op = line.rstrip("\n").split("\t")
            typos[rel].append((int(ln), int(col), word, typo, op))
    problems = []
    misses = []
    # counts[lang][proj][column] ; column = tool:kind or tool:recall
    counts = collections.defaultdict(lambda: collections.defaultdict(collections.Counter))
    mains = []
    for lang in ("en", "de"):
        cspell = {}
        for rel in files_of(dev, lang):
            proj = project_of(rel)
            c = counts[lang][proj]
            words = int(man[rel]["words"])
            c["files"] += 1
            c["words"] += words
            name = os.path.basename(rel)
            ty = typos.get(rel, [])
            c["typos"] += len(ty)
            for cname, clang, _l, _d in CONFIGS:
                if clang != lang:
                    continue
                rep = read_report(out_path(w, "spelvane-" + cname, "clean", rel), name)
                if rep is None:
                    problems.append("no report: spelvane %s %s" % (cname, rel))
                    rep = []
                for _ln, _col, msg in rep:
                    c[cname + ":" + kind_of(msg)] += 1
                trep = read_report(out_path(w, "spelvane-" + cname, "typo", rel), name) or []
                bylines = collections.defaultdict(list)
                for ln, col, msg in trep:
                    if kind_of(msg) == "unknown":
                        bylines[ln].append((col, col + len(msg)))
                for ln, col, word, typo, op in ty:
                    if any(a < col + len(typo) and col < b for a, b in bylines[ln]):
                        c[cname + ":found"] += 1
                        c[cname + ":found:" + op] += 1
                    elif cname == PRIMARY[lang]:
                        misses.append((cname, rel, ln, col, typo, op))
            for peer in (PEERS if s.get("peers", "1") == "1" else []):
                if peer == "cspell":
                    for tree in ("clean", "typo"):
                        if (tree, proj) not in cspell:
                            cspell[(tree, proj)] = read_cspell(w, tree, lang, proj)
                    inproj = rel.split("/", 2)[2]
                    cl = cspell[("clean", proj)]
                    tl = cspell[("typo", proj)]
                    clean = None if cl is None else cl.get(inproj, [])
                    typo_words = None if tl is None else tl.get(inproj, [])
                else:
                    clean = read_words(out_path(w, peer, "clean", rel))
                    typo_words = read_words(out_path(w, peer, "typo", rel))
                if clean is None or typo_words is None:
                    problems.append("no output: %s %s" % (peer, rel))
                    continue
                c[peer + ":unknown"] += len(clean)
                # hunspell's German dictionary keeps a closing full stop in the word
                tset = set(x.strip(".,;:!?'\"()").lower() for x in typo_words)
                for _ln, _col, word, typo, op in ty:
                    if typo.lower() in tset:
                        c[peer + ":found"] += 1
        for rel in mains_of(dev, lang):
            name = os.path.basename(rel)
            folder = os.path.dirname(rel)
            proj = project_of(rel)
            pfiles = [r for r in files_of(dev, lang) if project_of(r) == proj]
            for cname, clang, _l, _d in CONFIGS:
                if clang != lang:
                    continue
                others = []
                rep = read_report(out_path(w, "spelvane-" + cname + "-main", "clean", rel), name, others)
                k = collections.Counter(kind_of(m) for _a, _b, m in (rep or []))
                k.update(kind_of(m) for _f, _a, _b, m in others)
                reached = reached_files(out_path(w, "spelvane-" + cname + "-main", "clean", rel) + ".console", rel)
                # typos of the project's files, found through the main document
                tothers = []
                trep = read_report(out_path(w, "spelvane-" + cname + "-main", "typo", rel), name, tothers) or []
                bylines = collections.defaultdict(list)
                for ln, col, msg in trep:
                    if kind_of(msg) == "unknown":
                        bylines[(rel, ln)].append((col, col + len(msg)))
                for f, ln, col, msg in tothers:
                    if kind_of(msg) == "unknown":
                        bylines[(os.path.normpath(os.path.join(folder, f)), ln)].append((col, col + len(msg)))
                found = total = 0
                pfiles = [r for r in pfiles if r in reached]
                for r in pfiles:
                    for ln, col, word, typo, op in typos.get(r, []):
                        total += 1
                        if any(a < col + len(typo) and col < b for a, b in bylines[(r, ln)]):
                            found += 1
                words = sum(int(man[r]["words"]) for r in pfiles)
                mains.append((lang, proj, cname, rel, words, k, found, total))

    def table(lang, cname):
        print()
        print("### Spelvane, set-up %s: report lines per 1000 words of prose (lines in brackets)" % cname)
        print()
        print("| project | files | words | unknown | punctuation | capital | other | typos | recall |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
        tot = collections.Counter()
        for proj in sorted(counts[lang]):
            c = counts[lang][proj]
            tot.update(c)
            print("| %s | %d | %d | %s | %s | %s | %s | %d | %s |" % (
                (proj, c["files"], c["words"]) + tuple(
                    "%s (%d)" % (per1000(c[cname + ":" + k], c["words"]), c[cname + ":" + k])
                    for k in KIND_NAMES) + (c["typos"], pct(c[cname + ":found"], c["typos"]))))
        print("| **all %s** | %d | %d | %s | %s | %s | %s | %d | %s |" % (
            (lang, tot["files"], tot["words"]) + tuple(
                "%s (%d)" % (per1000(tot[cname + ":" + k], tot["words"]), tot[cname + ":" + k])
                for k in KIND_NAMES) + (tot["typos"], pct(tot[cname + ":found"], tot["typos"]))))
        print()
        print("recall by edit (%s): " % cname + ", ".join(
            "%s %s" % (op, pct(tot[cname + ":found:" + op], sum(1 for ty in typos_of(lang) if ty[4] == op)))
            for op in OPS))
        return tot

    def typos_of(lang):
        for rel, ty in typos.items():
            if rel.startswith(lang + "/"):
                for t in ty:
                    yield t

    def pct(a, b):
        return "%.1f %%" % (100.0 * a / b) if b else "-"

    print("# Spelvane on the development set")
    print()
    print("files: the prose .tex files of <lang>.list, each checked in its own folder; words: "
          "prose words (MANIFEST.tsv); typos: one edit each in words the checker accepted")
    for lang in ("en", "de"):
        print()
        print("## %s" % lang)
        tot = None
        for cname, clang, _l, _d in CONFIGS:
            if clang == lang:
                tot = table(lang, cname)
        print()
        print("### Side by side: unknown-word lines per 1000 words of prose / typo recall")
        print()
        cols = [c for c, cl, _l, _d in CONFIGS if cl == lang] + \
            (PEERS if s.get("peers", "1") == "1" else [])
        print("| project | " + " | ".join(cols) + " |")
        print("|---|" + "---:|" * len(cols))
        tot = collections.Counter()
        for proj in sorted(counts[lang]):
            c = counts[lang][proj]
            tot.update(c)
            print("| %s | " % proj + " | ".join(
                "%s / %s" % (per1000(c[k + ":unknown"], c["words"]), pct(c[k + ":found"], c["typos"]))
                for k in cols) + " |")
        print("| **all %s** | " % lang + " | ".join(
            "%s / %s" % (per1000(tot[k + ":unknown"], tot["words"]), pct(tot[k + ":found"], tot["typos"]))
            for k in cols) + " |")
        print()
        print("%s: %d files, %d words of prose, %d typos" % (lang, tot["files"], tot["words"], tot["typos"]))
    print()
    print("## Main documents (with follow_inputs they cover the files they include): report lines by kind")
    print()
    print("words: of the prose files that the main document reaches (itself and the files it")
    print("includes); typos: those of these files, found through the report of the main document")
    print()
    print("| lang | project | set-up | words | unknown per 1000 | unknown | punctuation | capital | other | recall |")
    print("|---|---|---|---:|---:|---:|---:|---:|---:|---:|")
    mtot = collections.defaultdict(collections.Counter)
    for lang, proj, cname, rel, words, k, found, total in mains:
        print("| %s | %s | %s | %d | %s | %s | %s |" % (lang, proj, cname, words,
            per1000(k["unknown"], words), " | ".join(str(k[x]) for x in KIND_NAMES), pct(found, total)))
        m = mtot[(lang, cname)]
        m["words"] += words
        m["found"] += found
        m["total"] += total
        m.update({x: k[x] for x in KIND_NAMES})
    for (lang, cname), m in sorted(mtot.items()):
        print("| **all %s** | | %s | %d | %s | %s | %s |" % (lang, cname, m["words"],
            per1000(m["unknown"], m["words"]), " | ".join(str(m[x]) for x in KIND_NAMES),
            pct(m["found"], m["total"])))
    with open(os.path.join(w, "misses.tsv"), "w", encoding="latin-1") as f:
        for cname, rel, ln, col, typo, op in misses:
            src = load_text(os.path.join(w, "tree", rel)).split("\n")[ln - 1]
            f.write("%s\t%s:%d:%d\t%s\t%s\t%s\n" % (cname, rel, ln, col, typo, op,
                                                 src[max(0, col - 60):col + 40].strip()))
    if problems:
        print()
        print("problems (%d):" % len(problems))
        for p in problems[:40]:
            print("  " + p)


# --------------------------------------------------------------------------- categories

CATS = ["URL or path", "code environment", "inline code (\\texttt, \\verb, ...)",
        "IPA transcription", "acronym defined in the document", "ALLCAPS acronym",
        "bib field word", "English in German", "compound", "known to hunspell (list gap)",
        "proper noun (capitalized)", "edit 1 from a listed word (possible real typo)",
        "field term (lowercase, repeated)", "other"]


def bib_words(projdir):
    words = set()
    field = re.compile(r"(?i)\b(author|editor|title|booktitle|journal|publisher|"
                       r"journaltitle|institution|school|organization|series)\s*=\s*")
    for dp, dn, fn in os.walk(projdir):
        dn.sort()
        for f in sorted(fn):
            if not f.lower().endswith(".bib"):
                continue
            t = load_text(os.path.join(dp, f))
            for m in field.finditer(t):
                i = m.end()
                if i < len(t) and t[i] == "{":
                    e = skip_group(t, i, len(t))
                elif i < len(t) and t[i] == '"':
                    e = t.find('"', i + 1)
                    e = len(t) if e < 0 else e
                else:
                    e = t.find(",", i)
                    e = len(t) if e < 0 else e
                for wd in re.findall(r"[A-Za-z\x80-\xff]+", t[i:e]):
                    words.add(wd.lower())
                    try:
                        words.add(wd.encode("latin-1").decode("utf-8").lower())
                    except UnicodeError:
                        pass
    return words


def acronyms(projdir):
    acr = set()
    pats = [r"\\acro\s*\{([^}]*)\}\s*(\[([^\]]*)\])?",
            r"\\newacronym\s*(\[[^\]]*\])?\s*\{([^}]*)\}\s*\{([^}]*)\}",
            r"\\DeclareAcronym\s*\{([^}]*)\}\s*\{[^}]*?short\s*=\s*([^,}]*)",
            r"\\newglossaryentry\s*\{([^}]*)\}\s*\{[^}]*?name\s*=\s*\{?([^,}]*)"]
    for dp, dn, fn in os.walk(projdir):
        for f in fn:
            if not re.search(r"\.(tex|sty|cls)$|^[^.]+$", f):
                continue
            t = load_text(os.path.join(dp, f))
            for p in pats:
                for m in re.finditer(p, t):
                    for g in m.groups():
                        if g:
                            for wd in re.findall(r"[A-Za-z]+", g):
                                acr.add(wd.lower())
    return acr


def source_token(line, col):
    """The letters of the source at a report's column, and the blank-delimited token there."""
    k = min(max(col - 1, 0), len(line))
    m = re.compile(r"[A-Za-z\x80-\xff\\\"'{}@-]+").match(line, k)
    run = m.group(0) if m else ""
    a = k
    while a > 0 and not line[a - 1].isspace():
        a -= 1
    b = k
    while b < len(line) and not line[b].isspace():
        b += 1
    return run, line[a:b]


def as_text(s):
    """The text of a latin-1-read string: its bytes as UTF-8 where they are, else as they are."""
    try:
        return s.encode("latin-1").decode("utf-8")
    except UnicodeError:
        return s


def splits(word, known):
    n = len(word)
    for k in range(4, n - 3):
        left, right = word[:k], word[k:]
        if left in known and right in known:
            return True
        if left.endswith("s") and left[:-1] in known and right in known and k > 4:
            return True
    return False


def edit1(word, known):
    letters = "abcdefghijklmnopqrstuvwxyz"
    n = len(word)
    for k in range(n):
        if word[:k] + word[k + 1:] in known:
            return True
    for k in range(n + 1):
        for ch in letters:
            if word[:k] + ch + word[k:] in known:
                return True
    for k in range(n):
        for ch in letters:
            if ch != word[k] and word[:k] + ch + word[k + 1:] in known:
                return True
    for k in range(n - 1):
        if word[:k] + word[k + 1] + word[k] + word[k + 2:] in known:
            return True
    return False


def hunspell_known(words, dic):
    """The words (as written) that hunspell's dictionary DIC accepts."""
    if not words:
        return set()
    data = "\n".join(sorted(words)) + "\n"
    r = subprocess.run(["hunspell", "-d", dic, "-G", "-i", "utf-8"], input=data.encode("utf-8", "replace"),
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return set(r.stdout.decode("utf-8", "replace").split())


def categories(w):
    s = read_setup(w)
    dev = s["devdocs"]
    lists = s["lists"]
    words_en = load_wordset([os.path.join(lists, "english.twl")])
    words_de = load_wordset([os.path.join(lists, "german.twl")])
    sample_n = int(s.get("sample", "30"))
    out_lines = []
    sample_lines = []
    for cname, lang, _l, _d in CONFIGS:
        known = words_en if cname == "en" else (words_de | words_en if cname == "de+en" else words_de)
        items = []
        for rel in files_of(dev, lang):
            name = os.path.basename(rel)
            rep = read_report(out_path(w, "spelvane-" + cname, "clean", rel), name) or []
            rep = [r for r in rep if kind_of(r[2]) == "unknown"]
            if not rep:
                continue
            t = load_text(os.path.join(dev, rel))
            lines = t.split("\n")
            items.append((rel, rep, t, lines))
        proj_info = {}
        freq = collections.defaultdict(collections.Counter)
        lowercase_seen = collections.defaultdict(set)
        for rel, rep, t, lines in items:
            proj = project_of(rel)
            for _ln, _col, msg in rep:
                freq[proj][msg] += 1
            for wd in re.findall(r"(?<![A-Za-z\\])[a-z]+", t):
                lowercase_seen[proj].add(wd)
        asked = set()
        for rel, rep, t, lines in items:
            for ln, col, msg in rep:
                run, _tok = source_token(lines[ln - 1] if 0 < ln <= len(lines) else "", col)
                asked.add(as_text(re.sub(r"[^A-Za-z\x80-\xff'-]", "", run)))
        asked = {a for a in asked if a}
        en_known = hunspell_known(asked, "en_US")
        main_known = en_known if lang == "en" else hunspell_known(asked, "de_DE")
        cat_count = collections.Counter()
        proj_cat = collections.defaultdict(collections.Counter)
        allrows = []
        for rel, rep, t, lines in items:
            proj = project_of(rel)
            if proj not in proj_info:
                pd = os.path.join(dev, lang, proj)
                proj_info[proj] = (bib_words(pd), acronyms(pd), project_code_envs(pd))
            bibw, acr, envs = proj_info[proj]
            mask = scan(t, envs)
            starts = [0]
            for l in lines[:-1]:
                starts.append(starts[-1] + len(l) + 1)
            for ln, col, msg in rep:
                line = lines[ln - 1] if 0 < ln <= len(lines) else ""
                run, tok = source_token(line, col)
                plain = as_text(re.sub(r"[^A-Za-z\x80-\xff'-]", "", run))
                pos = starts[ln - 1] + col - 1 if 0 < ln <= len(lines) else -1
                mk = mask[pos] if 0 <= pos < len(mask) else 0
                low = msg
                letters = re.sub(r"[^a-z]", "", low)
                if "://" in tok or "www." in tok or "@" in tok and "." in tok or \
                        re.search(r"(^|[{(])[~.]?/|[\w-]/[\w-]+\.\w{1,4}\b|\\\\?[a-z]+/|_", tok):
                    cat = "URL or path"
                elif mk == 3:
                    cat = "code environment"
                elif mk == 5:
                    cat = "inline code (\\texttt, \\verb, ...)"
                elif re.search("[\xc9\xca\xcb][\x80-\xbf]", tok):
                    cat = "IPA transcription"
                elif low in acr or (low.endswith("s") and low[:-1] in acr):
                    cat = "acronym defined in the document"
                elif re.match(r"^[A-Z][A-Z0-9]+s?$", plain) or re.match(r"^[A-Z]+[a-z]?[A-Z]+", plain):
                    cat = "ALLCAPS acronym"
                elif low in bibw:
                    cat = "bib field word"
                elif lang == "de" and (low in words_en or plain in en_known):
                    cat = "English in German"
                elif splits(low, known):
                    cat = "compound"
                elif lang == "en" and plain in main_known:
                    cat = "known to hunspell (list gap)"
                elif plain[:1].isupper() and (lang == "en" or low not in lowercase_seen[proj]) \
                        and not (lang == "de"):
                    cat = "proper noun (capitalized)"
                elif lang == "de" and plain[:1].isupper() and freq[proj][low] <= 2 and \
                        edit1(low, known):
                    cat = "edit 1 from a listed word (possible real typo)"
                elif lang == "de" and plain[:1].isupper():
                    cat = "proper noun (capitalized)"
                elif freq[proj][low] <= 2 and edit1(low, known):
                    cat = "edit 1 from a listed word (possible real typo)"
                elif plain.islower() and freq[proj][low] >= 3:
                    cat = "field term (lowercase, repeated)"
                else:
                    cat = "other"
                cat_count[cat] += 1
                proj_cat[proj][cat] += 1
                allrows.append((rel, ln, col, msg, cat, tok))
        total = sum(cat_count.values())
        out_lines.append("")
        out_lines.append("### Unknown-word lines by category, set-up %s (%d lines)" % (cname, total))
        out_lines.append("")
        out_lines.append("| category | lines | share |")
        out_lines.append("|---|---:|---:|")
        for cat in CATS:
            out_lines.append("| %s | %d | %.1f %% |" % (cat, cat_count[cat],
                                                     100.0 * cat_count[cat] / total if total else 0))
        h = hashlib.sha256(("sample\0" + cname).encode()).hexdigest()
        rng = random.Random(int(h[:16], 16))
        pick = sorted(rng.sample(range(len(allrows)), min(sample_n, len(allrows))))
        sample_lines.append("== sample, set-up %s" % cname)
        for k in pick:
            rel, ln, col, msg, cat, tok = allrows[k]
            sample_lines.append("%s:%d:%d\t%s\t%s\t%s" % (rel, ln, col, msg, cat, tok[:60]))
        with open(os.path.join(w, "categories-%s.tsv" % cname), "w", encoding="latin-1") as f:
            for rel, ln, col, msg, cat, tok in allrows:
                f.write("%s\t%d\t%d\t%s\t%s\t%s\n" % (rel, ln, col, msg, cat, tok))
    print("\n".join(out_lines))
    with open(os.path.join(w, "sample.txt"), "w", encoding="latin-1") as f:
        f.write("\n".join(sample_lines) + "\n")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    cmd, w = sys.argv[1], sys.argv[2]
    if cmd == "jobs-clean":
        jobs(w, "clean")
    elif cmd == "jobs-typo":
        jobs(w, "typo")
    elif cmd == "inject":
        inject(w)
    elif cmd == "tally":
        tally(w)
    elif cmd == "categories":
        categories(w)
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()

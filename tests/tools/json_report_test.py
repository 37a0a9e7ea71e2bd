#!/usr/bin/env python3
"""The JSON Lines report (-j) of a realistic document, read as a tool reads it: standard output
holds the report alone, one object a line, and the console texts are on standard error; every
object is valid under docs/report.schema.json (jsonschema); the objects are the lines of the
text form (-f) in their order, suggestions (-s) included; the character column is the one that Python's own UTF-8
decoder counts; all four kinds are there. Skipped without the jsonschema module.
Arguments: the build tree's Spelvane, the source tree, a work folder."""
import json
import os
import shutil
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed: skipped")
    sys.exit(77)

spelvane, src, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
case = os.path.join(src, "tests", "golden", "check-json-lines-of-a-latex-thesis")
for name in ("thesis.tex", "words.twl"):
    shutil.copy(os.path.join(case, name), work)
env = dict(os.environ, SPELL=os.path.join(src, "data"))


def run(*options):
    return subprocess.run([spelvane, "-c", "-n", *options, "-i", "Spelvane.inf", "thesis.tex",
                           "words.twl"], cwd=work, env=env, capture_output=True)


json_run = run("-j", "-e", "-s")
text_run = run("-f", "-e", "-s")
assert json_run.returncode == 2 and text_run.returncode == 2, (json_run, text_run)
assert json_run.stderr.startswith(b"This is Spelvane "), json_run.stderr
assert b"start parsing...\n" in json_run.stderr, json_run.stderr

with open(os.path.join(src, "docs", "report.schema.json")) as f:
    schema = json.load(f)
validator = jsonschema.Draft202012Validator(schema)
validator.check_schema(schema)

with open(os.path.join(work, "thesis.tex"), "rb") as f:
    lines = f.read().split(b"\n")

text_lines = [l for l in text_run.stdout.split(b"\n") if l.startswith(b"thesis.tex:")]
objects = [json.loads(l) for l in json_run.stdout.decode("utf-8").splitlines()]
assert len(objects) == len(text_lines) > 0, (objects, text_lines)
kinds = set()
for obj, text_line in zip(objects, text_lines):
    errors = [e.message for e in validator.iter_errors(obj)]
    assert not errors, (obj, errors)
    expected = "%s:%d:%d:%s" % (obj["file"], obj["line"], obj["column"], obj["message"])
    if obj["suggestions"]:
        expected += " -> " + ", ".join(obj["suggestions"])
    # The text form holds the bytes of the command line and the text as they are.
    assert expected.encode("utf-8") == text_line or expected.encode("latin-1") == text_line, (
        expected, text_line)
    before = lines[obj["line"] - 1][: obj["column"] - 1]
    characters = len(before.decode("utf-8", errors="surrogateescape")) + 1
    assert obj["char_column"] == characters, (obj, characters)
    kinds.add(obj["kind"])
assert kinds == {"unknown_word", "punctuation", "capital", "scanner"}, kinds
assert any(o["suggestions"] for o in objects), "no suggestions"
assert any(o["char_column"] != o["column"] for o in objects), "no line beyond ASCII"
print("json report: %d objects valid and equal to the text form" % len(objects))

#!/usr/bin/env python3
"""The VS Code task for real: runs the task's command with its arguments, in its folder, on a
file whose name has a blank, and reads the output line by line with the problem matcher's
regular expression, as VS Code does. Every report line must give its file, line, column and
message, and no other line may match.
Arguments: the build tree's Spelvane, the source tree, a work folder."""
import json
import os
import re
import shutil
import subprocess
import sys

spelvane, src, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
fixture = os.path.join(src, "tests", "tools", "fixture")
for name in ("Spelvane.inf", "english.twl"):
    shutil.copy(os.path.join(fixture, name), work)
shutil.copy(os.path.join(fixture, "paper.tex"), os.path.join(work, "my paper.tex"))

with open(os.path.join(src, "editors", "vscode", "tasks.json")) as f:
    task = json.load(f)["tasks"][0]
matcher = task["problemMatcher"]
pattern = matcher["pattern"]
assert task["command"] == "Spelvane" and task["type"] == "process", task
assert matcher["fileLocation"] == ["relative", "${fileDirname}"], matcher
assert task["options"]["cwd"] == "${fileDirname}", task

variables = {"${fileBasename}": "my paper.tex", "${fileDirname}": work}
args = [variables.get(a, a) for a in task["args"]]
env = {k: v for k, v in os.environ.items() if k != "SPELL"}
run = subprocess.run([spelvane] + args, cwd=work, env=env, capture_output=True, text=True)
assert run.returncode == 0 and run.stderr == "", (run.returncode, run.stderr)

# The expression uses only what JavaScript and Python read alike: classes, \d, groups, anchors.
assert re.fullmatch(r"[\^\[\]():+\\d.*$]*", pattern["regexp"]), pattern["regexp"]
expression = re.compile(pattern["regexp"])
found = []
for line in run.stdout.splitlines():
    m = expression.search(line)
    if m is None:
        continue
    found.append((m.group(pattern["file"]), int(m.group(pattern["line"])),
                  int(m.group(pattern["column"])), m.group(pattern["message"])))
want = [
    ("my paper.tex", 3, 6, "tezt -> text, this"),  # -s: the suggestions stay in the message
    ("my paper.tex", 4, 1, "capital letter expected after presumed end of sentence"),
    ("my paper.tex", 4, 34, "extra space before ,"),
    ("my paper.tex", 4, 35, "missing space after ,"),
    ("my paper.tex", 5, 7, "tezt -> text, this"),
]
if found != want:
    sys.exit(f"FAILED: the problem matcher found\n{found}\ninstead of\n{want}\nin\n{run.stdout}")
for file, _, _, _ in found:
    assert os.path.isfile(os.path.join(variables["${fileDirname}"], file)), file
# -n: no word list of unknown words is left beside the text.
assert not os.path.exists(os.path.join(work, "my paper.twl")), os.listdir(work)
print("vscode: the problem matcher reads every report line and nothing else")

#!/usr/bin/env bash
# The manual pages stay valid: groff with every warning, and mandoc's lint where it is
# installed, must have nothing to say about them.
#   $1 the source tree
set -eu
command -v groff >/dev/null 2>&1 || { echo "groff is not installed: skipped"; exit 77; }
status=0
for page in "$1"/man/*.1; do
  out=$(groff -man -ww -z "$page" 2>&1) || status=1
  [ -z "$out" ] || { echo "$out"; status=1; }
  if command -v mandoc >/dev/null 2>&1; then
    out=$(mandoc -T lint "$page" 2>&1) || status=1
    [ -z "$out" ] || { echo "$out"; status=1; }
  fi
done
exit $status

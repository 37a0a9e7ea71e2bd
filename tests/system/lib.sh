# Shared by the system tests, which need what a golden folder cannot hold (device nodes, FIFOs,
# links, signals, several processes): a fresh work folder, runs of the real binary, and exact
# comparisons of bytes and statuses. A test sources this with the binary as its argument.
set -u
SPELVANE=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/spelvane-system-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Ends the test as skipped (the status CTest is told about).
skip() {
    echo "SKIP: $*"
    exit 77
}

# Ends the test: 0 when every expectation held.
finish() {
    [ "$failures" -eq 0 ] && exit 0
    exit 1
}

# run ARGS...: runs Spelvane in the work folder; its output lands in .stdout and .stderr,
# its status in $status.
run() {
    "$SPELVANE" "$@" >.stdout 2>.stderr </dev/null
    status=$?
}

# expect_bytes FILE FORMAT: the file holds exactly what printf makes of the format.
expect_bytes() {
    printf "$2" >.want
    if ! cmp -s .want "$1"; then
        fail "$1 differs"
        echo "--- expected"; cat -A .want; echo "--- actual"; cat -A "$1" 2>&1
    fi
}

# expect_run STATUS STDOUT [STDERR]: the last run's status and exact output.
expect_run() {
    [ "$status" = "$1" ] || fail "status $status, expected $1"
    expect_bytes .stdout "$2"
    expect_bytes .stderr "${3:-}"
}

# expect_only NAMES...: the work folder holds exactly these names (besides the dot files).
expect_only() {
    local want have
    want=$(printf '%s\n' "$@" | sort)
    have=$(ls -1 | sort)
    [ "$want" = "$have" ] || fail "the folder holds: $(echo $have), expected: $(echo $want)"
}

banner='This is Spelvane 1.0, a spelling checker for TeX texts\n'

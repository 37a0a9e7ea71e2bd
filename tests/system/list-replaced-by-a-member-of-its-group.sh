# A word list replaced by a user who is not its owner but a member of its group keeps its
# group and its permission bits; the owner becomes that user, as nothing else is allowed. The
# run drops its privileges to a user and group that exist only as numbers.
. "$(dirname "$0")/lib.sh"
[ "$(id -u)" = 0 ] || skip "only root can start a run as another user"
command -v setpriv >/dev/null || skip "no setpriv(1)"
user=54321
group=54322
as_user() { setpriv --reuid="$user" --regid="$user" --groups="$group" -- "$@"; }
as_user true 2>/dev/null || skip "privileges cannot be dropped here"
as_user test -x "$SPELVANE" || skip "the user cannot run $SPELVANE"

mkdir shared
chmod 0777 shared
printf 'beta\t1\nalpha\t2\nend-of-file\t-1\n' > shared/list.twl
chown "0:$group" shared/list.twl
chmod 0664 shared/list.twl
cd shared || exit 1
as_user "$SPELVANE" -m list.twl >../.stdout 2>../.stderr </dev/null
status=$?
cd .. || exit 1
expect_run 0 "${banner}merging list.twl to list.twl ...\n(list.twl)(list.twl reorganizing...\n writing...\n)\n"
expect_bytes shared/list.twl 'alpha\t2\nbeta\t1\nend-of-file\t-1\n'
[ "$(stat -c '%u:%g %a' shared/list.twl)" = "$user:$group 664" ] ||
    fail "owner, group and bits are $(stat -c '%u:%g %a' shared/list.twl)"
[ "$(ls -A shared)" = list.twl ] || fail "shared holds: $(ls -A shared)"
finish

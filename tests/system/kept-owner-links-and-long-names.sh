# Replacing a list keeps its owner, group and permission bits; a list with two names shows
# the new content under both; a list name of 246 to 255 characters can be written.
. "$(dirname "$0")/lib.sh"
printf 'new\t2\nend-of-file\t-1\n' > new.twl
merged='new\t2\nold\t1\nend-of-file\t-1\n'

printf 'old\t1\nend-of-file\t-1\n' > list.twl
ln list.twl other.twl
inode=$(stat -c %i list.twl)
run -m list.twl new.twl
[ "$status" = 0 ] || fail "hard-linked merge ended with $status"
expect_bytes list.twl "$merged"
expect_bytes other.twl "$merged"
[ "$(stat -c %i list.twl)" = "$inode" ] || fail "the list lost its other name"
rm other.twl

if [ "$(id -u)" -eq 0 ]; then
    printf 'old\t1\nend-of-file\t-1\n' > list.twl
    chown 65534:65534 list.twl
    chmod 640 list.twl
    run -m list.twl new.twl
    [ "$status" = 0 ] || fail "merge ended with $status"
    expect_bytes list.twl "$merged"
    [ "$(stat -c %u:%g:%a list.twl)" = "65534:65534:640" ] ||
        fail "owner, group and bits are $(stat -c %u:%g:%a list.twl)"
fi

for length in 246 250 255; do
    name=$(head -c $((length - 4)) /dev/zero | tr '\0' 'w').twl
    printf 'old\t1\nend-of-file\t-1\n' > "$name"
    run -m "$name" new.twl
    [ "$status" = 0 ] || fail "a name of $length characters: status $status"
    expect_bytes "$name" "$merged"
    rm "$name"
done
expect_only list.twl new.twl
finish

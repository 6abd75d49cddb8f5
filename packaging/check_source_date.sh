#!/usr/bin/env bash
# Checks where the packages take their time from (SOURCE_DATE_EPOCH) when the source
# is not the top of a git clone: the source tree, as a tarball unpacked inside another
# git repository with a later commit, gives packages whose every file and member
# carries the time of debian/changelog's latest entry, not that repository's commit.
#   packaging/check_source_date.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "source date: FAILED: $*" >&2; exit 1; }

# Another repository, whose one commit is later than any entry of the changelog.
outer=$work/outer
git init -q "$outer"
git -C "$outer" -c user.name=someone -c user.email=someone@example.org commit -q --allow-empty \
    --date=@2000000000 -m "a later commit"
GIT_COMMITTER_DATE=@2000000000 git -C "$outer" -c user.name=someone -c user.email=someone@example.org \
    commit -q --amend --allow-empty --no-edit --date=@2000000000
[[ $(git -C "$outer" log -1 --format=%ct) == 2000000000 ]] || fail "the outer repository's commit time"
tree=$outer/unpacked/pelkin
mkdir -p "$tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | grep -zv '__pycache__/' |
    tar -c --null --no-recursion --ignore-failed-read -T -) | tar -x -C "$tree"

env -u SOURCE_DATE_EPOCH "$tree/scripts/package.sh" --output "$work/packages" --work "$work/deb" >"$work/build.log" 2>&1 ||
    fail "scripts/package.sh in the unpacked tree: $(tail -n 20 "$work/build.log")"
# ar_times DEB: the time in each member's header of the ar archive, in seconds.
ar_times() {
    python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"!<arch>\n"
at = 8
while at < len(data):
    header = data[at:at + 60]
    print(int(header[16:28]))
    size = int(header[48:58])
    at += 60 + size + size % 2' "$1"
}
want=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)
for deb in "$work"/packages/pelkin-find_*.deb "$work"/packages/pelkin_*.deb; do
    # The members' times in the ar archive, and every file's in the data.
    times=$( (ar_times "$deb"
        dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{ print $4 "T" $5 "Z" }' |
            while read -r stamp; do date -u -d "$stamp" +%s; done) | sort -u)
    [[ $times == "$want" ]] || fail "$(basename "$deb") carries the times $(xargs <<<"$times"), not $want (debian/changelog)"
    echo "source date: $(basename "$deb"): every time is $want, debian/changelog's latest entry"
done

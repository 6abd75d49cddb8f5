#!/usr/bin/env bash
# Every example of pelkin-find's manual page and of the README's section on it runs
# here and gives what the text says:  examples.sh PELKIN_FIND MANUAL_PAGE README
# The examples are read from the documents themselves (each .EX block of the page,
# each ```sh block of the README's section, cut where a line starts a new command),
# so an example without a check below fails.
set -euo pipefail
find=$(realpath "$1")
manual=$2
readme=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
tree=$work/tree
mkdir -p "$home/src/pelkin/search" "$tree/src" "$work/bin"
ln -s "$find" "$work/bin/pelkin-find"
printf 'class CFileCollector {\n// cfilecollector in any case\nCFileCollector.Collect\n' >"$home/src/pelkin/search/FileCollector.h"
printf 'CFileCollector x\n' >"$home/src/pelkin/search/FileCollector.cpp"
printf '# TODO: tidy\nall:\n' >"$tree/Makefile"
printf 'todo list\nfoo one\nTodo again\n' >"$tree/notes.txt"
printf 'last foo' >"$tree/b.txt"
printf 'int x;\n' >"$tree/src/a.c"
header=$home/src/pelkin/search/FileCollector.h

# Three folders for the script that tells a match from an error: a match beside a
# dangling link, no match beside one, and a folder that does not exist.
mkdir -p "$work/etc-found" "$work/etc-none"
printf 'listen 80\n' >"$work/etc-found/a.conf"
printf 'port 80\n' >"$work/etc-none/a.conf"
ln -s nowhere "$work/etc-found/gone.conf"
ln -s nowhere "$work/etc-none/gone.conf"

# The examples of the manual page: the lines of each .EX block, roff escapes undone.
manual_examples()
{
    awk '/^\.EE/ { block = 0; print "\036" } block { print } /^\.EX/ { block = 1 }' "$1" |
        sed -E 's/\\-/-/g; s/\\\(aq/'"'"'/g; s/\\\(ti/~/g; s/\\e/\\/g'
}

# The examples of the README's section on pelkin-find: its ```sh blocks.
readme_examples()
{
    awk '/^## / { section = ($0 ~ /command line/) } section && /^```/ { if (block) print "\036"; block = !block && /^```sh/; next }
         section && block { print }' "$1"
}

# Cuts a stream of blocks (ended by \036 lines) into examples, one a record ended by
# a NUL byte: a new one starts at every line that starts with pelkin-find.
examples()
{
    awk 'function flush() { if (text != "") printf "%s%c", text, 0; text = "" }
         /^\036$/ { flush(); next }
         /^pelkin-find/ { flush() }
         { text = text == "" ? $0 : text "\n" $0 }
         END { flush() }'
}

# Runs an example as a user would, in the tree, with the fixture's home: what it
# prints on both streams, or with a second argument on standard output alone.
run()
{
    if (($# > 1)); then
        (cd "$tree" && HOME=$home PATH=$work/bin:$PATH bash -c "$1" 2>/dev/null) || true
    else
        (cd "$tree" && HOME=$home PATH=$work/bin:$PATH bash -c "$1" 2>&1) || true
    fi
}

failures=0
checked=0
expect_sorted()
{
    local example=$1 expected=$2 got
    got=$(run "$example" | LC_ALL=C sort)
    expected=$(printf '%s\n' "$expected" | LC_ALL=C sort)
    if [[ $got != "$expected" ]]; then
        printf 'FAIL: %s\ngave:\n%s\nexpected:\n%s\n' "$example" "$got" "$expected" >&2
        failures=$((failures + 1))
    fi
}

# The script example on each fixture folder in place of /etc.
expect_script()
{
    local example=$1 folder expected got
    for folder in etc-found:found etc-none:"not found" missing:"could not search"; do
        expected=${folder#*:}
        got=$(run "${example//\/etc/$work/${folder%%:*}}" stdout)
        if [[ $got != "$expected" ]]; then
            printf 'FAIL: %s\non %s gave "%s", expected "%s"\n' "$example" "${folder%%:*}" "$got" "$expected" >&2
            failures=$((failures + 1))
        fi
    done
}

check()
{
    local example=$1
    checked=$((checked + 1))
    case $example in
    "pelkin-find -s -w -p '*.h' CFileCollector ~/src/pelkin")
        expect_sorted "$example" "$header:1:class CFileCollector {" ;;
    "pelkin-find -p '*.h' -w CFileCollector ~/src/pelkin")
        expect_sorted "$example" "$header:1:class CFileCollector {"$'\n'"$header:2:// cfilecollector in any case" ;;
    "pelkin-find -p '*' todo .")
        expect_sorted "$example" "./Makefile:1:# TODO: tidy"$'\n'"./notes.txt:1:todo list"$'\n'"./notes.txt:3:Todo again" ;;
    "pelkin-find -l -p '*' todo .")
        expect_sorted "$example" "./Makefile"$'\n'"./notes.txt" ;;
    "pelkin-find -c -p '*' todo .")
        expect_sorted "$example" "./Makefile:1"$'\n'"./notes.txt:2" ;;
    "pelkin-find --rows foo . | sed -z 's/\n$//' | tr '\0\001' '\n\t'")
        expect_sorted "$example" "./b.txt"$'\t'"1"$'\t'"last foo"$'\n'"./notes.txt"$'\t'"2"$'\t'"foo one" ;;
    "pelkin-find -C 1 -p '*' foo")
        expect_sorted "$example" "./b.txt:1:last foo"$'\n'"--"$'\n'"./notes.txt-1-todo list"$'\n'"./notes.txt:2:foo one"$'\n'"./notes.txt-3-Todo again" ;;
    "pelkin-find -L todo .")
        expect_sorted "$example" "./b.txt"$'\n'"./src/a.c" ;;
    "pelkin-find -lZ -p '*' todo | xargs -0 wc -l")
        expect_sorted "$example" " 2 ./Makefile"$'\n'" 3 ./notes.txt"$'\n'" 5 total" ;;
    "pelkin-find -p '*.conf' listen /etc >/dev/null"$'\n'*)
        expect_script "$example" ;;
    *)
        printf 'FAIL: no check for the example:\n%s\n' "$example" >&2
        failures=$((failures + 1)) ;;
    esac
}

while IFS= read -r -d '' example; do
    check "$example"
done < <(manual_examples "$manual" | examples; readme_examples "$readme" | examples)

if ((checked == 0)); then
    echo "no example found in $manual or $readme" >&2
    exit 1
fi
if ((failures > 0)); then
    echo "$failures of $checked examples failed" >&2
    exit 1
fi
echo "every one of $checked examples gave what its text says"

#!/usr/bin/env bash
# pelkin-find's completion in one shell, loaded as that shell loads it, without a
# terminal:  completion_test.sh bash|zsh|fish COMPLETION_FILE PELKIN_FIND
# Options complete to exactly those of --help; FOLDER completes to folders only,
# after every option of --help (with its argument, when it takes one), and after
# another FOLDER; FIND_TEXT and an option's argument complete to no folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/options.sh"
shell=$1
completion=$(realpath "$2")
find=$(realpath "$3")

if ! command -v "$shell" >/dev/null; then
    echo "skipped: $shell is not installed"
    exit 77
fi
if [[ $shell == bash && ! -f /usr/share/bash-completion/bash_completion ]]; then
    echo "skipped: bash-completion is not installed"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree" "$work/tree/alpha" "$work/tree/alpine" "$work/tree/al space"
touch "$work/tree/alps.txt" "$work/tree/alpha.txt"
cd "$work/tree"

# The raw matches that the shell offers at the end of a command line.
raw_matches()
{
    local line=$1
    case $shell in
    bash)
        # bash-completion first, whose helpers the completion uses; then the words as
        # bash splits them (at spaces, and "=" on its own).
        bash --norc --noprofile -c '
            source /usr/share/bash-completion/bash_completion
            source "$1"
            line=$2
            read -ra COMP_WORDS <<<"${line//=/ = }"
            [[ $line == *" " || $line == *"=" ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE=$line
            COMP_POINT=${#line}
            function=$(complete -p pelkin-find | sed -nE "s/.* -F ([^ ]+) .*/\1/p")
            "$function" pelkin-find "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            printf "%s\n" "${COMPREPLY[@]}"' bash "$completion" "$line"
        ;;
    zsh)
        zsh -f "$here/zsh_complete.zsh" "$(dirname "$completion")" "$work/zcompdump" "$line"
        ;;
    fish)
        fish --no-config -c 'source $argv[1]; complete -C$argv[2]' "$completion" "$line"
        ;;
    esac
}

# The matches as plain names, sorted: descriptions, quotes, escapes, the trailing
# slash of a folder and an option written before "=" taken away.
matches()
{
    raw_matches "$1" | sed -E "s/\t.*//; s/^'(.*)'\$/\1/; s/\\\\(.)/\1/g; s|/\$||; s/^--[[:alnum:]-]+=//" |
        grep -v '^$' | sort -u || true
}

failures=0
check()
{
    local line=$1 expected=$2 got
    got=$(matches "$line")
    if [[ $got != "$expected" ]]; then
        printf 'FAIL [%s]: "%s" completes to:\n%s\nexpected:\n%s\n' "$shell" "$line" "$got" "$expected" >&2
        failures=$((failures + 1))
    fi
}
check_no_folder()
{
    local line=$1 got
    got=$(matches "$line")
    if grep -qxE 'alpha|alpine|al space' <<<"$got"; then
        printf 'FAIL [%s]: "%s" offers folders:\n%s\n' "$shell" "$line" "$got" >&2
        failures=$((failures + 1))
    fi
}

options=$(help_options "$find")
[[ -n $options ]] || { echo "no option found in $find --help" >&2; exit 1; }
folders=$(printf '%s\n' 'al space' alpha alpine | sort)
patterns=$(printf '%s\n' '*.*' '*.cpp' '*.h' '*.java' | sort)

check "pelkin-find -" "$(option_spellings <<<"$options")"
check "pelkin-find --" "$(option_spellings <<<"$options" | grep -E '^--')"
check "pelkin-find foo al" "$folders"
check "pelkin-find -- -c al" "$folders"
check "pelkin-find -p " "$patterns"
check "pelkin-find --pattern=" "$patterns"
check "pelkin-find -cp *.c" "$(grep -F '*.c' <<<"$patterns")"
check_no_folder "pelkin-find al"
check "pelkin-find foo bar al" "$folders"
# Every option: FOLDER still completes after it, and its argument is no folder.
while read -r -a option; do
    argument=""
    [[ ${option[-1]} != -* ]] && argument=${option[-1]} && unset 'option[-1]'
    for spelling in "${option[@]}"; do
        if [[ -n $argument ]]; then
            check "pelkin-find $spelling x foo al" "$folders"
            check_no_folder "pelkin-find $spelling al"
        else
            check "pelkin-find $spelling foo al" "$folders"
        fi
    done
done <<<"$options"

if ((failures > 0)); then
    echo "$shell: $failures completion checks failed" >&2
    exit 1
fi
echo "$shell: every completion check passed"

#!/usr/bin/env zsh
# Prints, one a line, the matches that zsh's completion offers at the end of LINE,
# with the completion functions of FOLDER first in fpath:
#   zsh zsh_complete.zsh FOLDER DUMP LINE
# DUMP is compinit's dump file, made on the first run and reused by the next ones.
# Completion runs only inside the line editor, so an interactive zsh without any
# start-up files runs in a pseudo-terminal; compadd is wrapped there to print what
# it adds, between two marker lines, and the shell ends after one completion.
emulate -L zsh
zmodload zsh/zpty || exit 2
local folder=$1 dump=$2 line=$3 begin=--matches-begin-- end=--matches-end--

zpty completer zsh -f -i
zpty -w completer "PS1=''; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -d ${(q)dump}"
zpty -w completer "zstyle ':completion:*' insert-tab false; zstyle ':completion:*' list-grouped false"
zpty -w completer "compadd() { if [[ \${(j: :)@} == *(-O|-A|-D)* ]]; then builtin compadd \"\$@\"; return; fi; local -a hits; builtin compadd -A hits \"\$@\"; (( \$#hits )) && print -rl -- \"\${hits[@]}\"; builtin compadd \"\$@\" }"
zpty -w completer "matches-begin() { print -r -- $begin }; matches-end() { print -r -- $end }"
zpty -w completer "compprefuncs=( matches-begin ); comppostfuncs=( matches-end exit )"
zpty -w -n completer "$line"$'\t'

local out shown=0
while zpty -r completer out; do
    out=${out%$'\r'}
    out=${out%$'\n'}
    out=${out%$'\r'}
    if [[ $out == *$end ]]; then
        break
    elif (( shown )); then
        print -r -- "$out"
    elif [[ $out == *$begin ]]; then
        shown=1
    fi
done
zpty -d completer

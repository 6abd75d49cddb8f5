# Bash completion for pelkin-find (loaded by bash-completion, whose helpers it uses):
# options; the window's file types after -p/--pattern and the three choices after
# --color; nothing for FIND_TEXT, which is free text, nor for the numbers after
# -j/--threads, -m, -A, -B and -C; folders only for each FOLDER.

# Prints the option in `word` that takes the next word as its argument, if any: a long
# option of `valued` written without "=", or the last letter of a cluster of short
# options (as -cp) when that letter is one of `valued`.
_pelkin_find_valued_option()
{
    local word=$1 valued=" $2 " j letter
    if [[ $word == --* ]]; then
        [[ $valued == *" $word "* ]] && printf '%s' "$word"
        return
    fi
    # In a cluster, the first letter that takes an argument takes the rest of the word.
    for ((j = 1; j < ${#word}; j++)); do
        letter=-${word:j:1}
        if [[ $valued == *" $letter "* ]]; then
            ((j == ${#word} - 1)) && printf '%s' "$letter"
            return
        fi
    done
}

_pelkin_find()
{
    local cur prev words cword split
    _init_completion -s || return

    local flags="-i --ignore-case -s --match-case --case-sensitive -w --whole-word -v --invert-match
        -c --count -l --files-with-matches -L --files-without-match -q --quiet -H --with-filename
        -h --no-filename --no-line-number -Z --null --no-messages --rows --help --version"
    # options that take an argument
    local valued="-p --pattern -m --max-count -A --after-context -B --before-context -C --context
        --color -j --threads"
    valued=$(echo $valued)
    local patterns=('*.*' '*.cpp' '*.h' '*.java')

    # The words before the cursor: options, their arguments, "--" and the operands.
    local i word option="" operands=0 only_operands=false
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if $only_operands || [[ $word != -?* ]]; then
            ((operands++))
        elif [[ $word == -- ]]; then
            only_operands=true
        else
            option=$(_pelkin_find_valued_option "$word" "$valued")
            if [[ -n $option ]]; then
                ((i++))
                ((i == cword)) || option=""
            fi
        fi
    done
    # "--pattern=" and the cursor: the word after "=" is the option's argument.
    $split && option=$prev

    if [[ -n $option ]]; then
        if [[ $option == -p || $option == --pattern ]]; then
            # Quoted, so that the shell hands the pattern over instead of expanding it.
            local pattern quoted
            for pattern in "${patterns[@]}"; do
                quoted="'$pattern'"
                if [[ $quoted == "$cur"* ]]; then
                    COMPREPLY+=("$quoted")
                elif [[ $pattern == "$cur"* ]]; then
                    COMPREPLY+=("$(printf '%q' "$pattern")")
                fi
            done
        elif [[ $option == --color ]]; then
            mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur")
        fi
        return
    fi
    if ! $only_operands && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$flags $valued" -- "$cur")
        return
    fi
    # The first operand is FIND_TEXT, every one after it a FOLDER.
    if ((operands >= 1)); then
        _filedir -d
    fi
}
complete -F _pelkin_find pelkin-find

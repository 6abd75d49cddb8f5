# Reads the options that pelkin-find's --help and its manual page list, one option a
# line: its short form if any, its long form, and the name of its argument if it takes
# one, as "-p --pattern PATTERN". Sourced by the tests of this folder.

# The options of `pelkin-find --help`: the lines that begin with an option.
help_options()
{
    "$1" --help | sed -nE 's/^ {2,}((-[[:alnum:]]), )?(--[[:alnum:]-]+)( [A-Z_]+)?( {2,}.*)?$/\2 \3\4/p' |
        sed -E 's/^ //'
}

# The options of a manual page's OPTIONS section: the tag line of each .TP paragraph,
# with its fonts, quotes and the comma between the two forms taken out.
manual_options()
{
    awk '/^\.SH / { options = ($2 == "OPTIONS") } options && tag { print; tag = 0 } options && /^\.TP/ { tag = 1 }' "$1" |
        sed -E 's/^\.[A-Z]+ //; s/\\f[BIRP]//g; s/\\-/-/g; s/"//g; s/ *, */ /g; s/ +/ /g; s/ $//'
}

# Each spelling of each option, one a line ("-p", "--pattern", ...).
option_spellings()
{
    tr ' ' '\n' | grep -E '^-' | sort -u
}

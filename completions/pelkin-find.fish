# Fish completion for pelkin-find: options; the window's file types after
# -p/--pattern and the three choices after --color; nothing for FIND_TEXT, which is
# free text, nor for the number after -j/--threads; folders only for FOLDER.

# True when the word at the cursor is FOLDER: one operand before it. The options are
# those below; each one that takes an argument ends in "=".
function __pelkin_find_wants_folder
    set -l words (commandline -opc)[2..-1]
    argparse i/ignore-case s/match-case case-sensitive w/whole-word p/pattern= c/count l/files-with-matches \
        color= j/threads= rows h/help version -- $words 2>/dev/null
    or return 1
    test (count $argv) -eq 1
end

complete -c pelkin-find -f
complete -c pelkin-find -s i -l ignore-case -d 'letters match in either case (the default)'
complete -c pelkin-find -s s -l match-case -d 'letters must match in case'
complete -c pelkin-find -l case-sensitive -d 'the same as --match-case'
complete -c pelkin-find -s w -l whole-word -d 'the text must equal a whole space-separated word'
complete -c pelkin-find -s p -l pattern -x -a "'*.*' '*.cpp' '*.h' '*.java'" -d "wildcard matched against each file's full path"
complete -c pelkin-find -s c -l count -d 'print PATH:N for each file with N matching lines'
complete -c pelkin-find -s l -l files-with-matches -d 'print the path of each file with a matching line'
complete -c pelkin-find -l color -x -a 'auto always never' -d 'mark paths, line numbers and matches'
complete -c pelkin-find -s j -l threads -x -d 'threads to search with'
complete -c pelkin-find -l rows -d 'print each row text as made, each followed by a NUL byte'
complete -c pelkin-find -s h -l help -d 'print the usage'
complete -c pelkin-find -l version -d "print the program's version"
complete -c pelkin-find -n __pelkin_find_wants_folder -a '(__fish_complete_directories (commandline -ct))'

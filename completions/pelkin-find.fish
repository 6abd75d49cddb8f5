# Fish completion for pelkin-find: options; the window's file types after
# -p/--pattern; nothing for FIND_TEXT, which is free text; folders only for FOLDER.

# True when the word at the cursor is FOLDER: one operand before it. The options are
# those below; each one that takes an argument ends in "=".
function __pelkin_find_wants_folder
    set -l words (commandline -opc)[2..-1]
    argparse c/match-case w/whole-word p/pattern= rows h/help version -- $words 2>/dev/null
    or return 1
    test (count $argv) -eq 1
end

complete -c pelkin-find -f
complete -c pelkin-find -s c -l match-case -d 'letters must match in case'
complete -c pelkin-find -s w -l whole-word -d 'the text must equal a whole space-separated word'
complete -c pelkin-find -s p -l pattern -x -a "'*.*' '*.cpp' '*.h' '*.java'" -d "wildcard matched against each file's full path"
complete -c pelkin-find -l rows -d 'print each row text as made, each followed by a NUL byte'
complete -c pelkin-find -s h -l help -d 'print the usage'
complete -c pelkin-find -l version -d "print the program's version"
complete -c pelkin-find -n __pelkin_find_wants_folder -a '(__fish_complete_directories (commandline -ct))'

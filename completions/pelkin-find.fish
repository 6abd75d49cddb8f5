# Fish completion for pelkin-find: options; the window's file types after
# -p/--pattern and the three choices after --color; nothing for FIND_TEXT, which is
# free text, nor for the numbers after -j/--threads, -m, -A, -B and -C; folders only
# for each FOLDER.

# True when the word at the cursor is a FOLDER: FIND_TEXT before it. The options are
# those below; each one that takes an argument ends in "=".
function __pelkin_find_wants_folder
    set -l words (commandline -opc)[2..-1]
    argparse i/ignore-case s/match-case case-sensitive w/whole-word v/invert-match p/pattern= c/count \
        l/files-with-matches L/files-without-match q/quiet m/max-count= A/after-context= B/before-context= \
        C/context= H/with-filename h/no-filename no-line-number Z/null no-messages color= j/threads= rows \
        help version -- $words 2>/dev/null
    or return 1
    test (count $argv) -ge 1
end

complete -c pelkin-find -f
complete -c pelkin-find -s i -l ignore-case -d 'letters match in either case (the default)'
complete -c pelkin-find -s s -l match-case -d 'letters must match in case'
complete -c pelkin-find -l case-sensitive -d 'the same as --match-case'
complete -c pelkin-find -s w -l whole-word -d 'the text must equal a whole space-separated word'
complete -c pelkin-find -s p -l pattern -x -a "'*.*' '*.cpp' '*.h' '*.java'" -d "wildcard matched against each file's full path"
complete -c pelkin-find -s v -l invert-match -d 'select the lines that do not match'
complete -c pelkin-find -s c -l count -d 'print PATH:N for each file with N selected lines'
complete -c pelkin-find -s l -l files-with-matches -d 'print the path of each file with a selected line'
complete -c pelkin-find -s L -l files-without-match -d 'print the path of each file without a selected line'
complete -c pelkin-find -s q -l quiet -d 'print nothing; exit 0 at the first selected line'
complete -c pelkin-find -s m -l max-count -x -d 'select at most NUM lines in each file'
complete -c pelkin-find -s A -l after-context -x -d 'print NUM lines after each selected line'
complete -c pelkin-find -s B -l before-context -x -d 'print NUM lines before each selected line'
complete -c pelkin-find -s C -l context -x -d 'print NUM lines around each selected line'
complete -c pelkin-find -s H -l with-filename -d 'print the path of each line'
complete -c pelkin-find -s h -l no-filename -d 'leave the path out'
complete -c pelkin-find -l no-line-number -d 'leave the line number out'
complete -c pelkin-find -s Z -l null -d 'print a NUL byte after each path'
complete -c pelkin-find -l no-messages -d 'report no file or folder that cannot be read'
complete -c pelkin-find -l color -x -a 'auto always never' -d 'mark paths, line numbers and matches'
complete -c pelkin-find -s j -l threads -x -d 'threads to search with'
complete -c pelkin-find -l rows -d 'print each row text as made, each followed by a NUL byte'
complete -c pelkin-find -l help -d 'print the usage'
complete -c pelkin-find -l version -d "print the program's version"
complete -c pelkin-find -n __pelkin_find_wants_folder -a '(__fish_complete_directories (commandline -ct))'

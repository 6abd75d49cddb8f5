/*
 * Builds the text expected on standard output for a list of files and a query. Each opened file is
 * cut into pieces, the pieces are tested against the query, and the chosen ones become a count, a
 * path or printed lines with context. One Printed value passes through all the files, so its
 * output grows in the order given and separators can depend on what the previous file printed.
 */
#include "tests/reference/ReferenceFindOutput.h"

#include <algorithm>
#include <optional>

namespace pelkin::reference {

namespace {

bool Matches(const std::string& line, const ReferenceQuery& query)
{
    return query.wholeWord
               ? ReferenceContainsWord(line, query.findText, query.matchCase, query.fold, query.finalLineFeedInWord)
               : ReferenceContainsText(line, query.findText, query.matchCase, query.fold);
}

// The output's state across files: where the last printed piece was, for "--".
struct Printed {
    std::string out;
    bool any = false;
    std::string lastPath;
    std::size_t lastIndex = 0;
};

void PrintPath(Printed& printed, const std::string& path, char separator, const ReferenceOutputOptions& options)
{
    printed.out += path;
    printed.out += options.nullAfterPath ? '\0' : separator;
}

void PrintPiece(Printed& printed, const std::string& path, std::size_t index, std::int64_t lineNumber,
                const std::string& text, bool selected, const ReferenceOutputOptions& options)
{
    const char separator = selected ? ':' : '-';
    const bool context = options.before > 0 || options.after > 0;
    // A gap or a change of file gets the separator, but only when context was asked for: after
    // piece 3, piece 4 follows directly, while piece 5 puts "--" first.
    if (context && printed.any && (printed.lastPath != path || printed.lastIndex + 1 != index))
        printed.out += "--\n";
    printed.any = true;
    printed.lastPath = path;
    printed.lastIndex = index;
    if (options.withPath)
        PrintPath(printed, path, separator, options);
    if (options.lineNumbers)
        printed.out += std::to_string(lineNumber) + separator;
    printed.out += text;
    // A piece cut at the length limit, ended by a NUL or last in the file may lack its line feed.
    if (text.empty() || text.back() != '\n')
        printed.out += '\n';
}

void PrintFile(Printed& printed, const ReferenceFile& file, const ReferenceQuery& query,
               const ReferenceOutputOptions& options)
{
    const std::vector<std::string> lines = ReferenceLines(file.raw);
    const std::vector<std::int64_t> numbers = ReferencePieceLineNumbers(file.raw);
    std::vector<bool> selected(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        selected[i] = Matches(lines[i], query) != options.invert;
    // The selected pieces that count: the first maxCount of them.
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A maxCount of 0 chooses nothing, so FilesWithout then prints every opened file.
        if (selected[i] && (options.maxCount < 0 || static_cast<std::int64_t>(chosen.size()) < options.maxCount))
            chosen.push_back(i);
    }
    using Form = ReferenceOutputOptions::Form;
    switch (options.form) {
    case Form::Counts:
        if (!chosen.empty()) {
            if (options.withPath)
                PrintPath(printed, file.path, ':', options);
            printed.out += std::to_string(chosen.size()) + "\n";
        }
        return;
    case Form::Files:
    case Form::FilesWithout:
        // Files needs a chosen piece and FilesWithout needs none; one comparison covers both, and
        // withPath plays no part.
        if (chosen.empty() == (options.form == Form::FilesWithout))
            PrintPath(printed, file.path, '\n', options);
        return;
    case Form::Lines:
        break;
    }
    // Once maxCount pieces were chosen, the file ends after the context of the last,
    // whose pieces are context whatever they hold (as grep prints them).
    const bool capped = options.maxCount >= 0 && static_cast<std::int64_t>(chosen.size()) == options.maxCount;
    std::size_t end = lines.size();
    if (capped && !chosen.empty())
        end = std::min(lines.size(), chosen.back() + 1 + static_cast<std::size_t>(options.after));
    std::vector<bool> shown(lines.size());
    std::vector<bool> isChosen(lines.size());
    for (const std::size_t k : chosen) {
        isChosen[k] = true;
        // The test keeps the unsigned subtraction from wrapping: k = 1 with before = 3 starts at
        // 0.
        const std::size_t from = k >= static_cast<std::size_t>(options.before) ? k - options.before : 0;
        const std::size_t to = std::min(lines.size(), k + 1 + static_cast<std::size_t>(options.after));
        for (std::size_t i = from; i < to && i < end; ++i)
            shown[i] = true;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Flags merge overlapping context, so each piece prints once. A selected piece beyond
        // maxCount is not in isChosen and gets '-'.
        if (shown[i])
            PrintPiece(printed, file.path, i, options.lineNumbers ? numbers[i] : 0, lines[i], isChosen[i], options);
    }
}

}  // namespace

std::vector<std::int64_t> ReferencePieceLineNumbers(std::string_view raw)
{
    std::vector<std::int64_t> numbers;
    std::int64_t line = 1;
    // Uses the pieces before their cut at a NUL, so a line feed behind one still counts. A line of
    // 3000 bytes plus its line feed makes pieces of 2047 and 954 bytes, both numbered 1; the next
    // piece is 2.
    for (const std::string& piece : CutPieces(TranslateTextMode(raw))) {
        numbers.push_back(line);
        if (!piece.empty() && piece.back() == '\n')
            ++line;
    }
    return numbers;
}

std::string ReferenceFindOutput(const std::vector<ReferenceFile>& files, const ReferenceQuery& query,
                                const ReferenceOutputOptions& options)
{
    Printed printed;
    for (const ReferenceFile& file : files) {
        if (file.opened)
            PrintFile(printed, file, query, options);
    }
    return printed.out;
}

}  // namespace pelkin::reference

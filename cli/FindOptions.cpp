/*
 * Turns the argument vector into one FindOptions value, or into a usage error held in that same
 * type; nothing here prints or exits. ParseFindOptions lets getopt_long walk the arguments and
 * stores independent settings at once, while operands, the output form, context, help and version
 * are gathered in locals and judged after the loop, because they depend on each other. Small
 * helpers turn numbers and names into values, and others rebuild an option as it was typed for the
 * messages. The parser works through getopt's global variables (optind, optarg, optopt, opterr),
 * so two parses must not run at the same time.
 */
#include "cli/FindOptions.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "search/ParallelSearch.h"

namespace pelkin {

namespace {

// Starting at 256 keeps these values clear of every option letter and of 1, ':' and '?', which
// getopt_long also returns, so one switch can tell them all apart.
enum LongOnly { kRows = 256, kVersion, kColor, kHelp, kNoLineNumber, kNoMessages };

// The last field is what getopt_long returns, so a long name with a letter there shares the case
// of its short option. A new option also needs a case in ParseFindOptions and, if it has a letter,
// a place in the short option string with the same argument kind. The all-null entry ends the
// table for getopt_long and for the loop in Candidates.
const option kLongOptions[] = {
    {"ignore-case", no_argument, nullptr, 'i'},
    {"match-case", no_argument, nullptr, 's'},
    {"case-sensitive", no_argument, nullptr, 's'},
    {"whole-word", no_argument, nullptr, 'w'},
    {"invert-match", no_argument, nullptr, 'v'},
    {"pattern", required_argument, nullptr, 'p'},
    {"count", no_argument, nullptr, 'c'},
    {"files-with-matches", no_argument, nullptr, 'l'},
    {"files-without-match", no_argument, nullptr, 'L'},
    {"quiet", no_argument, nullptr, 'q'},
    {"max-count", required_argument, nullptr, 'm'},
    {"after-context", required_argument, nullptr, 'A'},
    {"before-context", required_argument, nullptr, 'B'},
    {"context", required_argument, nullptr, 'C'},
    {"with-filename", no_argument, nullptr, 'H'},
    {"no-filename", no_argument, nullptr, 'h'},
    {"no-line-number", no_argument, nullptr, kNoLineNumber},
    {"null", no_argument, nullptr, 'Z'},
    {"no-messages", no_argument, nullptr, kNoMessages},
    {"color", required_argument, nullptr, kColor},
    {"threads", required_argument, nullptr, 'j'},
    {"rows", no_argument, nullptr, kRows},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Starts from a fresh FindOptions, so settings parsed before the mistake are dropped and only the
// action and the message carry meaning.
FindOptions UsageError(std::string message)
{
    FindOptions options;
    options.action = FindOptions::Action::UsageError;
    options.error = std::move(message);
    return options;
}

}  // namespace

// The text is one literal that repeats values set elsewhere, such as the 1024 of kMaxThreads and
// the defaults "*.*" and "."; a change there has to be made here too.
std::string FindUsage()
{
    return "Usage: pelkin-find [OPTIONS] FIND_TEXT [FOLDER...]\n"
           "Lists every line of the files below each FOLDER (by default .) that contains\n"
           "FIND_TEXT.\n"
           "\n"
           "  -i, --ignore-case       letters match in either case (the default)\n"
           "  -s, --match-case        letters must match in case (of -i and -s the last\n"
           "                          wins)\n"
           "      --case-sensitive    the same as --match-case\n"
           "  -w, --whole-word        the text must equal a whole space-separated word\n"
           "  -v, --invert-match      select the lines that do not match\n"
           "  -p, --pattern PATTERN   wildcard matched against each file's full path\n"
           "                          (default \"*.*\")\n"
           "  -c, --count             print PATH:N for each file with N selected lines,\n"
           "                          N at least 1\n"
           "  -l, --files-with-matches  print the path of each file with a selected line\n"
           "                          (its reading ends there); wins over --count\n"
           "  -L, --files-without-match  print the path of each file searched without a\n"
           "                          selected line; of -l and -L the last wins\n"
           "  -q, --quiet             print nothing; exit 0 at the first selected line\n"
           "  -m, --max-count NUM     select at most NUM lines in each file\n"
           "  -A, --after-context NUM  print NUM lines after each selected line\n"
           "  -B, --before-context NUM  print NUM lines before each selected line\n"
           "  -C, --context NUM       print NUM lines before and after each selected line\n"
           "  -H, --with-filename     print the path of each line (the default)\n"
           "  -h, --no-filename       leave the path out\n"
           "      --no-line-number    leave the line number out\n"
           "  -Z, --null              print a NUL byte after each path in place of the\n"
           "                          ':', '-' or line feed that follows it\n"
           "      --no-messages       report no file or folder that cannot be read\n"
           "      --color WHEN        mark paths, line numbers and matches: auto (the\n"
           "                          default: on a terminal, when NO_COLOR is unset or\n"
           "                          empty and TERM is set and not dumb), always or never\n"
           "  -j, --threads N         threads to start with, 1 to 1024 (default: the CPUs\n"
           "                          it may run on); more join while they wait on the\n"
           "                          files (a share) and get more done; -j 1 is one\n"
           "                          thread throughout; every N prints the same bytes\n"
           "      --rows              print each row text exactly as the engine makes it,\n"
           "                          piece numbers included, each followed by a NUL byte\n"
           "      --help              usage\n"
           "      --version           the program's version\n"
           "\n"
           "Each selected line is printed as PATH:LINE:TEXT, in the order of the walk,\n"
           "LINE its number in the file (line feeds counted; every piece of a line longer\n"
           "than 2047 bytes has its line's number); context lines as PATH-LINE-TEXT, with\n"
           "\"--\" between groups that do not touch. A file that cannot be opened, or a\n"
           "folder that cannot be listed, is reported on standard error in its place, as\n"
           "\"pelkin-find: PATH: could not open (REASON)\" or \"pelkin-find: PATH: could not\n"
           "list (REASON)\" (with --rows a file is the row \"Could not open file PATH\");\n"
           "the output, when it is a file in the tree, is not searched (\"pelkin-find: PATH:\n"
           "input file is also the output\").\n"
           "Exit status: 0 when a line was selected (also with -L; with -q whatever else\n"
           "went wrong), 1 when none was, also when files could not be opened or folders\n"
           "listed (their messages tell); 2 on bad usage, when a FOLDER does not exist, is\n"
           "not a folder or cannot be read (after the others are searched), when nothing\n"
           "was searched (empty find text, folder or pattern, or too few file\n"
           "descriptors), when the output could not be written or when memory ran out.\n";
}

namespace {

// The most threads -j takes.
constexpr int kMaxThreads = 1024;

// A thread count from 1 to kMaxThreads, or 0.
int ThreadCount(std::string_view text)
{
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars stops at the first character it cannot use, so the end must be checked as well:
    // "8x" parses as 8 but leaves the "x" and gives 0. "1025", "-4" and numbers too large for an
    // int also give 0, which is free to mean failure because the range starts at 1.
    if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > kMaxThreads)
        return 0;
    return count;
}

// A count of lines, decimal digits alone, or none. Counts beyond `most` are `most`:
// no file holds more.
std::optional<std::int64_t> LineCount(std::string_view text, std::int64_t most)
{
    // from_chars would accept a leading minus, so the digits are checked first; after this only
    // overflow can make the conversion fail.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // On overflow `count` is left at 0, so without this line a huge number would turn into no
    // lines at all. With `most` at 2147483647, "3000000000" fits 64 bits and is cut by the min
    // below, while a number of twenty nines ends here.
    if (error == std::errc::result_out_of_range)
        return most;
    return std::min(count, most);
}

// The --color value named by `text`, if it names one.
std::optional<FindOptions::Color> ColorChoice(std::string_view text)
{
    if (text == "auto")
        return FindOptions::Color::Auto;
    if (text == "always")
        return FindOptions::Color::Always;
    if (text == "never")
        return FindOptions::Color::Never;
    return std::nullopt;
}

// The output options as given.
struct FormChoice {
    bool rows = false;
    bool count = false;
    char files = 0;  // 'l', 'L' or none: the last of them
};

// The form that the output options ask for; --rows with a form of its own is no form.
std::optional<FindOptions::Form> FormFor(const FormChoice& choice)
{
    // Neither -c, -l nor -L goes with --rows, in whatever order they were typed, since only the
    // collected choice is looked at.
    if (choice.rows)
        return choice.count || choice.files != 0 ? std::nullopt : std::optional(FindOptions::Form::Rows);
    // Looking at `files` before `count` is what makes -l and -L win over -c.
    if (choice.files == 'l')
        return FindOptions::Form::Files;
    if (choice.files == 'L')
        return FindOptions::Form::FilesWithout;
    return choice.count ? FindOptions::Form::Counts : FindOptions::Form::Lines;
}

// The option as the user typed it, for messages: a long one up to any "=", a short one by its letter.
std::string OptionAsTyped(const char* argument, int letter)
{
    const std::string typed = argument;
    // "--color=red" gives "--color", and an abbreviation stays as typed. The long-only values
    // never reach the cast below, as they come only from arguments starting with "--".
    if (typed.rfind("--", 0) == 0)
        return typed.substr(0, typed.find('='));
    // Short options can be bundled, so the argument alone does not tell which one is meant: for a
    // bad "x" in "-ix" the message names "-x".
    return std::string("-") + static_cast<char>(letter);
}

// The long options that `typed` ("--na", up to any "=") abbreviates, one for each
// meaning (two names for one option count once); empty when it names one exactly.
std::vector<std::string> Candidates(const std::string& typed)
{
    const std::string name = typed.substr(2);
    std::vector<std::string> found;
    std::vector<int> meanings;
    for (const option* o = kLongOptions; o->name != nullptr; ++o) {
        // getopt_long takes an exact name even when longer names begin with it, so candidates
        // found so far are dropped.
        if (name == o->name)
            return {};
        // Matches only at the start of the name: "co" finds --count, --context and --color.
        if (std::string_view(o->name).rfind(name, 0) == 0 &&
            std::find(meanings.begin(), meanings.end(), o->val) == meanings.end()) {
            found.push_back(std::string("--") + o->name);
            meanings.push_back(o->val);
        }
    }
    return found;
}

// The message for an option getopt_long did not take.
std::string UnknownOption(const char* argument, int letter)
{
    const std::string typed = OptionAsTyped(argument, letter);
    if (typed.rfind("--", 0) == 0) {
        // A single candidate is a valid abbreviation, so the fault lies elsewhere and the checks
        // below decide.
        if (const std::vector<std::string> candidates = Candidates(typed); candidates.size() > 1) {
            std::string message = "option '" + typed + "' is ambiguous; possibilities:";
            for (const std::string& candidate : candidates)
                message += " '" + candidate + "'";
            return message;
        }
        // For a long option given an unwanted value, as in "--count=3", getopt_long leaves the
        // option's value in optopt; for an unknown or ambiguous name it leaves 0.
        if (letter != 0)
            return "option '" + typed + "' takes no argument";
    }
    return "unknown option '" + typed + "'";
}

}  // namespace

FindOptions ParseFindOptions(int argc, char** argv)
{
    FindOptions options;
    options.request.pattern = "*.*";
    options.threads = RunnableCpuCount();
    std::vector<const char*> operands;
    FormChoice choice;
    bool context = false;
    bool help = false;
    bool version = false;
    opterr = 0;  // our own messages
    optind = 0;  // full re-initialisation, so the parser can run more than once
    // "-" first: operands come back in place (c == 1), so options may follow them
    // whatever the environment says; "--" still ends the options.
    int c = 0;
    int current = 1;  // the argument getopt_long is about to look at
    while ((c = getopt_long(argc, argv, "-:iswvp:clLqm:A:B:C:HhZj:", kLongOptions, nullptr)) != -1) {
        // Taken from `current` because optind may already have moved past the option by now. The
        // empty string stands in for the null pointer at argv[argc], from which no std::string can
        // be made.
        const char* argument = current < argc ? argv[current] : "";
        // A bad number is noted in options.error and 0 returned, so that the cases can stay plain
        // assignments; the check after the switch then ends the parse.
        const auto countOf = [&](int letter, std::int64_t most) {
            const std::optional<std::int64_t> count = LineCount(optarg, most);
            if (!count)
                options.error = "option '" + OptionAsTyped(argument, letter) + "' needs a number of lines, not '" +
                                optarg + "'";
            return count.value_or(0);
        };
        switch (c) {
        case 1:
            operands.push_back(optarg);
            break;
        case 'i':
            options.request.matchCase = false;
            break;
        case 's':
            options.request.matchCase = true;
            break;
        case 'v':
            options.invert = true;
            break;
        case 'c':
            choice.count = true;
            break;
        case 'l':
        case 'L':
            choice.files = static_cast<char>(c);
            break;
        case 'q':
            options.quiet = true;
            break;
        case 'm':
            options.maxCount = countOf('m', std::numeric_limits<std::int64_t>::max());
            break;
        case 'A':
        case 'B':
        case 'C': {
            // The cast loses nothing, as the count was capped at the largest int.
            const int lines = static_cast<int>(countOf(c, std::numeric_limits<int>::max()));
            // -C passes both tests and sets both sides, and a later option overrides an earlier
            // one: "-C 5 -A 2" gives 5 lines before and 2 after.
            if (c != 'B')
                options.after = lines;
            if (c != 'A')
                options.before = lines;
            // Set even for a count of 0, so "-A 0" together with --count is still refused.
            context = true;
            break;
        }
        case 'H':
        case 'h':
            options.withPath = c == 'H';
            break;
        case kNoLineNumber:
            options.lineNumbers = false;
            break;
        case 'Z':
            options.nullAfterPath = true;
            break;
        case kNoMessages:
            options.messages = false;
            break;
        case kColor:
            if (const std::optional<FindOptions::Color> color = ColorChoice(optarg))
                options.color = *color;
            else
                return UsageError("option '" + OptionAsTyped(argument, kColor) +
                                  "' needs auto, always or never, not '" + optarg + "'");
            break;
        case 'w':
            options.request.wholeWord = true;
            break;
        case 'p':
            options.request.pattern = optarg;
            break;
        case 'j':
            options.threads = ThreadCount(optarg);
            if (options.threads == 0)
                return UsageError("option '" + OptionAsTyped(argument, 'j') + "' needs a number of threads from 1 to " +
                                  std::to_string(kMaxThreads) + ", not '" + optarg + "'");
            break;
        case kRows:
            choice.rows = true;
            break;
        // Only noted here, so a bad option further on is still reported in place of the help.
        case kHelp:
            help = true;
            break;
        case kVersion:
            version = true;
            break;
        case ':':
            // optopt holds the letter, or the table value of a long option, whose argument is
            // missing.
            return UsageError("option '" + OptionAsTyped(argument, optopt) + "' needs an argument");
        default:
            return UsageError(UnknownOption(argument, optopt));
        }
        if (!options.error.empty())
            return UsageError(options.error);
        // Within a bundle such as "-ic" optind stays put until the last letter is taken, so each
        // letter is reported against the right argument.
        current = optind;
    }
    // Picks up what follows "--": with "-- -v src" the find text is "-v" and the folder "src".
    // Without "--" optind has reached argc and nothing is added.
    for (int i = optind; i < argc; ++i)
        operands.push_back(argv[i]);
    // Help, then version, comes before the checks on combinations and operands, so "--help" works
    // without a FIND_TEXT.
    if (help) {
        options.action = FindOptions::Action::Help;
        return options;
    }
    if (version) {
        options.action = FindOptions::Action::Version;
        return options;
    }
    const std::optional<FindOptions::Form> form = FormFor(choice);
    if (!form)
        return UsageError("option '--rows' cannot be combined with --count or --files-with-matches");
    options.form = *form;
    if (context && options.form != FindOptions::Form::Lines)
        return UsageError("context (-A, -B, -C) cannot be combined with --rows, --count, "
                          "--files-with-matches or --files-without-match");
    // Counts operands, not their content: an empty argument passes as the find text.
    if (operands.empty())
        return UsageError("FIND_TEXT is needed");
    // The first operand is the text and the others are folders in the order given, wherever
    // options stand between them.
    options.request.findText = operands[0];
    options.folders.assign(operands.begin() + 1, operands.end());
    if (options.folders.empty())
        options.folders.emplace_back(".");
    return options;
}

}  // namespace pelkin

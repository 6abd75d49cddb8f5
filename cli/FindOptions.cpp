/*
 * Turns the command line into a FindOptions value and supplies the usage text. The parser starts
 * from defaults and lets getopt_long drive a switch: search settings go straight into the request,
 * while flags for the output form, help and version are only noted and weighed after the loop. A
 * bad option ends parsing at once with a result that carries the message, and nothing is printed
 * here. Help and version are settled before the form and operands are checked, so they work
 * without FIND_TEXT and FOLDER.
 */
#include "cli/FindOptions.h"

#include <getopt.h>

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "search/ParallelSearch.h"

namespace pelkin {

namespace {

// Starting at 256 keeps these codes apart from every option letter and from the 1, ':' and '?'
// that getopt_long returns.
enum LongOnly { kRows = 256, kVersion, kColor };

// With a null flag getopt_long returns the last field, so a long name shares its switch case with
// the short letter, and two names can be synonyms. The zero entry ends the table and must stay
// last.
const option kLongOptions[] = {
    {"ignore-case", no_argument, nullptr, 'i'},
    {"match-case", no_argument, nullptr, 's'},
    {"case-sensitive", no_argument, nullptr, 's'},
    {"whole-word", no_argument, nullptr, 'w'},
    {"pattern", required_argument, nullptr, 'p'},
    {"count", no_argument, nullptr, 'c'},
    {"files-with-matches", no_argument, nullptr, 'l'},
    {"color", required_argument, nullptr, kColor},
    {"threads", required_argument, nullptr, 'j'},
    {"rows", no_argument, nullptr, kRows},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Builds a fresh object, so settings parsed before the error are dropped.
FindOptions UsageError(std::string message)
{
    FindOptions options;
    options.action = FindOptions::Action::UsageError;
    options.error = std::move(message);
    return options;
}

}  // namespace

std::string FindUsage()
{
    // The default pattern and the thread limit are spelled out in this text as well as in the code
    // below, so a change to either must be made in both places.
    return "Usage: pelkin-find [OPTIONS] FIND_TEXT FOLDER\n"
           "Lists every line of the files below FOLDER that contains FIND_TEXT.\n"
           "\n"
           "  -i, --ignore-case       letters match in either case (the default)\n"
           "  -s, --match-case        letters must match in case (of -i and -s the last wins)\n"
           "      --case-sensitive    the same as --match-case\n"
           "  -w, --whole-word        the text must equal a whole space-separated word\n"
           "  -p, --pattern PATTERN   wildcard matched against each file's full path (default \"*.*\")\n"
           "  -c, --count             print PATH:N for each file with N matching lines, N at least 1\n"
           "  -l, --files-with-matches  print the path of each file with a matching line (its reading\n"
           "                          ends there); wins over --count\n"
           "      --color WHEN        mark paths, line numbers and matches: auto (the default: on a\n"
           "                          terminal, unless NO_COLOR is set or TERM is dumb), always or never\n"
           "  -j, --threads N         threads to search with, 1 to 1024 (default: the CPUs it may run on);\n"
           "                          every N prints the same rows in the same order\n"
           "      --rows              print each row text exactly as the engine makes it, each followed by one NUL byte\n"
           "  -h, --help              usage\n"
           "      --version           the program's version\n"
           "\n"
           "Each match is printed as PATH:LINE:TEXT, in the order of the walk. A file that\n"
           "cannot be opened is reported on standard error, in its place, as\n"
           "\"pelkin-find: PATH: could not open (REASON)\" (with --rows it is the row\n"
           "\"Could not open file PATH\"); the output, when it is a file in the tree, is not\n"
           "searched (\"pelkin-find: PATH: input file is also the output\").\n"
           "Exit status: 0 when a line matched, 1 when none did, also when files could not be\n"
           "opened (their messages tell); 2 on bad usage, when FOLDER does not exist, is not a\n"
           "folder or cannot be read, when nothing was searched (empty find text, folder or\n"
           "pattern) or when the output could not be written.\n";
}

namespace {

// The most threads -j takes.
constexpr int kMaxThreads = 1024;

// A thread count from 1 to kMaxThreads, or 0.
int ThreadCount(std::string_view text)
{
    int count = 0;
    // from_chars skips no spaces and takes no plus sign, and the check of `end` refuses trailing
    // text. So "8" gives 8, while "8x", " 8", "0" and "1025" all give 0, which can mean failure
    // because it is no valid count.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > kMaxThreads)
        return 0;
    return count;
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

// The form that the output options ask for; --rows with a form of its own is no form.
std::optional<FindOptions::Form> FormFor(bool rows, bool count, bool files)
{
    // Rows is looked at first so that a clash is caught; files then comes before count, which lets
    // -l win over -c in whichever order they were typed.
    if (rows)
        return count || files ? std::nullopt : std::optional(FindOptions::Form::Rows);
    if (files)
        return FindOptions::Form::Files;
    return count ? FindOptions::Form::Counts : FindOptions::Form::Lines;
}

// The option as the user typed it, for messages: a long one up to any "=", a short one by its letter.
std::string OptionAsTyped(const char* argument, int letter)
{
    const std::string typed = argument;
    // "--threads=0" gives "--threads", and a shortened "--thr=0" stays "--thr". Without "=", find
    // returns npos and the whole text is kept.
    if (typed.rfind("--", 0) == 0)
        return typed.substr(0, typed.find('='));
    // The letter is used rather than the argument because short options can be bundled: for "-ij0"
    // the message names "-j". Codes from 256 up belong to long options and do not get here.
    return std::string("-") + static_cast<char>(letter);
}

}  // namespace

FindOptions ParseFindOptions(int argc, char** argv)
{
    // Repeated options overwrite the same field, so the last one wins, whereas the first error
    // wins: a bad option before --help still gives a usage error.
    FindOptions options;
    options.request.pattern = "*.*";
    options.threads = RunnableCpuCount();
    std::vector<const char*> operands;
    bool rows = false;
    bool count = false;
    bool files = false;
    bool help = false;
    bool version = false;
    opterr = 0;  // our own messages
    optind = 0;  // full re-initialisation, so the parser can run more than once
    // "-" first: operands come back in place (c == 1), so options may follow them
    // whatever the environment says; "--" still ends the options.
    int c = 0;
    // Needed because getopt_long has usually moved optind on by the time it returns. For "-j 4" at
    // index 1, optind is 3 afterwards while `current` still finds "-j"; within a bundle such as
    // "-iw", optind stays put until the last letter.
    int current = 1;  // the argument getopt_long is about to look at
    while ((c = getopt_long(argc, argv, "-:iswp:clj:h", kLongOptions, nullptr)) != -1) {
        const char* argument = current < argc ? argv[current] : "";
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
        case 'c':
            count = true;
            break;
        case 'l':
            files = true;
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
            // ThreadCount answers 0 for anything unusable, so a bad value stops here rather than
            // reaching the search.
            if (options.threads == 0)
                return UsageError("option '" + OptionAsTyped(argument, 'j') + "' needs a number of threads from 1 to " +
                                  std::to_string(kMaxThreads) + ", not '" + optarg + "'");
            break;
        case kRows:
            rows = true;
            break;
        case 'h':
            help = true;
            break;
        case kVersion:
            version = true;
            break;
        // The ':' after "-" in the option string makes a missing argument arrive as ':' instead of
        // '?', which is what lets it have its own message.
        case ':':
            return UsageError("option '" + OptionAsTyped(argument, optopt) + "' needs an argument");
        default:
            // For a long option, optopt is 0 when the name is unknown and holds the option's code
            // when it was given an unwanted value. So "--count=3" is told that it takes no
            // argument, and "--nosuch" that it is unknown.
            if (std::string_view(argument).rfind("--", 0) == 0 && optopt != 0)
                return UsageError("option '" + OptionAsTyped(argument, optopt) + "' takes no argument");
            return UsageError("unknown option '" + OptionAsTyped(argument, optopt) + "'");
        }
        // Must come after the switch, whose messages still need the old index.
        current = optind;
    }
    // Operands met so far were collected in the loop; what is left here follows "--" and is taken
    // literally, so "-- -x src" searches for "-x".
    for (int i = optind; i < argc; ++i)
        operands.push_back(argv[i]);
    if (help) {
        options.action = FindOptions::Action::Help;
        return options;
    }
    if (version) {
        options.action = FindOptions::Action::Version;
        return options;
    }
    // Checked before the operands, so --rows with --count is reported even when FIND_TEXT and
    // FOLDER are also missing.
    const std::optional<FindOptions::Form> form = FormFor(rows, count, files);
    if (!form)
        return UsageError("option '--rows' cannot be combined with --count or --files-with-matches");
    options.form = *form;
    // Only the number of operands matters here: an empty string counts as one and is passed on in
    // the request.
    if (operands.size() != 2)
        return UsageError(operands.size() < 2 ? "FIND_TEXT and FOLDER are needed" : "too many operands: only FIND_TEXT and FOLDER are taken");
    options.request.findText = operands[0];
    options.request.folder = operands[1];
    return options;
}

}  // namespace pelkin

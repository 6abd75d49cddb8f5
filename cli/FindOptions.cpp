#include "cli/FindOptions.h"

#include <getopt.h>

#include <string_view>
#include <vector>

namespace pelkin {

namespace {

enum LongOnly { kRows = 256, kVersion };

const option kLongOptions[] = {
    {"match-case", no_argument, nullptr, 'c'},
    {"whole-word", no_argument, nullptr, 'w'},
    {"pattern", required_argument, nullptr, 'p'},
    {"rows", no_argument, nullptr, kRows},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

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
    return "Usage: pelkin-find [OPTIONS] FIND_TEXT FOLDER\n"
           "Lists every line of the files below FOLDER that contains FIND_TEXT.\n"
           "\n"
           "  -c, --match-case        letters must match in case\n"
           "  -w, --whole-word        the text must equal a whole space-separated word\n"
           "  -p, --pattern PATTERN   wildcard matched against each file's full path (default \"*.*\")\n"
           "      --rows              print each row text exactly as the engine makes it, each followed by one NUL byte\n"
           "  -h, --help              usage\n"
           "      --version           the program's version\n"
           "\n"
           "Each match is printed as PATH:LINE:TEXT; a file that cannot be opened as\n"
           "\"Could not open file PATH\".\n"
           "Exit status: 0 when a row was printed, 1 when none, 2 on bad usage, when FOLDER\n"
           "does not exist, is not a folder or cannot be read, when nothing was searched\n"
           "(empty find text, folder or pattern) or when the output could not be written.\n";
}

namespace {

// The option as the user typed it, for messages: a long one up to any "=", a short one by its letter.
std::string OptionAsTyped(const char* argument, int letter)
{
    const std::string typed = argument;
    if (typed.rfind("--", 0) == 0)
        return typed.substr(0, typed.find('='));
    return std::string("-") + static_cast<char>(letter);
}

}  // namespace

FindOptions ParseFindOptions(int argc, char** argv)
{
    FindOptions options;
    options.request.pattern = "*.*";
    std::vector<const char*> operands;
    bool help = false;
    bool version = false;
    opterr = 0;  // our own messages
    optind = 0;  // full re-initialisation, so the parser can run more than once
    // "-" first: operands come back in place (c == 1), so options may follow them
    // whatever the environment says; "--" still ends the options.
    int c = 0;
    int current = 1;  // the argument getopt_long is about to look at
    while ((c = getopt_long(argc, argv, "-:cwp:h", kLongOptions, nullptr)) != -1) {
        const char* argument = current < argc ? argv[current] : "";
        switch (c) {
        case 1:
            operands.push_back(optarg);
            break;
        case 'c':
            options.request.matchCase = true;
            break;
        case 'w':
            options.request.wholeWord = true;
            break;
        case 'p':
            options.request.pattern = optarg;
            break;
        case kRows:
            options.rawRows = true;
            break;
        case 'h':
            help = true;
            break;
        case kVersion:
            version = true;
            break;
        case ':':
            return UsageError("option '" + OptionAsTyped(argument, optopt) + "' needs an argument");
        default:
            if (std::string_view(argument).rfind("--", 0) == 0 && optopt != 0)
                return UsageError("option '" + OptionAsTyped(argument, optopt) + "' takes no argument");
            return UsageError("unknown option '" + OptionAsTyped(argument, optopt) + "'");
        }
        current = optind;
    }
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
    if (operands.size() != 2)
        return UsageError(operands.size() < 2 ? "FIND_TEXT and FOLDER are needed" : "too many operands: only FIND_TEXT and FOLDER are taken");
    options.request.findText = operands[0];
    options.request.folder = operands[1];
    return options;
}

}  // namespace pelkin

#include "cli/FindOptions.h"

#include <getopt.h>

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
           "Exit status: 0 when a row was printed, 1 when none, 2 on bad usage or when\n"
           "nothing was searched (empty find text, folder or pattern).\n";
}

FindOptions ParseFindOptions(int argc, char** argv)
{
    FindOptions options;
    options.request.pattern = "*.*";
    bool help = false;
    bool version = false;
    opterr = 0;  // our own messages
    optind = 0;  // full re-initialisation, so the parser can run more than once
    int c = 0;
    while ((c = getopt_long(argc, argv, ":cwp:h", kLongOptions, nullptr)) != -1) {
        switch (c) {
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
            return UsageError(std::string("option '") + argv[optind - 1] + "' needs an argument");
        default:
            if (optopt != 0)
                return UsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            return UsageError(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (help) {
        options.action = FindOptions::Action::Help;
        return options;
    }
    if (version) {
        options.action = FindOptions::Action::Version;
        return options;
    }
    const int operands = argc - optind;
    if (operands != 2)
        return UsageError(operands < 2 ? "FIND_TEXT and FOLDER are needed" : "too many operands: only FIND_TEXT and FOLDER are taken");
    options.request.findText = argv[optind];
    options.request.folder = argv[optind + 1];
    return options;
}

}  // namespace pelkin

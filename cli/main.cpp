// pelkin-find: runs one search from the command line and prints its rows.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/FindOptions.h"
#include "cli/OutputBuffer.h"
#include "cli/RowPrinter.h"
#include "pelkin/Version.h"
#include "search/SearchRun.h"

namespace {

constexpr int kExitRows = 0;
constexpr int kExitNoRows = 1;
constexpr int kExitTrouble = 2;

void PrintError(const std::string& message)
{
    std::fprintf(stderr, "pelkin-find: %s\n", message.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const pelkin::FindOptions options = pelkin::ParseFindOptions(argc, argv);
    switch (options.action) {
    case pelkin::FindOptions::Action::Help:
        std::fputs(pelkin::FindUsage().c_str(), stdout);
        return kExitRows;
    case pelkin::FindOptions::Action::Version:
        std::printf("pelkin-find %s\n", pelkin::kVersion);
        return kExitRows;
    case pelkin::FindOptions::Action::UsageError:
        PrintError(options.error);
        std::fputs("Try 'pelkin-find --help' for more information.\n", stderr);
        return kExitTrouble;
    case pelkin::FindOptions::Action::Search:
        break;
    }

    pelkin::OutputBuffer out(STDOUT_FILENO);
    pelkin::RowPrinter printer(out, options.rawRows);
    if (!pelkin::RunSearch(options.request, printer)) {
        PrintError("nothing searched: the find text, the folder and the pattern must not be empty");
        return kExitTrouble;
    }
    if (!out.Flush()) {
        PrintError(std::string("cannot write the output: ") + std::strerror(out.Error()));
        return kExitTrouble;
    }
    return printer.RowCount() > 0 ? kExitRows : kExitNoRows;
}

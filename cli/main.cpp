// pelkin-find: runs one search from the command line and prints its rows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ErrorReport.h"
#include "cli/FindOptions.h"
#include "cli/MatchMarker.h"
#include "cli/OutputBuffer.h"
#include "cli/RowPrinter.h"
#include "pelkin/Version.h"
#include "search/FreeDescriptors.h"
#include "search/OpenFileLimit.h"
#include "search/ParallelSearch.h"
#include "search/SearchRun.h"

namespace {

constexpr int kExitMatched = 0;
constexpr int kExitNoMatch = 1;
constexpr int kExitTrouble = 2;

void PrintError(const std::string& message)
{
    std::fprintf(stderr, "pelkin-find: %s\n", message.c_str());
}

void PrintWriteError(int error)
{
    PrintError(std::string("cannot write the output: ") + std::strerror(error));
}

// errno when `folder` cannot be opened for listing (missing, not a folder, no access), 0 when it
// can. Without this a mistyped FOLDER would look like a search that found nothing. Opened
// non-blocking so that a FIFO named as FOLDER is refused without waiting for a writer.
int FolderError(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    close(fd);
    return 0;
}

// The output when it is a file, which the tree searched may hold: it is not searched,
// since what it holds depends on what has been written to it when it is read.
std::vector<pelkin::FileIdentity> OutputFiles()
{
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode))
        return {pelkin::FileIdentity(st.st_dev, st.st_ino)};
    return {};
}

// Whether --color asks for colour here: "auto" gives it on a terminal unless NO_COLOR
// is set (to anything but the empty string) or TERM is unset or "dumb", as ripgrep does.
bool WantsColor(pelkin::FindOptions::Color color)
{
    if (color != pelkin::FindOptions::Color::Auto)
        return color == pelkin::FindOptions::Color::Always;
    const char* noColor = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || *noColor == '\0') && term != nullptr &&
           std::string_view(term) != "dumb";
}

// Prints a fixed text to standard output; false, with a message, when that fails.
bool PrintText(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return true;
    PrintWriteError(errno);
    return false;
}

// Whether `fd` is a terminal or a pipe: someone may be waiting for each row there.
bool IsTerminalOrPipe(int fd)
{
    struct stat st {};
    return isatty(fd) == 1 || (fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)));
}

pelkin::RowPrinter::Style StyleOf(const pelkin::FindOptions& options, std::atomic<bool>& quietStop)
{
    return {.withPath = options.withPath,
            .lineNumbers = options.lineNumbers,
            .nullAfterPath = options.nullAfterPath,
            .context = !options.quiet && (options.before > 0 || options.after > 0),
            .messages = options.messages,
            .quietStop = options.quiet ? &quietStop : nullptr};
}

// What the search is to make of the files for these options.
pelkin::SearchSettings SettingsOf(const pelkin::FindOptions& options)
{
    using Form = pelkin::FindOptions::Form;
    pelkin::SearchSettings settings;
    settings.sinkFiles = OutputFiles();
    // Only the first match of a file matters to these.
    settings.firstMatchOnly = options.quiet || options.form == Form::Files || options.form == Form::FilesWithout;
    settings.maxMatchRows = options.maxCount;
    settings.invertMatch = options.invert;
    // The readable form numbers the lines as an editor does; --rows keeps the engine's rows.
    settings.lineNumbers = options.form != Form::Rows;
    if (!options.quiet) {
        settings.contextBefore = options.before;
        settings.contextAfter = options.after;
    }
    settings.tellUnmatched = options.form == Form::FilesWithout;
    settings.tellUnlisted = true;
    return settings;
}

}  // namespace

int Find(int argc, char** argv)
{
    const pelkin::FindOptions options = pelkin::ParseFindOptions(argc, argv);
    switch (options.action) {
    case pelkin::FindOptions::Action::Help:
        return PrintText(pelkin::FindUsage()) ? kExitMatched : kExitTrouble;
    case pelkin::FindOptions::Action::Version:
        return PrintText(std::string("pelkin-find ") + pelkin::kVersion + "\n") ? kExitMatched : kExitTrouble;
    case pelkin::FindOptions::Action::UsageError:
        PrintError(options.error);
        std::fputs("Try 'pelkin-find --help' for more information.\n", stderr);
        return kExitTrouble;
    case pelkin::FindOptions::Action::Search:
        break;
    }

    // On a share the search may grow to hundreds of workers, four descriptors each.
    pelkin::RaiseOpenFileLimit();
    // Fewer descriptors than the one-thread search holds would make folders and files
    // fail to open one after the other, silently or as rows: no search is better.
    if (pelkin::FreeDescriptorCount() < pelkin::SEARCH_DESCRIPTORS) {
        PrintError("too few file descriptors (RLIMIT_NOFILE " + std::to_string(pelkin::DescriptorLimit()) + ")");
        return kExitTrouble;
    }

    pelkin::OutputBuffer out(STDOUT_FILENO);
    // Output that can no longer be written ends the run: nobody reads the rows any
    // more, so walking and reading the rest of the tree would only waste time.
    std::atomic<bool> stop{false};
    out.SetFailureHandler([&stop](int error) {
        PrintWriteError(error);
        stop = true;
    });
    std::optional<pelkin::MatchMarker> marker;
    if (WantsColor(options.color) && !options.quiet)
        marker.emplace(options.request.findText, options.request.matchCase, options.request.wholeWord);
    pelkin::ErrorReport errors(out, STDERR_FILENO);
    pelkin::RowPrinter printer(out, errors, options.form, marker ? &*marker : nullptr, StyleOf(options, stop));
    printer.SetClocked(IsTerminalOrPipe(STDOUT_FILENO));
    pelkin::SearchSettings run = SettingsOf(options);
    run.stop = &stop;  // a failed write, or the first match when quiet

    bool trouble = false;
    for (const std::string& folder : options.folders) {
        if (run.stop->load())
            break;
        if (const int error = folder.empty() ? 0 : FolderError(folder)) {
            if (options.messages)
                errors.Say(folder + ": " + std::strerror(error));
            trouble = true;
            continue;
        }
        pelkin::SearchRequest request = options.request;
        request.folder = folder;
        // On one thread (-j 1) this is the one-thread search itself.
        if (!pelkin::RunParallelSearch(request, printer, run, {.threads = options.threads, .layout = &printer})) {
            errors.Say("nothing searched: the find text, the folder and the pattern must not be empty");
            trouble = true;
        }
    }
    printer.Finish();
    if (!out.Flush())
        return kExitTrouble;  // the failure handler has said why
    if (options.quiet && printer.MatchCount() > 0)
        return kExitMatched;  // as grep: a match found, whatever else went wrong
    if (trouble)
        return kExitTrouble;
    return printer.MatchCount() > 0 ? kExitMatched : kExitNoMatch;
}

// Memory that cannot be had (not even for the one-thread search) ends the run with a
// message, never an abort; the rows made before it stay printed (the output is written
// out as the run unwinds). The message is a fixed text: making one could fail too.
int main(int argc, char** argv)
{
    try {
        return Find(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("pelkin-find: out of memory\n", stderr);
        return kExitTrouble;
    }
}

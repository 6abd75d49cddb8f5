// Micro-benchmarks of the engine's inner loops: wildcard test, reading one large
// file (piece by piece, in blocks, and a plain read loop as the floor), the line
// matcher in each mode, the text finder and the piece counter.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "search/BlockScanner.h"
#include "search/LineMatcher.h"
#include "search/LineReader.h"
#include "search/PieceCounter.h"
#include "search/ScanPlan.h"
#include "search/TextFile.h"
#include "search/TextFinder.h"
#include "search/WildcardMatch.h"

namespace {

// About 64 MB of source-like lines, some with CR LF, written once to a temporary file.
const std::string& LargeText()
{
    // Built on the first call and kept: the library may call a benchmark function several times,
    // and each call gets the same text. The fixed seed makes it the same from run to run too, so
    // results can be compared.
    static const std::string text = [] {
        std::string t;
        unsigned state = 12345;
        const char* const words[] = {"static", "inline", "int", "return", "struct", "device", "buffer",
                                     "lock", "0x1f", "{", "}", "(", ")", ";", "->", "if", "else"};
        // The size is tested only between lines, so the text ends with a whole line, at or
        // slightly above 67,108,864 bytes.
        while (t.size() < (64u << 20)) {
            // Gives 2 to 13 words. With the first state, 12345, (12345 >> 7) % 12 is 96 % 12 = 0,
            // so the first line has 2 words, after 1543 % 4 = 3 tabs.
            const unsigned words_in_line = 2 + (state >> 7) % 12;
            t.append((state >> 3) % 4, '\t');
            for (unsigned i = 0; i < words_in_line; ++i) {
                // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The word
                // is taken from the upper bits because the low bits of such a generator repeat
                // after short periods. The state moves only here, and as a line has at least two
                // words, it has moved before the next line's shape is chosen.
                state = state * 1103515245u + 12345u;
                t += words[(state >> 16) % std::size(words)];
                t += ' ';
            }
            t += (state >> 9) % 16 == 0 ? "\r\n" : "\n";
        }
        return t;
    }();
    return text;
}

const std::string& LargeFile()
{
    static const std::string path = [] {
        // Must be a writable array: mkstemp puts the real name over the X's, and that is what is
        // returned below.
        char name[] = "/tmp/pelkin-bench-XXXXXX";
        const int fd = mkstemp(name);
        const std::string& text = LargeText();
        std::size_t done = 0;
        while (done < text.size()) {
            // write may take fewer bytes than it was offered, so the loop goes on from `done`. If
            // mkstemp failed, fd is -1, the first write fails and the program aborts instead of
            // timing a partial file.
            const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
            if (wrote <= 0) {
                std::abort();
            }
            done += static_cast<std::size_t>(wrote);
        }
        close(fd);
        std::atexit([] { std::remove(LargeFile().c_str()); });
        return std::string(name);
    }();
    return path;
}

void BM_WildcardMatch(benchmark::State& state)
{
    const char* paths[] = {"/usr/src/linux/drivers/gpu/drm/amd/display/dc/core/dc_link.c",
                           "/usr/src/linux/include/linux/hrtimer.h", "/usr/src/linux/Makefile",
                           "/usr/src/linux/arch/x86/kernel/cpu/common.cpp.orig"};
    const char* pattern = state.range(0) == 0 ? "*.h" : "*.*";
    for (auto _ : state) {
        for (const char* path : paths) {
            benchmark::DoNotOptimize(pelkin::WildcardMatch(pattern, path));
        }
    }
    // Four paths are tested in each iteration, so the reported rate is per match, not per round;
    // the 4 must follow the length of `paths`.
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_WildcardMatch)->Arg(0)->Arg(1);

void SetBytes(benchmark::State& state)
{
    // Holds only for benchmarks that go through the whole text once per iteration; the throughput
    // would be wrong for one that stops early.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LargeText().size()));
}

// The floor: the file read completely with the search's read size, nothing else.
void BM_ReadLoop(benchmark::State& state)
{
    // Fetched before the timed loop, so that making the text and writing the file on first use do
    // not count.
    const std::string& path = LargeFile();
    const std::unique_ptr<char[]> buffer(new char[pelkin::BlockScanner::READ_SIZE]);
    for (auto _ : state) {
        pelkin::TextFile file;
        file.Open(path.c_str());
        while (file.Read(buffer.get(), pelkin::BlockScanner::READ_SIZE) != 0) {
        }
    }
    SetBytes(state);
}
BENCHMARK(BM_ReadLoop);

// Piece by piece, every piece copied out to the line buffer.
void BM_LineReader(benchmark::State& state)
{
    const std::string& path = LargeFile();
    char buffer[pelkin::LINE_BUFFER_SIZE];
    for (auto _ : state) {
        pelkin::CLineReader reader;
        reader.Open(path.c_str());
        while (reader.ReadLine(buffer, pelkin::LINE_BUFFER_SIZE) != 0) {
        }
    }
    SetBytes(state);
}
BENCHMARK(BM_LineReader);

// Accepts whatever piece it is asked about and only counts, so the handler adds next to nothing to
// the scanner's time.
class CountingHandler : public pelkin::PieceHandler {
public:
    bool Matches(std::string_view) override { return true; }
    void OnMatch(std::int64_t, std::string_view) override { ++rows; }
    std::int64_t rows = 0;
};

// In blocks, looking for a literal that is not there: finder and piece counter only.
void BM_BlockScanner(benchmark::State& state)
{
    const std::string& path = LargeFile();
    CountingHandler handler;
    // The scanner is made once, outside the timed loop, and used again for each pass; Begin and
    // End mark off one file from the next.
    pelkin::BlockScanner scanner(*pelkin::MakeScanPlan(state.range(0) ? "hrtimer_forward_now" : "HRTIMER_forward",
                                                        state.range(0) != 0),
                                  handler);
    for (auto _ : state) {
        pelkin::TextFile file;
        file.Open(path.c_str());
        scanner.Begin();
        // The file is read straight into the scanner's own space, and Commit then tells it how
        // many bytes came. Space is asked for again before each read.
        while (const std::size_t got = file.Read(scanner.Space(), pelkin::BlockScanner::READ_SIZE)) {
            scanner.Commit(got);
        }
        scanner.End();
    }
    SetBytes(state);
}
BENCHMARK(BM_BlockScanner)->Arg(1)->Arg(0);

void BM_TextFinder(benchmark::State& state)
{
    const std::string& text = LargeText();
    // The flag is true for argument 0, the reverse of what MakeScanPlan gets above. No word of the
    // generated text contains the needle, so Find has to go through all of it, as SetBytes
    // assumes.
    const pelkin::TextFinder finder("hrtimer_forward_now", state.range(0) == 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(finder.Find(text.data(), text.data() + text.size()));
    }
    SetBytes(state);
}
BENCHMARK(BM_TextFinder)->Arg(1)->Arg(0);

void BM_CountPieces(benchmark::State& state)
{
    const std::string& text = LargeText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelkin::CountPieces(text.data(), text.data() + text.size(), pelkin::WidestVectorWidth()));
    }
    SetBytes(state);
}
BENCHMARK(BM_CountPieces);

// MatchLine on a typical line that does not match, in each of the four modes.
void BM_MatchLine(benchmark::State& state)
{
    // Bit 0 of the argument is the case flag, bit 1 the word flag: 0 is "nocase", 1 "case", 2
    // "nocase,word" and 3 "case,word" in the label.
    const bool matchCase = (state.range(0) & 1) != 0;
    const bool wholeWord = (state.range(0) & 2) != 0;
    // A near miss: the line shares the needle's first 15 characters, "hrtimer_forward", and then
    // has "(" where the needle has "_".
    const std::string line = "\tstatic inline int hrtimer_forward(struct hrtimer *timer, ktime_t interval)\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelkin::MatchLine(line, "hrtimer_forward_now", matchCase, wholeWord));
    }
    state.SetLabel(std::string(matchCase ? "case" : "nocase") + (wholeWord ? ",word" : ""));
}
BENCHMARK(BM_MatchLine)->DenseRange(0, 3);

// The prepared matcher the search run uses, same line, each mode.
void BM_LineMatcher(benchmark::State& state)
{
    const bool matchCase = (state.range(0) & 1) != 0;
    const bool wholeWord = (state.range(0) & 2) != 0;
    const std::string line = "\tstatic inline int hrtimer_forward(struct hrtimer *timer, ktime_t interval)\n";
    // Made before the loop, so its preparation is not timed, whereas MatchLine is handed the
    // needle on each call. Line, needle and modes must stay the same as in BM_MatchLine for the
    // two to be comparable.
    pelkin::LineMatcher matcher("hrtimer_forward_now", matchCase, wholeWord);
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.Matches(line));
    }
    state.SetLabel(std::string(matchCase ? "case" : "nocase") + (wholeWord ? ",word" : ""));
}
BENCHMARK(BM_LineMatcher)->DenseRange(0, 3);

}  // namespace

// Supplies main, which runs the benchmarks registered by the BENCHMARK lines above. It has to
// stand outside the unnamed namespace, or the program would have no global main.
BENCHMARK_MAIN();

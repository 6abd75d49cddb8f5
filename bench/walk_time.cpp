// The one-thread search's walk alone: collects the paths exactly as the search does
// and prints the seconds it took and the files collected, the mark against which the
// time to the first row of `pelkin-find -j 1` is read (that search walks first).
//
//   pelkin-walk-time PATTERN FOLDER
#include <chrono>
#include <cstdio>

#include "search/FileCollector.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelkin-walk-time PATTERN FOLDER\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    pelkin::CFileCollector collector;
    collector.Collect(argv[2], argv[1]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f %zu\n", took.count(), collector.m_arrFiles.size());
    return 0;
}

// The floor of a search: walks the tree and collects the paths exactly as the
// search does, then reads every collected file completely with the search's
// reads, and does nothing else. Prints the byte count to stderr.
//
//   pelkin-floor PATTERN FOLDER
#include <cstdint>
#include <cstdio>
#include <memory>

#include "search/BlockScanner.h"
#include "search/FileCollector.h"
#include "search/ParentFolder.h"
#include "search/TextFile.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelkin-floor PATTERN FOLDER\n");
        return 2;
    }
    pelkin::CFileCollector collector;
    collector.Collect(argv[2], argv[1]);

    constexpr std::size_t readSize = pelkin::BlockScanner::READ_SIZE;
    const std::unique_ptr<char[]> buffer(new char[readSize]);
    std::uint64_t bytes = 0;
    std::uint64_t pathBytes = 0;
    pelkin::TextFile file;
    pelkin::ParentFolder folder;
    for (std::size_t i = 0; i < collector.m_arrFiles.size(); ++i) {
        pathBytes += collector.m_arrFiles[i].size();
        if (collector.m_arrNotRegular[i] || !file.Open(collector.m_arrFiles[i].c_str(), folder)) {
            continue;
        }
        while (const std::size_t got = file.Read(buffer.get(), readSize)) {
            bytes += got;
        }
        file.Close();
    }
    std::fprintf(stderr, "%zu files, %llu bytes read, %llu bytes of paths\n", collector.m_arrFiles.size(),
                 static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(pathBytes));
    return 0;
}

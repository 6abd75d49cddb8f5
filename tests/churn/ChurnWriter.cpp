/*
 * Changes the tree through system calls in endless loops, each change drawn from the writer's own
 * seeded generator. Run repeats ChangeOnce, which writes, cuts or renames one file or hands its
 * folder to MoveFolderAway, while RewriteNumbered stays with the numbered file. A failed call is
 * passed over and the loop goes on, as another writer process may have moved the same path a
 * moment before.
 */
#include "tests/churn/ChurnWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pelkin::churn {

namespace {

constexpr std::size_t kPage = 4096;

struct FreeAligned {
    void operator()(char* memory) const { std::free(memory); }
};

}  // namespace

bool WriteWhole(const std::string& path, std::string_view bytes, int flags)
{
    // aligned_alloc wants a size that is a multiple of the alignment, and the added page keeps
    // empty input from asking for zero bytes: 100 bytes take 4096, 4096 bytes take 8192.
    const std::size_t room = (bytes.size() / kPage + 1) * kPage;
    const std::unique_ptr<char, FreeAligned> memory(static_cast<char*>(std::aligned_alloc(kPage, room)));
    if (!memory)
        return false;
    std::memcpy(memory.get(), bytes.data(), bytes.size());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, memory.get(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return written;
}

void ChurnWriter::Run()
{
    for (;;)
        ChangeOnce();
}

void ChurnWriter::RewriteNumbered()
{
    const std::string file = m_tree.NumberedFile();
    const std::string lines = ChurnTree::NumberedLines();
    for (;;) {
        const std::size_t keep = m_random() % (ChurnTree::NUMBERED_LINES + 1) * ChurnTree::LINE_SIZE;
        if (truncate(file.c_str(), static_cast<off_t>(keep)) == 0)
            WriteWhole(file, std::string_view(lines).substr(keep), O_APPEND);
    }
}

void ChurnWriter::ChangeOnce()
{
    const int folderIndex = static_cast<int>(m_random() % ChurnTree::FOLDERS);
    const std::string folder = m_tree.Folder(folderIndex);
    const std::string file = m_tree.File(folderIndex, static_cast<int>(m_random() % ChurnTree::FILES));
    switch (m_random() % 7) {
    case 0:
        WriteWhole(file, ChurnTree::Lines(1 + m_random() % ChurnTree::MOST_LINES, m_random));
        break;
    case 1:
        WriteWhole(file, ChurnTree::Lines(1 + m_random() % 64, m_random), O_APPEND);
        break;
    case 2: {
        struct stat st {};
        if (stat(file.c_str(), &st) == 0) {
            const off_t lines = st.st_size / static_cast<off_t>(ChurnTree::LINE_SIZE);
            // The + 1 lets the whole file stay as one of the outcomes and keeps the divisor above
            // zero for an empty file.
            const off_t keep = static_cast<off_t>(m_random() % static_cast<unsigned long>(lines + 1));
            if (truncate(file.c_str(), keep * static_cast<off_t>(ChurnTree::LINE_SIZE)) != 0)
                return;  // the file has just gone; the next change will find it
        }
        break;
    }
    case 3:
        if (rename(file.c_str(), (file + ".away").c_str()) == 0)
            rename((file + ".away").c_str(), file.c_str());
        break;
    case 4:
        // The new content is complete under another name before the rename puts it in place; a
        // reader that has the old file open goes on reading the old one.
        if (WriteWhole(file + ".new", ChurnTree::Lines(1 + m_random() % ChurnTree::MOST_LINES, m_random)))
            rename((file + ".new").c_str(), file.c_str());
        break;
    case 5:
        WriteWhole(file, ChurnTree::Lines(1 + m_random() % 200, m_random));
        break;
    default:
        MoveFolderAway(folder);
        break;
    }
}

// Renames the folder away and back, with a link to it in its place for a moment now and then.
void ChurnWriter::MoveFolderAway(const std::string& folder)
{
    const std::string away = folder + ".away";
    if (rename(folder.c_str(), away.c_str()) != 0)
        return;
    // The link's target is only the last part of the path, such as d3.away, which resolves in the
    // folder that holds the link.
    if (m_random() % 2 == 0 && symlink(away.substr(away.rfind('/') + 1).c_str(), folder.c_str()) == 0) {
        usleep(1000);
        // The link must go before the rename below, which cannot put a folder over something that
        // is not a folder.
        unlink(folder.c_str());
    }
    rename(away.c_str(), folder.c_str());
}

}  // namespace pelkin::churn

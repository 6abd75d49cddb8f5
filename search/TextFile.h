#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "search/ParentFolder.h"

namespace pelkin {

// A regular file opened read-only for large sequential reads.
//
// Opening never blocks and never makes a terminal the controlling one; anything that
// is not a regular file once opened (FIFO, socket, device, directory) is refused.
// The file is read with read(2), never mapped, so a file truncated while it is read
// simply ends. It is read no further than the size it had when opened (a file that
// grows while it is read, such as the search's own output, cannot keep the reading
// going), except a file that says it is empty, which is read to its end (the
// system's generated files report size 0). Every read error counts as the end.
class TextFile {
public:
    // Called before each read with the number of bytes read so far (tests use it to
    // change the file while it is being read).
    using ReadHook = std::function<void(std::uint64_t offset)>;

    TextFile();
    virtual ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Closes any open file, then opens `path`. False when it cannot be opened or is
    // not a regular file; the object is then closed.
    bool Open(const char* path);
    // The same, looking `path` up relative to the folder that `folder` holds for it.
    bool Open(const char* path, CParentFolder& folder);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Reads up to `size` bytes into `buffer`; returns how many, 0 at the end of the
    // file, after a read error, or when no file is open. Once it returned 0 it keeps
    // returning 0 until the next Open.
    std::size_t Read(char* buffer, std::size_t size);

    // Whether every byte of the size the file had when opened has been read: the next
    // Read then returns 0 without asking the system.
    bool ReadToSize() const { return m_bLimited && m_nOffset >= m_nLimit; }

    void SetReadHook(ReadHook hook) { m_readHook = std::move(hook); }

private:
    bool OpenAt(int folderFd, const char* name);

    int m_fd = -1;
    bool m_bEnded = false;
    bool m_bLimited = false;        // whether m_nLimit applies
    std::uint64_t m_nLimit = 0;     // size when opened
    std::uint64_t m_nOffset = 0;    // bytes read so far
    ReadHook m_readHook;
};

}  // namespace pelkin

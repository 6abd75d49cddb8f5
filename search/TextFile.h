#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "search/FileIdentity.h"
#include "search/ParentFolder.h"

namespace pelkin {

// A regular file opened read-only for large sequential reads.
//
// Opening never blocks and never makes a terminal the controlling one; anything that
// is not a regular file once opened (FIFO, socket, device, directory) is refused.
// The file is read with read(2), never mapped, so a file truncated while it is read
// simply ends (a read may then come back short: the file ended there as it stood).
// A read that races a truncation may also bring NULs where the system cleared what
// the read had not yet copied, bytes that no version of the file held: so a block
// holding a NUL is read once more, and what the file holds there then (up to where
// it then ends) is the block; a block without NULs is read once. It is read no
// further than the size it had when opened (a file that grows while it is read, such
// as the search's own output, cannot keep the reading going). A file that says it is empty is read to its end but no further than
// UNSIZED_READ_LIMIT: the system's generated files report size 0, and some of them
// (/proc/PID/pagemap) hold hundreds of gigabytes. Every read error counts as the end.
class TextFile {
public:
    // Bytes read at most of a file that reports size 0.
    static constexpr std::uint64_t UNSIZED_READ_LIMIT = 64ULL << 20;

    // Called before each read with the number of bytes read so far, a block read
    // again included (tests use it to change the file while it is being read).
    using ReadHook = std::function<void(std::uint64_t offset)>;

    TextFile();
    virtual ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Closes any open file, then opens `path`. False when it cannot be opened or is
    // not a regular file; the object is then closed. A path of PATH_MAX bytes or
    // more is refused without asking the system.
    bool Open(const char* path);
    // The same, looking `path` up relative to the folder that `folder` holds for it
    // (so a path of any length can be opened).
    bool Open(const char* path, ParentFolder& folder);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // Why the last Open failed: the errno of the open that failed, or 0 when the
    // file opened but is not a regular file.
    int OpenError() const { return m_nOpenError; }
    // The identity of the file last opened.
    FileIdentity Identity() const { return m_identity; }

    // Reads up to `size` bytes into `buffer`; returns how many, 0 at the end of the
    // file, after a read error, or when no file is open. Once it returned 0 it keeps
    // returning 0 until the next Open.
    std::size_t Read(char* buffer, std::size_t size);

    // Whether every byte that will be read has been read (the size the file had when
    // opened, or UNSIZED_READ_LIMIT): the next Read then returns 0 without asking the system.
    bool ReadToSize() const { return m_nOffset >= m_nLimit; }

    // Bytes read so far.
    std::uint64_t Offset() const { return m_nOffset; }
    // Whether the file reported a size when opened (generated files report none).
    bool Sized() const { return m_bSized; }
    // Whether the last Read that brought bytes brought fewer than it asked for: the
    // file may have ended there as it stood at that moment (it had shrunk since it
    // was opened, or is being written), or, for a read that does not wait, the bytes
    // in memory did.
    bool EndedShort() const { return m_bEndedShort; }
    // Whether the reading ended with an error rather than at the end of the file.
    bool Failed() const { return m_bFailed; }
    // Whether the file still holds `bytes` at `offset`, read again without moving the
    // reading on.
    bool StillHolds(const char* bytes, std::size_t count, std::uint64_t offset);

    void SetReadHook(ReadHook hook) { m_readHook = std::move(hook); }

    // Called, on the reading thread, when a read finds that its bytes are not in
    // memory yet and so waits on the disk (a parallel search then reads ahead). With
    // a hook, each read first asks for the bytes without waiting, which costs nothing
    // when they are there and starts the disk's read when they are not.
    void SetDiskWaitHook(std::function<void()> hook) { m_diskWaitHook = std::move(hook); }

private:
    // `tooLongError`: the failure to report, without asking the system, when `name`
    // is PATH_MAX bytes or more.
    bool OpenAt(int folderFd, const char* name, int tooLongError);
    // Reads without waiting for the disk where the file allows it, into `got` (bytes,
    // or -1 on a read error); false when a plain read must follow (the bytes are not
    // in memory yet, or the file cannot be read so).
    bool ReadNoWait(char* buffer, std::size_t size, ssize_t& got);
    // Reads the `got` bytes just read into `buffer` again, from the offset they were
    // read at: how many there are now (-1 on a read error), the reading then going on
    // after them.
    ssize_t ReadAgain(char* buffer, std::size_t got);

    int m_fd = -1;
    bool m_bEnded = false;
    int m_nOpenError = 0;
    FileIdentity m_identity{};
    std::uint64_t m_nLimit = 0;     // size when opened, or UNSIZED_READ_LIMIT
    std::uint64_t m_nOffset = 0;    // bytes read so far
    bool m_bSized = false;
    bool m_bEndedShort = false;
    bool m_bFailed = false;
    ReadHook m_readHook;
    std::function<void()> m_diskWaitHook;
    bool m_bNoWait = false;         // this file takes reads that do not wait
    // What StillHolds reads again, on the heap: a thread's stack may be a few KiB.
    static constexpr std::size_t AGAIN_SIZE = 4096;
    std::unique_ptr<char[]> m_pAgain;
};

}  // namespace pelkin

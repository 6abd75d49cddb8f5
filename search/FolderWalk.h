#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "search/ParentFolder.h"

namespace pelkin {

// The walk of a folder tree, and the one place of its rules. It hands out the full
// path of every file whose full path matches a wildcard pattern, in one order:
// depth first and interleaved, each folder's entries in the order its listing
// delivers them (a sub-folder's files stand where the sub-folder stands in its
// parent's listing). Full paths are the folder as given, a '/' unless it ends in
// one, and the names below it, each folder adding its name and a '/'.
//
// The rules:
// - A folder that cannot be opened or listed contributes nothing (the output hears
//   of it in its place, with the reason); a listing that fails part way ends there.
// - A link to a folder is walked like the folder, except a folder that is one of
//   its own ancestors in the walk (same device and inode), which is skipped, so
//   links cannot make the walk loop; and a folder is walked through a link only
//   once per walk, through the first link in walk order through which it can be
//   listed (links that reach the same folders by ever more paths, as folders
//   linking to each other or /proc do, would otherwise make the walk grow without
//   practical bound).
// - Entries the listing shows to be neither regular files nor folders (FIFOs,
//   sockets, devices) are collected with a flag, so they are never opened.
// - Any depth, through any number of links: folders are opened relative to the
//   folder listed before them when they lie below it, else from their path, in
//   pieces past PATH_MAX and in shorter ones where a lookup meets more links than
//   the system follows in one (see ParentFolder and OpenPath), so no system call
//   receives a path of PATH_MAX bytes or more, and a lister holds one folder
//   descriptor (three while it opens one).
//
// One thread walks (Walk). Other threads may list folders ahead of it (ListAhead),
// which changes nothing but the speed; a listing also tests its files against the
// pattern, so the walk itself does little more than put things in order. Only
// folders reached without a link below folders that the walk is sure to walk are
// listed ahead, each with the ancestor test along its own path, so every folder
// listed ahead is one the walk lists too; a folder reached through a link is listed
// by the walk itself, once it has found that link to be the first to reach it.
// Folders listed ahead and not yet walked hold at most about READ_AHEAD_LIMIT
// bytes; beyond that the walk lists for itself.
class FolderWalk {
public:
    // Receives the walk's files, in walk order, on the walking thread.
    class Output {
    public:
        virtual ~Output() = default;
        // A collected file: its full path (valid during the call), and whether the
        // listing showed it to be neither a regular file nor a folder.
        virtual void OnFile(std::string_view path, bool notRegular) = 0;
        // The walk is about to wait for a folder that another thread is listing.
        virtual void OnWait() {}
        // A folder that could not be opened for listing, in its place among the files:
        // its full path without the final '/', and the errno of its opening.
        virtual void OnUnlisted(std::string_view path, int error)
        {
            static_cast<void>(path);
            static_cast<void>(error);
        }
    };

    // Bytes of listings read ahead of the walk beyond which helpers stop listing ahead.
    static constexpr std::size_t READ_AHEAD_LIMIT = 16 << 20;

    // `folder` and `pattern` are C strings to the system: nothing after a NUL counts.
    FolderWalk(std::string folder, std::string pattern);
    virtual ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Walks the whole tree (once), handing every collected file to `out`. Folders
    // no helper has listed are listed here; one a helper is listing is waited for.
    // Returns early once Stop was called.
    void Walk(Output& out);

    // Lists one folder waiting to be listed ahead of the walk, with `heldFolder` (the
    // calling thread's own). False when none is waiting, when the listings ahead
    // hold READ_AHEAD_LIMIT bytes or more, or once stopped.
    bool ListAhead(ParentFolder& heldFolder);

    // Called with a count, outside the walk's lock, whenever that many folders
    // have become ready to be listed ahead. Set before the walk starts.
    void SetOnQueued(std::function<void(std::size_t count)> onQueued) { m_onQueued = std::move(onQueued); }

    // Ends Walk and ListAhead as soon as they can. Any thread.
    void Stop();

private:
    struct Entry;
    struct Node;
    struct Level;
    enum class State : unsigned char;

    bool IsStopped() const { return m_bStopped.load(std::memory_order_relaxed); }
    State List(Node& node, ParentFolder& heldFolder) const;
    bool Obtain(Node& node, Output& out, ParentFolder& heldFolder);
    // Obtain, telling `out` of a folder that could not be opened.
    bool ObtainOrTell(Node& node, Output& out, ParentFolder& heldFolder);
    State ListAndPublish(Node& node, ParentFolder& heldFolder, std::unique_lock<std::mutex>& lock, State outOfDescriptors);
    std::size_t Publish(Node& node, State listed);
    void Unqueue(Node& node);
    void Finish(Node& node);
    void Notify(std::size_t queued) const;

    std::string m_strPattern;
    std::unique_ptr<Node> m_pStart;
    std::function<void(std::size_t)> m_onQueued;
    std::atomic<bool> m_bStopped{false};

    // Guarded by m_mutex: the state of every node, the queue, the bytes read ahead.
    std::mutex m_mutex;
    std::condition_variable m_cvListed;
    std::vector<Node*> m_queue;       // folders to list ahead, the next on top; null: taken by the walk
    std::size_t m_nListedBytes = 0;   // listings read and not yet walked past
    const Node* m_pAwaited = nullptr;  // the folder the walk waits for
};

}  // namespace pelkin

#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace pelkin {

// A thread of a search's own, on a stack of the size the search needs: threads made
// the usual way get stacks as large as RLIMIT_STACK, which a small limit (ulimit -s
// 16) makes too small for anything, and a large one makes needlessly costly.
class SearchThread {
public:
    // The stack of every such thread: the engine keeps no large buffer on a stack, so
    // this leaves ample room, the sanitizers' own use included.
    static constexpr std::size_t STACK_SIZE = 1 << 20;

    // Runs `body` on a new thread; throws std::system_error when it cannot start.
    explicit SearchThread(std::function<void()> body);
    // Joins the thread, unless Join already did.
    virtual ~SearchThread();
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Waits for the body to return.
    void Join();

private:
    static void* Main(void* self);

    std::function<void()> m_body;
    pthread_t m_thread{};
    bool m_bJoinable = false;
};

}  // namespace pelkin

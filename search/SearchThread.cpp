/*
 * Starts a POSIX thread with an explicit stack size in the constructor and joins it at most once,
 * in Join or else in the destructor.
 */
#include "search/SearchThread.h"

#include <system_error>
#include <utility>

namespace pelkin {

SearchThread::SearchThread(std::function<void()> body) : m_body(std::move(body))
{
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setstacksize(&attributes, STACK_SIZE);
        if (error == 0)
            error = pthread_create(&m_thread, &attributes, &SearchThread::Main, this);
        pthread_attr_destroy(&attributes);
    }
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "cannot start a search thread");
    // Set only once pthread_create has filled in m_thread; Join clears it again, so a second Join
    // returns at once.
    m_bJoinable = true;
}

SearchThread::~SearchThread()
{
    Join();
}

void SearchThread::Join()
{
    if (m_bJoinable)
        pthread_join(m_thread, nullptr);
    m_bJoinable = false;
}

void* SearchThread::Main(void* self)
{
    static_cast<SearchThread*>(self)->m_body();
    return nullptr;
}

}  // namespace pelkin

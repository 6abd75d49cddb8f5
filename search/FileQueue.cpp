#include "search/FileQueue.h"

#include <algorithm>

namespace pelkin {

FileQueue::FileQueue(std::size_t heldRowLimit) : m_nLimit(heldRowLimit) {}

FileQueue::~FileQueue() = default;

void FileQueue::Batch::Add(std::string_view path, bool notRegular)
{
    m_files.push_back(File{m_paths.size(), path.size(), notRegular});
    m_paths.insert(m_paths.end(), path.begin(), path.end());
    m_paths.push_back('\0');
}

void FileQueue::Add(Batch& files)
{
    const std::size_t count = files.Size();
    if (count == 0)
        return;
    const std::lock_guard lock(m_mutex);
    // A vector keeps its buffer when moved, so the slots' paths stay where they are.
    m_paths.emplace_back(std::move(files.m_paths), m_nFirst + m_slots.size() + count);
    const char* block = m_paths.back().first.data();
    for (const Batch::File& file : files.m_files)
        m_slots.emplace_back(std::string_view(block + file.at, file.length), file.notRegular);
    m_nAdded.store(m_nFirst + m_slots.size(), std::memory_order_relaxed);
    WakeIdle(count);
    WakeAhead(count);
    files.m_paths.clear();
    files.m_files.clear();
}

void FileQueue::EndOfFiles()
{
    const std::lock_guard lock(m_mutex);
    m_bEnd = true;
    m_cvIdle.notify_all();
    m_cvAhead.notify_all();
    WakeHandler();
}

void FileQueue::Signal(std::size_t count)
{
    const std::lock_guard lock(m_mutex);
    m_nSignals.fetch_add(1, std::memory_order_release);
    WakeIdle(count);
}

// Under the lock: wakes up to `count` workers waiting for a file.
void FileQueue::WakeIdle(std::size_t count)
{
    const std::size_t wake = std::min(count, static_cast<std::size_t>(m_nIdle.load()));
    for (std::size_t i = 0; i < wake; ++i)
        m_cvIdle.notify_one();
}

FileQueue::Taken FileQueue::Take(std::vector<Task>& tasks, std::uint64_t seenSignals)
{
    tasks.clear();
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (Stopped())
            return Taken::End;
        const std::size_t waiting = m_nFirst + m_slots.size() - m_nNext;
        if (waiting > 0) {
            // Runs shrink as files run out, so that the last ones spread over the workers.
            const std::size_t run = std::clamp<std::size_t>(waiting / 32, 1, 16);
            for (std::size_t i = 0; i < run; ++i) {
                Slot& slot = At(m_nNext);
                slot.state = Slot::State::Searching;
                tasks.push_back(Task{m_nNext, slot.path, slot.notRegular});
                ++m_nNext;
            }
            m_nTaken.store(m_nNext, std::memory_order_relaxed);
            WakeAhead(run);
            return Taken::File;
        }
        if (m_bEnd)
            return Taken::End;
        if (m_nSignals.load(std::memory_order_relaxed) != seenSignals)
            return Taken::Signal;
        m_nIdle.fetch_add(1, std::memory_order_relaxed);
        m_cvIdle.wait(lock);
        m_nIdle.fetch_sub(1, std::memory_order_relaxed);
    }
}

// Under the lock: up to `count` more files may be within the readers' reach now.
void FileQueue::WakeAhead(std::size_t count)
{
    for (std::size_t i = 0; i < std::min(count, m_nAheadWaiting); ++i)
        m_cvAhead.notify_one();
}

bool FileQueue::TakeAhead(std::size_t reach, std::string& path, bool& notRegular)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (Stopped())
            return false;
        m_nAhead = std::max(m_nAhead, m_nNext);
        const std::size_t end = m_nFirst + m_slots.size();
        if (m_nAhead < end && m_nAhead - m_nNext < reach) {
            const Slot& slot = At(m_nAhead++);
            path = slot.path;
            notRegular = slot.notRegular;
            return true;
        }
        if (m_bEnd && m_nAhead >= end)
            return false;
        ++m_nAheadWaiting;
        m_cvAhead.wait(lock);
        --m_nAheadWaiting;
    }
}

// Under the lock: files [from, to) are complete without rows.
void FileQueue::MarkDone(std::size_t from, std::size_t to)
{
    for (std::size_t index = from; index < to; ++index)
        At(index).state = Slot::State::Done;
}

// What keeping `chunk` costs: its memory, the string that holds it in its file's list
// and the allocator's heads of both.
std::size_t FileQueue::CostOf(const std::string& chunk)
{
    return chunk.capacity() + sizeof(std::string) + 32;
}

// What the chunks of the file due cost, being handed on or not yet.
std::size_t FileQueue::HeldForDue() const
{
    return m_nPrinting + (m_slots.empty() ? 0 : m_slots.front().bytes);
}

// Under the lock: whether a chunk of file `index` costing `cost` fits (see the class
// comment), were the chunks held of all files to cost `held`: the file due has a
// share of the limit for itself, later files what the chunks held leave of the rest.
bool FileQueue::Fits(std::size_t index, std::size_t cost, std::size_t held) const
{
    const std::size_t dueShare = m_nLimit / 8;
    if (index == m_nFirst) {
        const std::size_t own = HeldForDue();
        return own == 0 || own + cost <= dueShare;
    }
    return held == 0 || held + cost <= m_nLimit - dueShare;
}

// Under the lock: wakes the workers waiting for room whose chunks now fit, in walk
// order and only as many as fit together (or every one once stopped). A worker of the
// file due is woken as soon as its chunk fits; those of later files only once the
// chunks held have come down to half of their share (or to none), so that while the
// thread that hands rows on is the slower side, it wakes the waiting workers once
// for many chunks handed on, not once for each: a wake costs it more than a chunk.
void FileQueue::WakeWaiters()
{
    std::size_t held = m_nHeld;
    const bool laterMayGo = held == 0 || held <= (m_nLimit - m_nLimit / 8) / 2;
    for (Waiter* waiter : m_waiters) {
        const bool due = waiter->index == m_nFirst;
        if (Stopped() || ((due || laterMayGo) && Fits(waiter->index, waiter->cost, held))) {
            waiter->wake.notify_one();
            if (!due)
                held += waiter->cost;
        }
    }
}

void FileQueue::Publish(std::size_t doneFrom, std::size_t at, std::size_t index, std::string& rows, bool last)
{
    std::unique_lock lock(m_mutex);
    // File `at` is not yet done, so it stays while the chunk waits for room.
    MarkDone(doneFrom, at);
    PassFinished();
    if (!rows.empty()) {
        const std::size_t cost = CostOf(rows);
        if (!Stopped() && !Fits(at, cost, m_nHeld)) {
            Waiter waiter{at, cost, {}};
            const auto place = std::upper_bound(m_waiters.begin(), m_waiters.end(), at,
                                                [](std::size_t i, const Waiter* other) { return i < other->index; });
            m_waiters.insert(place, &waiter);
            m_nHeldWaiting.fetch_add(1, std::memory_order_relaxed);
            waiter.wake.wait(lock, [&] { return Stopped() || Fits(at, cost, m_nHeld); });
            m_nHeldWaiting.fetch_sub(1, std::memory_order_relaxed);
            std::erase(m_waiters, &waiter);
        }
        if (Stopped()) {
            rows.clear();
            return;
        }
        Slot& slot = At(at);
        const bool buffer = rows.capacity() >= SPARE_MIN;
        slot.chunks.push_back(std::move(rows));
        rows = buffer ? TakeSpare() : std::string();
        slot.bytes += cost;
        m_nHeld += cost;
        m_nPeak = std::max(m_nPeak, m_nHeld);
    }
    MarkDone(at, index);
    if (last)
        At(index).state = Slot::State::Done;
    PassFinished();
    WakeHandler();
}

void FileQueue::Retry(std::size_t doneFrom, std::size_t index)
{
    const std::lock_guard lock(m_mutex);
    MarkDone(doneFrom, index);
    At(index).state = Slot::State::Retry;
    PassFinished();
    WakeHandler();
}

// Under the lock: moves the file due past files whose rows are all handed on.
void FileQueue::PassFinished()
{
    const std::size_t before = m_nFirst;
    while (!m_slots.empty() && m_slots.front().state == Slot::State::Done && !m_slots.front().HoldsRows()) {
        m_slots.pop_front();
        ++m_nFirst;
    }
    while (!m_paths.empty() && m_paths.front().second <= m_nFirst)
        m_paths.pop_front();
    if (m_nFirst != before) {
        m_nDue.store(m_nFirst, std::memory_order_relaxed);
        WakeWaiters();
    }
}

// Under the lock: whether NextDue would return now.
bool FileQueue::HandlerHasWork() const
{
    if (Stopped())
        return true;
    if (m_slots.empty())
        return m_bEnd;
    const Slot& front = m_slots.front();
    return front.HoldsRows() || front.state == Slot::State::Retry;
}

// Under the lock: wakes the handing thread when it waits and has something to do.
void FileQueue::WakeHandler()
{
    if (m_bHandlerWaits && HandlerHasWork())
        m_cvHandler.notify_one();
}

FileQueue::Due FileQueue::NextDue(std::string& rows, Task& retry, const std::function<void()>& beforeWait)
{
    bool told = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (Stopped())
            return Due::End;
        if (!m_slots.empty()) {
            Slot& front = m_slots.front();
            if (front.HoldsRows()) {
                const std::size_t cost = CostOf(front.chunks[front.handedOn]);
                rows = std::move(front.chunks[front.handedOn++]);
                if (!front.HoldsRows()) {
                    front.chunks.clear();
                    front.handedOn = 0;
                }
                front.bytes -= cost;
                m_nPrinting = cost;
                return Due::Rows;
            }
            if (front.state == Slot::State::Retry) {
                front.state = Slot::State::Searching;
                retry = Task{m_nFirst, front.path, front.notRegular};
                return Due::Retry;
            }
        } else if (m_bEnd) {
            return Due::End;
        }
        if (!told) {
            told = true;
            lock.unlock();
            beforeWait();
            lock.lock();
            continue;
        }
        m_bHandlerWaits = true;
        m_cvHandler.wait(lock);
        m_bHandlerWaits = false;
    }
}

void FileQueue::Printed(std::string& chunk)
{
    const std::lock_guard lock(m_mutex);
    m_nHeld -= m_nPrinting;
    m_nPrinting = 0;
    if (m_spare.size() < SPARE_CHUNKS && chunk.capacity() >= SPARE_MIN) {
        chunk.clear();
        m_spare.push_back(std::move(chunk));
    }
    PassFinished();
    WakeWaiters();
}

// Under the lock: a buffer a chunk was handed on in, for a worker's next chunk, or none.
std::string FileQueue::TakeSpare()
{
    if (m_spare.empty())
        return {};
    std::string spare = std::move(m_spare.back());
    m_spare.pop_back();
    return spare;
}

void FileQueue::Stop()
{
    const std::lock_guard lock(m_mutex);
    m_bStopped = true;
    m_cvIdle.notify_all();
    m_cvAhead.notify_all();
    WakeWaiters();
    m_cvHandler.notify_all();
}

std::size_t FileQueue::PeakHeldBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_nPeak;
}

}  // namespace pelkin

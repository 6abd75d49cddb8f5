#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "search/FileQueue.h"
#include "search/FolderWalk.h"
#include "search/InFlight.h"
#include "search/ParallelSearch.h"
#include "search/ReadAhead.h"
#include "search/RowSink.h"
#include "search/SearchRun.h"
#include "search/SearchThread.h"

namespace pelkin {

// One parallel search (see RunParallelSearch): a thread that walks, workers that list
// folders ahead of the walk and search the files it collects, and the caller's thread,
// which hands the rows on in walk order, and readers ahead while reading waits on
// the disk (ReadAhead). While the workers mostly wait (a share's latency), a control
// thread starts more of them, as many as raise what gets done (InFlight). A worker
// holds at most DESCRIPTORS_PER_WORKER descriptors, a reader ahead as many; the walk
// and the caller's thread hold three each.
class ParallelRun {
public:
    // The request (as searched: see AsSearched) and the settings must outlive the run.
    ParallelRun(const SearchRequest& request, const SearchSettings& settings, const ParallelSettings& parallel);
    virtual ~ParallelRun();
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;

    // Starts the walk and `workers` workers, with up to `readersAhead` readers ahead
    // to start when reading first waits on the disk, and up to `mostWorkers` workers
    // in all while they wait: false, with nothing begun, when not even the walk and
    // one worker could start.
    bool Start(int workers, int readersAhead = 0, int mostWorkers = 0);
    // On the caller's thread: hands every row to `sink`, then ends every thread; rethrows
    // the first exception any of them (the sink's included) threw.
    void Finish(RowSink& sink);

    int Workers() const { return m_nWorkers; }
    // The most workers that ran at once.
    int PeakWorkers() const { return m_inFlight ? m_inFlight->PeakLevel() : m_nWorkers; }
    int ReadersAhead() const { return m_readAhead ? m_readAhead->Started() : 0; }
    std::size_t PeakHeldBytes() const { return m_queue.PeakHeldBytes(); }

private:
    template <typename Body>
    void Guarded(Body body);
    bool StopAsked() const { return m_settings.stop != nullptr && m_settings.stop->load(std::memory_order_relaxed); }
    void StopAll();
    void JoinAll();
    void Walk();
    void Work(int id);
    int StartWorkers(int count);
    InFlight::Sample SampleWorkers(int level) const;
    void HandRows(RowSink& sink);

    const SearchRequest& m_request;
    const SearchSettings& m_settings;
    FolderWalk m_walk;
    FileQueue m_queue;
    std::optional<ReadAhead> m_readAhead;  // made by Start
    std::optional<InFlight> m_inFlight;    // made by Start
    RowLayout* m_pLayout;
    int m_nWorkers = 0;
    std::vector<std::unique_ptr<SearchThread>> m_threads;
    std::unique_ptr<SearchThread> m_control;              // InFlight's, when more workers may start
    std::vector<std::unique_ptr<SearchThread>> m_grown;   // workers it started; only it adds to them until it is joined
    std::mutex m_errorMutex;
    std::exception_ptr m_error;
};

}  // namespace pelkin

// Speed and memory: the rows' memory goes back to the system when the list is emptied, whatever the heap holds.
#pragma once

#include <cstddef>
#include <memory_resource>

#include "ui/results/PagesAhead.h"

namespace pelkin {

// Memory mapped from the system for each allocation and unmapped when it is
// given back, so that freeing returns it to the system at once, whatever else
// the heap holds. Meant as the upstream of a buffer resource, whose requests are
// large and written from their start: the pages just ahead of where the writer
// says it is (Reached) in the last large mapping are faulted in on a thread of their own.
class MappedMemory : public std::pmr::memory_resource {
public:
    static constexpr std::size_t HUGE_PAGE_SIZE = std::size_t{2} << 20;

    // The writer has written the memory given out up to `at`.
    void Reached(const char* at) { m_ahead.Reached(at); }

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    PagesAhead m_ahead;
};

}  // namespace pelkin

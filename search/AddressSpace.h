#pragma once

#include <cstdint>
#include <optional>

namespace pelkin {

// Address space this process may still map under its RLIMIT_AS: the soft limit less
// what is mapped now. None when there is no limit.
std::optional<std::uint64_t> FreeAddressSpace();

// Address space a thread of a search takes besides what it allocates itself: the
// stack a new thread gets by default (`stack`: 0) or `stack` bytes, and the arena of
// its own that the allocator reserves for a thread that allocates.
std::uint64_t ThreadAddressSpace(std::uint64_t stack = 0);

}  // namespace pelkin

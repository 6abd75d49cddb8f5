#pragma once

#include <cstdint>
#include <optional>

namespace pelkin {

// Address space this process may still map under its limits: the soft RLIMIT_AS less
// what is mapped now, or the soft RLIMIT_DATA less what is mapped private and
// writable now, whichever is less (memory a search allocates counts against both,
// and so does a thread's stack). None when neither is limited.
std::optional<std::uint64_t> FreeAddressSpace();

// Address space a thread of a search takes besides what it allocates itself: the
// stack a new thread gets by default (`stack`: 0) or `stack` bytes, and the arena of
// its own that the allocator reserves for a thread that allocates.
std::uint64_t ThreadAddressSpace(std::uint64_t stack = 0);

}  // namespace pelkin

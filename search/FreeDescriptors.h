#pragma once

namespace pelkin {

// How many more descriptors this process may open now: its soft RLIMIT_NOFILE
// (counted up to 1 << 20) less the descriptors already open below it. 0 when that
// cannot be told.
long FreeDescriptorCount();

}  // namespace pelkin

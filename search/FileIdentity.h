#pragma once

#include <sys/types.h>

#include <utility>

namespace pelkin {

// A file by its identity (device and inode), whatever path reaches it.
using FileIdentity = std::pair<dev_t, ino_t>;

}  // namespace pelkin

#pragma once

namespace pelkin {

// Raises this process's soft RLIMIT_NOFILE to its hard limit (at most 1 << 20), for a
// front end to call once at its start: a search keeps four descriptors for each of its
// workers, and on a share it may grow to hundreds of them, which the usual soft limit
// of 1,024 would hold to 190. Changes nothing where the system refuses.
void RaiseOpenFileLimit();

}  // namespace pelkin

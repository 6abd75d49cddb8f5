#pragma once

namespace pelkin {

// Descriptors the one-thread search holds at most at once: a folder held, and two
// more while it reaches the next folder from it (OpenPath), or the file being read.
// With fewer free it cannot search at all.
inline constexpr long SEARCH_DESCRIPTORS = 3;

// This process's soft RLIMIT_NOFILE, counted up to 1 << 20 (as FreeDescriptorCount
// counts it); 0 when it cannot be told.
long DescriptorLimit();

// How many more descriptors this process may open now: its soft RLIMIT_NOFILE
// (counted up to 1 << 20) less the descriptors already open below it. 0 when that
// cannot be told.
long FreeDescriptorCount();

// Gives the calling thread, one of a search's own, a table of descriptors of its
// own: threads that share one contend for its lock on every open and close, which
// costs a search of many small files a good part of its time. The table holds the
// standard streams (for messages of the runtime) and nothing else the program has
// open: a copy of those would keep them open while the search lasts, so that a pipe
// the program closes would show its reader no end, or a file it closes would stay
// open. A thread with a table of its own must close its descriptors itself; those it
// leaves open close when it ends. Where the system refuses, the table stays shared,
// which changes nothing else. ThreadSanitizer tracks descriptors by number for the
// whole process, so it would take the same number in two tables for one descriptor:
// in its build the table is shared.
void OwnDescriptorTable();

}  // namespace pelkin

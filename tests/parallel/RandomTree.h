#pragma once

#include <string>

#include "search/SearchRun.h"

namespace pelkin::test {

// Builds below `root` (an existing folder that anybody may enter) a folder tree made
// at random from `seed`, with what trees hold: names of any bytes (not UTF-8, with
// separators, stars, line feeds), folders at random depths and sometimes a chain
// deeper than the system's path limit, files whose lines match or do not (CR LF, NUL,
// over-long lines, several read blocks), links to folders in every arrangement (to
// ancestors, descendants and siblings, met before or after their targets, chains of
// links, many links to one folder, folders linking to each other), links to files,
// dangling and looping links, FIFOs, sockets, links to devices, and entries that an
// unprivileged user may not read. Every link stays inside `root`. The same seed gives
// the same tree (the order of listings is the file system's).
void BuildRandomTree(const std::string& root, unsigned seed);

// A search of `root` made at random from `seed`: a find text that the trees' lines
// hold in various ways, a pattern, and the two options.
SearchRequest RandomRequest(const std::string& root, unsigned seed);

// For each of `requests` random requests of `root` (seeds seed * requests + i), what
// the parallel search got wrong against the one-thread search: empty when nothing.
std::string ParallelDifferencesOn(const std::string& root, unsigned seed, int requests);

}  // namespace pelkin::test

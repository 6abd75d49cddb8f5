#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::hostile {

// Builders of hostile folder trees for tests. Each aborts the test process
// with a message when the system refuses, so a fixture is never half made.

// Creates (or replaces) a regular file holding bytes.
void WriteFile(const std::string& path, std::string_view bytes, unsigned mode = 0644);
// Creates a folder.
void MakeFolder(const std::string& path, unsigned mode = 0755);
// Gives an existing entry (followed if a link) the permission bits mode.
void SetMode(const std::string& path, unsigned mode);
// Creates a named pipe that nobody writes to.
void MakeFifo(const std::string& path);
// Leaves a UNIX-domain socket entry at path (the socket itself is closed).
void MakeUnixSocket(const std::string& path);
// Creates a symbolic link at path whose text is target.
void MakeLink(const std::string& target, const std::string& path);
// Creates a file of size bytes that is one hole, with head written at its
// start and tail at its end (size counts head and tail).
void MakeSparseFile(const std::string& path, std::string_view head, long long size,
                    std::string_view tail);

// A chain of folders `levels` deep below root, each named folderName and each
// holding a file fileName with content, made with openat/mkdirat so that the
// chain may go far past the system's path limit. Returns the full path of
// every file, shallowest first (strings only: most of them cannot be opened).
std::vector<std::string> BuildDeepChain(const std::string& root, int levels,
                                        const std::string& folderName,
                                        const std::string& fileName, std::string_view content);
// The same, the files named by fileNames in turn (level 1 the first, level 2 the
// second, and round again).
std::vector<std::string> BuildDeepChain(const std::string& root, int levels,
                                        const std::string& folderName,
                                        const std::vector<std::string>& fileNames,
                                        std::string_view content);

// folders × filesPerFolder small files below root ("dNNN/fNNNNN.txt"), each
// holding content. Returns the number of files made.
long BuildWideTree(const std::string& root, int folders, int filesPerFolder,
                   std::string_view content);

// Reads a whole regular file (for expectations only).
std::string ReadWholeFile(const std::string& path);

// The names in a folder in the order its listing gives them (the walk's order), "."
// and ".." left out.
std::vector<std::string> ListedNames(const std::string& folder);

}  // namespace pelkin::hostile

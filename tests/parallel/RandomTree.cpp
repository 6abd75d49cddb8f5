/*
 * Fills an existing folder with a pseudo-random tree made to be awkward for a file search, then
 * draws search requests and compares the parallel search with the one-thread search on them. Tree
 * choices all come from one generator seeded by the caller, so an added, dropped or moved draw
 * changes everything built after it for that seed. Requests use generators of their own, so
 * changes to the tree code leave them as they were. Differences come back as text, empty when
 * there are none, so that a child process can hand them to its parent.
 */
#include "tests/parallel/RandomTree.h"

#include <sys/stat.h>

#include <random>
#include <string_view>
#include <set>
#include <vector>

#include "tests/hostile/TreeBuilder.h"
#include "tests/support/ParallelOracle.h"
#include "tests/support/RecordingSink.h"

namespace pelkin::test {

namespace {

using Random = std::mt19937;

int Pick(Random& random, int count)
{
    // Gives 0 to count - 1; count must be above 0, as the remainder would otherwise divide by
    // zero. The standard fixes the numbers mt19937 yields but not those of its distributions, so a
    // plain remainder is the same with every library.
    return static_cast<int>(random() % static_cast<unsigned>(count));
}

bool Chance(Random& random, int percent)
{
    return Pick(random, 100) < percent;
}

// A name of 1 to 12 bytes of any kind but '/' and NUL, never "." or "..".
std::string RandomName(Random& random)
{
    static const std::string pieces[] = {"a", "b", "needle", ".", "-", " ", "\x01", "\xFF", "\xC3\xA9", "\n", "*", "?", "7", "h", "txt"};
    std::string name;
    const int parts = 1 + Pick(random, 4);
    for (int i = 0; i < parts; ++i)
        name += pieces[Pick(random, static_cast<int>(std::size(pieces)))];
    // One or two "." pieces alone would name the folder itself or its parent; they become ".x" and
    // "..x".
    if (name == "." || name == "..")
        name += "x";
    // The cut can split the two-byte \xC3\xA9 and leave a name that is not valid UTF-8: "needle",
    // "txt" and that piece twice make 13 bytes, cut to 12.
    return name.substr(0, 12);
}

// Lines that match the find texts of RandomRequest in different ways, or do not.
std::string RandomContent(Random& random)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the length, so the line with a NUL stays whole; as a plain C string it
    // would end at "ne". The entry "needle" has no line feed and runs into whatever follows.
    static const std::string_view lines[] = {
        "needle\n"sv, "a needle b\n"sv, "NEEDLE here\r\n"sv, "needles\n"sv, "ne\0edle needle\n"sv, "nothing\n"sv,
        "\xC3\xA9t\xC3\xA9\n"sv, "x  needle  \n"sv, "needle"sv, "\r\n"sv, "\n"sv, "tab\tneedle\n"sv,
        "\x1A after the end needle\n"sv,
    };
    std::string content;
    const int count = Pick(random, 12);
    for (int i = 0; i < count; ++i) {
        // Two numbers beyond the 13 lines stand for the special cases: 13 makes the very long
        // line, 14 the lone "y".
        const int which = Pick(random, static_cast<int>(std::size(lines)) + 2);
        if (which == static_cast<int>(std::size(lines))) {
            content += std::string(static_cast<std::size_t>(1500 + Pick(random, 3000)), 'x') + " needle\n";  // over one piece
        } else if (which == static_cast<int>(std::size(lines)) + 1) {
            content += "y";  // no line feed before the next line
        } else {
            content.append(lines[which]);
        }
    }
    if (Chance(random, 4)) {
        // Several read blocks.
        std::string block;
        while (block.size() < 600 * 1024)
            block += "filler line without the word\n";
        content = block + content + block;
    }
    return content;
}

// The tree as it is being built: its folders (paths ending in '/', with their depth
// below the root) and its regular files, and the names taken in each folder.
class Builder {
public:
    Builder(const std::string& root, unsigned seed) : m_random(seed) { m_folders.push_back({root + "/", 0}); }

    // The order matters: folders come first because everything else is placed in them, and links
    // follow files so that they can point at them.
    void Build()
    {
        const int folders = 3 + Pick(m_random, 40);
        for (int i = 0; i < folders; ++i)
            AddFolder();
        const int files = 5 + Pick(m_random, 200);
        for (int i = 0; i < files; ++i)
            AddFile();
        if (Chance(m_random, 15)) {
            // Files "f.txt" and "g" in turn, so that patterns pass some of them.
            static const std::vector<std::string> chainFiles{"f.txt", "g"};
            hostile::BuildDeepChain(RandomFolder().path, Chance(m_random, 50) ? 30 : 2200, "d", chainFiles, "deep needle\n");
        }
        const int links = Pick(m_random, 25);
        for (int i = 0; i < links; ++i)
            AddLink();
        if (Chance(m_random, 10))
            AddManyLinksToOneFolder();
        const int specials = Pick(m_random, 4);
        for (int i = 0; i < specials; ++i)
            AddSpecial();
        // Folders an unprivileged user may not read or enter, last so the tree is whole.
        for (const Folder& folder : m_folders) {
            // The root, at depth 0, keeps its mode, so a search can at least start.
            if (folder.depth > 0 && Chance(m_random, 8)) {
                // For an unprivileged user: neither list nor enter, enter without listing, list
                // names without entering, and both but no writing.
                static const mode_t modes[] = {0000, 0111, 0444, 0555};
                hostile::SetMode(folder.path.substr(0, folder.path.size() - 1), modes[Pick(m_random, 4)]);
            }
        }
    }

private:
    struct Folder {
        std::string path;  // ends in '/'
        int depth;
    };

    // The reference points into m_folders and holds only until the next push_back there. The
    // constructor puts in the root, so there is always a folder to pick.
    const Folder& RandomFolder() { return m_folders[static_cast<std::size_t>(Pick(m_random, static_cast<int>(m_folders.size())))]; }

    // A free name in `folder`.
    std::string NewEntry(const Folder& folder)
    {
        // Draws again until the full path is new to m_taken, so no entry made through here
        // replaces another.
        for (;;) {
            std::string path = folder.path + RandomName(m_random);
            if (Chance(m_random, 40))
                path += Chance(m_random, 50) ? ".txt" : ".h";
            if (m_taken.insert(path).second)
                return path;
        }
    }

    void AddFolder()
    {
        const Folder parent = RandomFolder();
        const std::string path = NewEntry(parent);
        hostile::MakeFolder(path);
        m_folders.push_back({path + "/", parent.depth + 1});
    }

    void AddFile()
    {
        const std::string path = NewEntry(RandomFolder());
        // Mode 0000 stops an unprivileged reader, while root reads the file all the same.
        hostile::WriteFile(path, RandomContent(m_random), Chance(m_random, 5) ? 0000 : 0644);
        m_files.push_back(path);
    }

    // A link text reaching a folder of the tree from `from`, or what else a link may hold.
    std::string LinkTarget(const Folder& from)
    {
        // Picks 7 and 8 both reach the default, so an absolute link to a folder is twice as likely
        // as any other case.
        switch (Pick(m_random, 9)) {
        case 0:
            return ".";
        case 1:
            // The depth checks here and in the next case keep relative links from climbing above
            // the root: from depth 1, "../.." would already leave the tree.
            return from.depth >= 1 ? ".." : ".";
        case 2:
            return from.depth >= 2 ? "../.." : ".";
        case 3:
            return "nowhere";
        case 4:
            return "/dev/null";
        case 5:
            return m_files.empty() ? "nowhere" : m_files[static_cast<std::size_t>(Pick(m_random, static_cast<int>(m_files.size())))];
        case 6:
            // Chains of links arise here. The first link finds m_links empty, and the check keeps
            // Pick from getting a count of 0.
            return m_links.empty() ? "." : m_links[static_cast<std::size_t>(Pick(m_random, static_cast<int>(m_links.size())))];
        default: {
            const std::string& folder = RandomFolder().path;
            return folder.substr(0, folder.size() - (Chance(m_random, 50) ? 1 : 0));  // absolute, with or without its '/'
        }
        }
    }

    void AddLink()
    {
        const Folder& from = RandomFolder();
        const std::string path = NewEntry(from);
        const std::string target = Chance(m_random, 5) ? path : LinkTarget(from);  // a link to itself loops
        hostile::MakeLink(target, path);
        m_links.push_back(path);
    }

    // As /proc/PID/cwd are: many folders holding a link to one folder.
    void AddManyLinksToOneFolder()
    {
        // The target may be the root itself, which makes each of the 20 links a cycle. The holders
        // are not added to m_folders, so no later step picks them.
        const std::string target = RandomFolder().path;
        for (int i = 0; i < 20; ++i) {
            const Folder holder{NewEntry(m_folders.front()) + "/", 1};
            hostile::MakeFolder(holder.path);
            hostile::MakeLink(target, holder.path + "cwd");
        }
    }

    void AddSpecial()
    {
        const std::string path = NewEntry(m_folders.front());
        // Opening a FIFO for reading normally blocks until a writer comes, so a search that opened
        // one here could hang.
        if (Chance(m_random, 50))
            hostile::MakeFifo(path);
        else
            hostile::MakeUnixSocket(path);
    }

    Random m_random;
    std::vector<Folder> m_folders;
    std::vector<std::string> m_files;
    std::vector<std::string> m_links;
    std::set<std::string> m_taken;
};

}  // namespace

void BuildRandomTree(const std::string& root, unsigned seed)
{
    Builder(root, seed).Build();
}

SearchRequest RandomRequest(const std::string& root, unsigned seed)
{
    // Keeps the request's draws apart from the tree's for the same seed: tree 200 starts from 200,
    // its request from 1583801. Unsigned overflow just wraps.
    Random random(seed * 7919U + 1U);
    static const char* const texts[] = {"needle", "NEEDLE", "a needle", "\xC3\xA9", "needle\n", "edle\r", "x", "deep"};
    static const char* const patterns[] = {"*", "*.*", "*.txt", "*e*", "*.h"};
    SearchRequest request;
    request.findText = texts[Pick(random, static_cast<int>(std::size(texts)))];
    request.folder = Chance(random, 50) ? root : root + "/";
    request.pattern = patterns[Pick(random, static_cast<int>(std::size(patterns)))];
    request.matchCase = Chance(random, 50);
    request.wholeWord = Chance(random, 30);
    return request;
}

std::string ParallelDifferencesOn(const std::string& root, unsigned seed, int requests)
{
    std::string found;
    for (int i = 0; i < requests; ++i) {
        // Gives each tree its own run of request seeds: with 3 requests, seed 7 uses 21 to 23 and
        // seed 8 uses 24 to 26.
        const SearchRequest request = RandomRequest(root, seed * static_cast<unsigned>(requests) + static_cast<unsigned>(i));
        RecordingSink oneThread;
        RunSearch(request, oneThread);
        const std::string difference = ParallelDifference(request, oneThread);
        if (!difference.empty())
            found += "find \"" + Readable(request.findText) + "\" pattern " + request.pattern + ": " + difference + "\n";
    }
    return found;
}

}  // namespace pelkin::test

// Writes a deterministic tree of source-like files for the search benchmark:
// nested folders (some with dots in their names), C sources and headers, files
// without a dot, some CR LF files, some over-long lines and a few binary files.
// The same arguments always give the same bytes.
//
//   make_corpus FOLDER [MEGABYTES]   (default 300)
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// splitmix64: a tiny generator whose output is the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // Each call adds a fixed odd constant to the state, with wraparound intended, then mixes a
    // copy. The state alone carries the sequence, so an extra or missing call shifts every later
    // value.
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1 from one draw; n must not be zero, as it is the divisor.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    bool Chance(std::size_t oneIn) { return Below(oneIn) == 0; }

private:
    std::uint64_t m_state;
};

const char* const SYLLABLES[] = {"ka", "ri", "to", "mem", "dev", "buf", "irq", "lock", "pci", "net", "fs",  "io",
                                 "cpu", "map", "ops", "reg", "clk", "dma", "usb", "drv", "sk",  "tx",  "rx", "hw",
                                 "init", "get", "set", "put", "add", "del", "str", "len", "ctl", "cfg", "ring", "q"};
const char* const TYPES[] = {"int", "unsigned long", "void *", "u32", "u64", "bool", "size_t", "struct device *",
                             "const char *", "struct list_head *"};
const char* const WORDS[] = {"the", "of", "and", "to", "is", "for", "this", "when", "buffer", "device", "must",
                             "be", "called", "with", "lock", "held", "returns", "zero", "on", "success", "error"};

// One to three parts joined by '_', each of one or two syllables, such as "kabuf_irq". Names can
// repeat, so callers must cope with duplicates.
std::string Identifier(Random& random)
{
    std::string name;
    const std::size_t parts = 1 + random.Below(3);
    for (std::size_t i = 0; i < parts; ++i) {
        if (i > 0) {
            name += '_';
        }
        name += SYLLABLES[random.Below(std::size(SYLLABLES))];
        if (random.Chance(3)) {
            name += SYLLABLES[random.Below(std::size(SYLLABLES))];
        }
    }
    return name;
}

std::string Upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return text;
}

// The rare literal appears about once in 40000 lines, the common one in every few lines of a header.
std::string Line(Random& random, bool header)
{
    // One draw splits the lines by percentage: 10 blank, 15 comment-like, 3 includes, 8 defines, 1
    // or 2 inline functions, and calls for the rest. The tests below rely on rising limits, so a
    // new kind must be slotted in by order.
    const std::size_t kind = random.Below(100);
    if (kind < 10) {
        return std::string();
    }
    if (kind < 25) {
        std::string line(random.Chance(4) ? 2 : 1, random.Chance(2) ? '/' : ' ');
        line += '*';
        const std::size_t words = 3 + random.Below(10);
        for (std::size_t i = 0; i < words; ++i) {
            line += ' ';
            line += random.Chance(15) ? Identifier(random) : WORDS[random.Below(std::size(WORDS))];
        }
        return line;
    }
    if (kind < 28) {
        return "#include <" + Identifier(random) + "/" + Identifier(random) + ".h>";
    }
    if (kind < 36) {
        return "#define " + Upper(Identifier(random)) + "\t" + std::to_string(random.Below(65536));
    }
    // Headers get two values of `kind` here (36 and 37), other files just 36.
    if (kind < (header ? 38u : 37u)) {
        return std::string("static inline ") + TYPES[random.Below(std::size(TYPES))] + " " + Identifier(random) +
               "(" + TYPES[random.Below(std::size(TYPES))] + Identifier(random) + ")";
    }
    std::string line(1 + random.Below(3), '\t');
    line += Identifier(random) + " = " + Identifier(random) + "(" + Identifier(random) + ", " +
            std::to_string(random.Below(1000)) + ");";
    // Only call lines get this far, about 62 in 100, so the literal is rarer over all lines than
    // the 40000 here suggests.
    if (random.Chance(40000)) {
        line += " /* hrtimer_forward_now */";
    }
    return line;
}

std::string FileText(Random& random, std::size_t size, bool header)
{
    // Both traits are drawn once per file, so a file never mixes line endings: 1 in 20 uses CR LF,
    // and 1 in 100 may hold over-long lines.
    const bool crlf = random.Chance(20);
    const bool longLines = random.Chance(100);
    std::string text;
    text.reserve(size + 256);
    // The size is checked only between lines, so a file ends with a complete line and usually runs
    // somewhat past `size`.
    while (text.size() < size) {
        if (longLines && random.Chance(50)) {
            const std::size_t length = 2000 + random.Below(120000);
            for (std::size_t i = 0; text.size() < size + length && i < length / 6; ++i) {
                // Numbers from 10 to 99 keep each item at six bytes, which the division by 6 above
                // counts on: a length of 2000 gives 333 items, or 1998 bytes.
                text += "0x" + std::to_string(random.Below(90) + 10) + ", ";
            }
        } else {
            text += Line(random, header);
        }
        text += crlf ? "\r\n" : "\n";
    }
    return text;
}

std::string BinaryText(Random& random, std::size_t size)
{
    std::string text(size, '\0');
    for (char& c : text) {
        // At least a third of the bytes come out as zero on average, and the others take any
        // value, zero included.
        c = random.Chance(3) ? '\0' : static_cast<char>(random.Below(256));
    }
    return text;
}

// Sizes from a few hundred bytes to a few hundred kilobytes, mostly small.
std::size_t FileSize(Random& random)
{
    // The scale doubles from 256 up to 32768, and the result lies between it and three times it,
    // less one. A draw of 3 gives 2048, so 2048 to 6143 bytes; the largest possible size is 98303.
    const std::size_t scale = std::size_t{256} << random.Below(8);
    return scale + random.Below(scale * 2);
}

bool WriteFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line endings exactly as they were built.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_corpus FOLDER [MEGABYTES]\n");
        return 2;
    }
    const std::string root = argv[1];
    // A megabyte is a million bytes here. Text that is not a number reads as 0, which makes
    // folders but no files.
    const std::uint64_t target = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 300) * 1000 * 1000;
    // The seed is fixed and all content comes from this one generator, so changing the number or
    // order of draws anywhere changes everything after it.
    Random random(20240601);
    // Makes one level only, so the parent of the root must exist.
    mkdir(root.c_str(), 0755);

    std::vector<std::string> folders{root};
    // Runs parallel to `folders`: entry i is the depth of folder i, with the root at 0. Both must
    // grow together.
    std::vector<int> depths{0};
    // One folder for each 200000 bytes plus 8, the root included: 300 MB gives 1508.
    const std::size_t folderCount = static_cast<std::size_t>(target / 200000) + 8;
    while (folders.size() < folderCount) {
        const std::size_t parent = random.Below(folders.size());
        // Folders at depth 7 get no children; another parent is drawn instead. The root always
        // qualifies.
        if (depths[parent] >= 7) {
            continue;
        }
        std::string name = Identifier(random);
        if (random.Chance(12)) {
            name += ".d";
        }
        const std::string path = folders[parent] + "/" + name;
        // A name already taken makes mkdir fail, and the loop draws again without counting it.
        // Folders left from an earlier run have the same effect, so the same tree needs a root
        // without them.
        if (mkdir(path.c_str(), 0755) == 0) {
            folders.push_back(path);
            depths.push_back(depths[parent] + 1);
        }
    }

    // Repeats act as weights: three in ten each for .h and .c, one in ten for each other entry.
    // The empty one gives files without an extension, whose stems are put in capitals below.
    static const char* const EXTENSIONS[] = {".h", ".h", ".h", ".c", ".c", ".c", ".S", ".txt", "", ".rst"};
    std::uint64_t written = 0;
    for (std::size_t index = 0; written < target; ++index) {
        const std::string& folder = folders[random.Below(folders.size())];
        const char* extension = EXTENSIONS[random.Below(std::size(EXTENSIONS))];
        const std::string stem = extension[0] == '\0' ? Upper(Identifier(random)) : Identifier(random);
        // The running index keeps paths distinct within a run even when stems repeat.
        const std::string path = folder + "/" + stem + "_" + std::to_string(index) + extension;
        const std::size_t size = FileSize(random);
        // Binary content, about 1 file in 500, goes under whatever extension was drawn, so a .c
        // file can be binary.
        const std::string text = random.Chance(500) ? BinaryText(random, size)
                                                    : FileText(random, size, extension == std::string(".h"));
        if (!WriteFile(path, text)) {
            std::fprintf(stderr, "make_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
        // Adds the real length, which can exceed the drawn size, so the total passes the target by
        // less than the last file.
        written += text.size();
    }
    std::fprintf(stderr, "make_corpus: %llu bytes in %s\n", static_cast<unsigned long long>(written), root.c_str());
    return 0;
}

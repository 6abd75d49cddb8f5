#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "search/Vectorization.h"

namespace pelkin {

// Finds a byte string in a large buffer fast: a vector scan for two of the
// needle's rarest bytes (by a table of typical byte frequencies in source text)
// proposes candidates, and each candidate is then compared in full.
// With ignoreAsciiCase, the ASCII letters A-Z and a-z match in either case;
// every other byte matches only itself.
// With a stop byte, the same scan also looks for that byte, so a text that ends at
// it needs no pass of its own.
class TextFinder {
public:
    // `needle` must not be empty and must not hold `stopByte` (-1: none). The scan
    // runs at `width`, or the widest this machine has when that is narrower.
    TextFinder(std::string_view needle, bool ignoreAsciiCase, int stopByte = -1,
                VectorWidth width = WidestVectorWidth());
    virtual ~TextFinder();

    // Start of the first occurrence that lies wholly within [begin, end), or the
    // first stop byte in [begin, end) when that comes first, or end.
    const char* Find(const char* begin, const char* end) const;

    // What the scan compares at each start, derived from the needle: the bytes at two
    // of its rarest positions (lowered for a letter when ignoring case) and the stop byte.
    struct Keys {
        std::size_t offset1 = 0;
        std::size_t offset2 = 0;
        unsigned char byte1 = 0;
        unsigned char byte2 = 0;
        unsigned char fold1 = 0;  // 0x20 when the byte is a letter compared in either case
        unsigned char fold2 = 0;
        unsigned char stop = 0;
    };

private:
    using FindFunction = const char* (*)(const TextFinder&, const char*, const char*);

    void ChooseRareBytes();
    bool Verify(const char* at) const;

    template <bool STOP>
    static const char* Resolve(const TextFinder& finder, unsigned long long mask, const char* base);
    template <class KERNEL, bool STOP>
    static const char* ScanWith(const TextFinder& finder, const char* begin, const char* end);
    template <bool STOP>
    static const char* FindPlain(const TextFinder& finder, const char* begin, const char* end);
#if PELKIN_X86_VECTORS
    template <bool STOP>
    static const char* FindSse2(const TextFinder& finder, const char* begin, const char* end);
    template <bool STOP>
    __attribute__((target("avx2"))) static const char* FindAvx2(const TextFinder& finder, const char* begin, const char* end);
#endif

    std::string m_strNeedle;  // ASCII letters lowered when m_bIgnoreCase
    bool m_bIgnoreCase;
    Keys m_keys;
    FindFunction m_pfnFind = nullptr;
};

}  // namespace pelkin

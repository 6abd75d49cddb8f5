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
class CTextFinder {
public:
    // `needle` must not be empty and must not hold `stopByte` (-1: none). The scan
    // runs at `width`, or the widest this machine has when that is narrower.
    CTextFinder(std::string_view needle, bool ignoreAsciiCase, int stopByte = -1,
                VectorWidth width = WidestVectorWidth());
    virtual ~CTextFinder();

    // Start of the first occurrence that lies wholly within [begin, end), or the
    // first stop byte in [begin, end) when that comes first, or end.
    const char* Find(const char* begin, const char* end) const;

private:
    using FindFunction = const char* (*)(const CTextFinder&, const char*, const char*);

    void ChooseAnchors();
    bool Verify(const char* at) const;

    // The first set bit of `mask` (bit i: base + i) that is a stop byte or a verified
    // occurrence, or nullptr.
    template <bool STOP>
    static const char* Resolve(const CTextFinder& finder, unsigned long long mask, const char* base);
    template <bool STOP>
    static const char* FindScalar(const CTextFinder& finder, const char* begin, const char* end);
#if PELKIN_X86_VECTORS
    template <bool STOP>
    static const char* FindSse2(const CTextFinder& finder, const char* begin, const char* end);
    template <bool STOP>
    __attribute__((target("avx2"))) static const char* FindAvx2(const CTextFinder& finder, const char* begin, const char* end);
#endif

    std::string m_strNeedle;  // ASCII letters lowered when m_bIgnoreCase
    bool m_bIgnoreCase;
    std::size_t m_nAnchor1 = 0;
    std::size_t m_nAnchor2 = 0;
    unsigned char m_cAnchor1 = 0;  // the anchor byte (lowered for a letter when ignoring case)
    unsigned char m_cAnchor2 = 0;
    unsigned char m_cFold1 = 0;  // 0x20 when the anchor is a letter compared in either case
    unsigned char m_cFold2 = 0;
    unsigned char m_cStop = 0;
    FindFunction m_pfnFind = nullptr;
};

}  // namespace pelkin

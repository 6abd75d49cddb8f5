#include "search/WildcardMatch.h"

namespace pelkin {

bool WildcardMatch(const char* pattern, const char* text)
{
    const char* p = pattern;
    const char* t = text;

    // Literal prefix up to the first star: no backtracking needed.
    while (*t != '\0' && *p != '*') {
        if (*p != *t && *p != '?')
            return false;  // also when the pattern has ended
        ++p;
        ++t;
    }

    // One backtrack point: the byte after the last star seen, and where to retry in the text.
    const char* star = nullptr;
    const char* retry = nullptr;
    while (*t != '\0') {
        if (*p == '*') {
            ++p;
            if (*p == '\0')
                return true;
            star = p;
            retry = t + 1;
        } else if (*p == *t || *p == '?') {
            ++p;
            ++t;
        } else {
            p = star;
            t = retry;
            ++retry;
        }
    }

    while (*p == '*')
        ++p;
    return *p == '\0';
}

}  // namespace pelkin

#pragma once

#include "data/MBuffer.h"
#include "text/MString.h"

#include <cstdint>

// A pattern prepared for a substring search that ignores diacritics and,
// unless asked otherwise, the case of ASCII letters (Sunday's quick search
// over 8-bit pattern bytes). Owned by its user; one thread at a time.
class MStringSearch
{
public:
    MStringSearch() = default;
    MStringSearch(MStringSearch const& other);
    MStringSearch& operator=(MStringSearch const& other);

    void Initialize(MStringT<60> pattern, char caseSensitive);
    // The first occurrence at or after start, or -1; an empty pattern is
    // found at start unless start lies beyond the text.
    int Search(MStringT<60> const& text, int start) const;

    // The text processors of 16-bit text: base letter, and base letter with
    // "A" to "Z" lowered.
    struct ProcessorRemoveDiacritics
    {
        char16_t operator()(MChar u) const { return u.GetWithoutDiacritics(); }
    };
    struct ProcessorRemoveDiacriticsLowerCase
    {
        char16_t operator()(MChar u) const
        {
            char16_t c = u.GetWithoutDiacritics();
            return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
        }
    };

    // The search over count units (and the terminator after them).
    template <class Unit, class Processor>
    int SearchT(Unit const* units, int count, int start, Processor const& process) const;

private:
    char caseSensitive = 0;
    MBuffer pattern;
    int32_t shift[256] = {};
};

template <class Unit, class Processor>
int MStringSearch::SearchT(Unit const* units, int count, int start, Processor const& process) const
{
    int n = int(pattern.GetSize());
    unsigned char const* p = pattern.GetData();
    if (start < 0)
        start = 0;
    if (start > count - n)
        return -1;
    if (n == 0)
        return start;
    for (int w = start; w <= count - n;)
    {
        int j = 0;
        while (j < n)
        {
            char16_t c = process(units[w + j]);
            if (c > 127 || c != p[j])
                break;
            ++j;
        }
        if (j == n)
            return w;
        // The unit after the window, the terminator at the end of the text.
        w += shift[process(units[w + n]) & 0xFF];
    }
    return -1;
}

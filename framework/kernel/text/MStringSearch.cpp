/*
 * Prepares a search pattern and picks the scan for a text. Initialize folds the pattern to bytes
 * and derives the shift table, and Search then runs SearchT with the processor that folds the text
 * the same way. Pattern, shift table and case mode belong together, so copies carry all three.
 */
#include "text/MStringSearch.h"

#include <cstring>

MStringSearch::MStringSearch(MStringSearch const& other) : caseSensitive(other.caseSensitive), pattern(other.pattern)
{
    std::memcpy(shift, other.shift, sizeof(shift));
}

MStringSearch& MStringSearch::operator=(MStringSearch const& other)
{
    if (this != &other)
    {
        caseSensitive = other.caseSensitive;
        pattern = other.pattern;
        std::memcpy(shift, other.shift, sizeof(shift));
    }
    return *this;
}

void MStringSearch::Initialize(MStringT<60> text, char sensitive)
{
    caseSensitive = sensitive;
    text.RemoveDiacritics();
    if (!caseSensitive)
        text.LowerCase();
    int n = text.GetLength();
    pattern.Clear();
    if (n > 0)
    {
        pattern.Allocate(n);
        for (int i = 0; i < n; ++i)
            pattern.GetData()[i] = uint8_t(text[i].GetWithoutDiacritics() & 0xFF);
    }
    // After a mismatch the window moves by the entry of the unit just behind it. A byte absent
    // from the pattern skips past that unit, n + 1 places.
    for (auto& s : shift)
        s = n + 1;
    // Later occurrences overwrite earlier ones, leaving the smallest shift so no match is jumped
    // over: "abca" gives a=1, b=3, c=2, others 5.
    for (int i = 0; i < n; ++i)
        shift[pattern.GetData()[i]] = n - i;
}

namespace
{

struct ProcessBytes
{
    char16_t operator()(char c) const { return char16_t(uint8_t(c)); }
};
struct ProcessBytesLowerCase
{
    char16_t operator()(char c) const
    {
        uint8_t b = uint8_t(c);
        return (b >= 'A' && b <= 'Z') ? char16_t(b + 0x20) : char16_t(b);
    }
};

} // namespace

int MStringSearch::Search(MStringT<60> const& text, int start) const
{
    int n = text.GetLength();
    if (char const* bytes = text.GetLiteralText())
    {
        // Literal bytes from 0x80 up never match (pattern bytes are compared
        // as values 0 to 127 only).
        return caseSensitive ? SearchT(bytes, n, start, ProcessBytes())
                             : SearchT(bytes, n, start, ProcessBytesLowerCase());
    }
    MChar const* units = text.GetUnits();
    return caseSensitive ? SearchT(units, n, start, ProcessorRemoveDiacritics())
                         : SearchT(units, n, start, ProcessorRemoveDiacriticsLowerCase());
}

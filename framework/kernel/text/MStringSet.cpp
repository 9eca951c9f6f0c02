#include "text/MStringSet.h"

#include "runtime/MException.h"

#include <cstdlib>
#include <cstring>

MStringSet::~MStringSet()
{
    for (int i = 0; i < blocks.GetCount(); ++i)
        std::free(blocks[i]);
}

const char* MStringSet::Add(MStringT<60> const& text)
{
    if (char const* literal = text.GetLiteralText())
        return literal;
    int n = text.GetLength();
    if (n >= BlockSize)
        throw MException("MStringSet failure");
    if (n + used + 1 > BlockSize)
    {
        auto* block = static_cast<char*>(std::malloc(BlockSize));
        if (!block)
            throw MException("MStringSet failure");
        try
        {
            blocks.Add(block);
        }
        catch (...)
        {
            std::free(block);
            throw;
        }
        used = 0;
    }
    char* out = blocks[blocks.GetCount() - 1] + used;
    // Not a literal (above): the units are there to walk, without the
    // indexing's test of the text's kind at every character (every
    // parameter's host name of a grid of modules passes here).
    MChar const* units = text.GetUnits();
    for (int i = 0; i < n; ++i)
        out[i] = char(units[i].GetWithoutDiacritics() & 0xFF);
    out[n] = 0;
    used += n + 1;
    return out;
}

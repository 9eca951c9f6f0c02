#include "core/MExtractWords.h"

#include "text/MStringList.h"

namespace
{

// The code of a unit: 8-bit characters as unsigned bytes, so that a byte
// above 127 never passes as a letter or digit.
inline unsigned Code(char c)
{
    return static_cast<unsigned char>(c);
}
inline unsigned Code(MChar c)
{
    return static_cast<char16_t>(c);
}

inline bool IsDigit(unsigned c)
{
    return c >= '0' && c <= '9';
}
inline bool IsWordCharacter(unsigned c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <class C>
void ExtractWords(MStringList& words, C const* text, int length, char joinNumbers)
{
    if (text == nullptr || length <= 0)
        return;
    int p = 0;
    while (p < length)
    {
        while (p < length && !IsWordCharacter(Code(text[p])))
            ++p;
        MStringT<60> word;
        while (p < length && IsWordCharacter(Code(text[p])))
            word << MChar(char16_t(Code(text[p++])));
        while (joinNumbers)
        {
            int q = p;
            while (q < length && !IsWordCharacter(Code(text[q])))
                ++q;
            if (q >= length)
            {
                p = length;
                break;
            }
            int r = q;
            while (r < length && IsDigit(Code(text[r])))
                ++r;
            // A run that starts with a letter, or digits glued to a letter,
            // is the next word.
            if (r == q || (r < length && IsWordCharacter(Code(text[r]))))
            {
                p = q;
                break;
            }
            word << MChar(u' ');
            for (int k = q; k < r; ++k)
                word << MChar(char16_t(Code(text[k])));
            p = r;
        }
        words.Add(word);
    }
}

} // namespace

void MExtractWords_(MStringList& words, char const* text, int length, char joinNumbers)
{
    ExtractWords(words, text, length, joinNumbers);
}

void MExtractWords_(MStringList& words, MChar* text, int length, char joinNumbers)
{
    ExtractWords(words, text, length, joinNumbers);
}

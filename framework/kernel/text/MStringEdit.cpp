// Editing, searching and trimming members of MStringT: cutting, deleting and
// replacing, the plain searches from either end, trimming by classifier,
// case and diacritics, and the composite transforms of the user interface.

#include "text/MString.h"

#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "text/MCharFilter.h"
#include "text/MEscapeConvertor.h"

#include <climits>
#include <cstring>

namespace
{

using Text = MStringT<60>;

inline char16_t FoldLower(char16_t u)
{
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 0x20) : u;
}
inline char16_t FoldUpper(char16_t u)
{
    return (u >= u'a' && u <= u'z') ? char16_t(u - 0x20) : u;
}
// Makes text writable and replaces every unit u by map(u).
template <int N, class Map>
void MapUnits(MStringT<N>& text, Map map)
{
    text.PrepareToModify();
    int n = text.GetLength();
    if (n == 0)
        return;
    MChar* units = text.GetBuffer();
    for (int i = 0; i < n; ++i)
        units[i] = map(units[i]);
}

inline bool IsAlnum(char16_t u)
{
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

// Whether pattern occurs in text at position p (both read through operator[],
// so literal bytes count as signed units).
template <bool Fold>
bool MatchAt(Text const& text, int p, Text const& pattern, int patternLength)
{
    for (int j = 0; j < patternLength; ++j)
    {
        char16_t a = text[p + j];
        if constexpr (Fold)
            a = FoldLower(a);
        if (a != char16_t(pattern[j]))
            return false;
    }
    return true;
}

template <bool Fold>
int SearchForward(Text const& text, Text const& pattern, int first)
{
    int n = text.GetLength();
    int m = pattern.GetLength();
    if (m == 0)
        return -1;
    if (first < 0)
        first = 0;
    if (first > n || m > n - first)
        return -1;
    for (int p = first; p <= n - m; ++p)
        if (MatchAt<Fold>(text, p, pattern, m))
            return p;
    return -1;
}

template <bool Fold>
int SearchBackward(Text const& text, Text const& pattern, int from)
{
    int n = text.GetLength();
    int m = pattern.GetLength();
    if (m == 0)
        return -1;
    int start = from < n - m ? from : n - m;
    for (int p = start; p >= 0; --p)
        if (MatchAt<Fold>(text, p, pattern, m))
            return p;
    return -1;
}

// One escape converter serves every mark-up strip; built once, thread-safe.
MEscapeConvertor const& SharedEscapeConvertor()
{
    static MEscapeConvertor convertor;
    return convertor;
}

} // namespace

template <int N>
MStringT<60> MStringT<N>::GetSubString(int start, int count) const
{
    int n = GetLength();
    if (start < 0)
        start = 0;
    int take = count < n - start ? count : n - start;
    // One named result on every path, so that it is built in the caller's
    // place instead of being moved there.
    Text result;
    if (take < 1)
        return result;
    if (start == 0 && take == n)
    {
        result.Attach(*this);
        return result;
    }
    result.PrepareToModifyAndResize(take);
    MChar* out = result.GetBuffer();
    if (char const* bytes = GetLiteralText())
        for (int i = 0; i < take; ++i)
            out[i] = MChar(bytes[start + i]);
    else
        std::memcpy(out, GetUnits() + start, static_cast<std::size_t>(take) * sizeof(MChar));
    result.SetLength(take);
    return result;
}

template <int N>
void MStringT<N>::Delete(int start, int count)
{
    int n = GetLength();
    if (start < 0 || count <= 0 || start >= n)
        return;
    int k = count < n - start ? count : n - start;
    PrepareToModify();
    MChar* units = GetBuffer();
    std::memmove(units + start, units + start + k, sizeof(MChar) * size_t(n - start - k));
    SetLength(n - k);
}

template <int N>
void MStringT<N>::ReplaceT(int start, int count, MStringT<60> const& replacement)
{
    if (static_cast<void const*>(&replacement) == static_cast<void const*>(this))
    {
        Text copy(replacement);
        copy.PrepareToModify();
        ReplaceT(start, count, copy);
        return;
    }
    Delete(start, count);
    int n = GetLength();
    int at = start < n ? start : n;
    if (at < 0)
        at = 0;
    int r = replacement.GetLength();
    PrepareToModifyAndResize(n + r);
    MChar* units = GetBuffer();
    std::memmove(units + at + r, units + at, sizeof(MChar) * size_t(n - at));
    for (int i = 0; i < r; ++i)
        units[at + i] = replacement[i];
    SetLength(n + r);
}

template <int N>
int MStringT<N>::ReplaceAll(MChar from, MChar to)
{
    int n = GetLength();
    if (n == 0)
        return 0;
    PrepareToModify();
    MChar* units = GetBuffer();
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        if (units[i] == from)
        {
            units[i] = to;
            ++count;
        }
    }
    return count;
}

template <int N>
int MStringT<N>::ReplaceAllT(MStringT<60> const& find, MStringT<60> const& replacement, char caseSensitive)
{
    // Both may be this very string; work from copies then.
    Text pattern(find);
    Text with(replacement);
    int m = pattern.GetLength();
    if (m == 0)
        return 0;
    if (!caseSensitive)
        pattern.LowerCase();
    PrepareToModify();
    int count = 0;
    int pos = 0;
    for (;;)
    {
        int p = caseSensitive ? SearchForward<false>(*this, pattern, pos) : SearchForward<true>(*this, pattern, pos);
        if (p < 0)
            break;
        ReplaceT(p, m, with);
        pos = p + with.GetLength();
        ++count;
    }
    return count;
}

template <int N>
int MStringT<N>::ReplaceAllT(MChar find, MStringT<60> const& replacement)
{
    return ReplaceAllT(Text(find), replacement, 0);
}

template <int N>
int MStringT<N>::ReplaceAllCharacters(MStringT<60> const& characters, char const (&replacement)[2])
{
    Text chars(characters);
    Text with(replacement);
    int count = 0;
    for (int i = 0; i < chars.GetLength(); ++i)
        count += ReplaceAllT(chars[i], with);
    return count;
}

template <int N>
int MStringT<N>::SearchT(MStringT<60> pattern, int first) const
{
    pattern.LowerCase();
    return SearchForward<true>(*this, pattern, first);
}

template <int N>
int MStringT<N>::SearchCST(MStringT<60> const& pattern, int first) const
{
    return SearchForward<false>(*this, pattern, first);
}

template <int N>
int MStringT<N>::SearchFromEndT(MStringT<60> pattern, int from) const
{
    pattern.LowerCase();
    return SearchBackward<true>(*this, pattern, from);
}

template <int N>
int MStringT<N>::SearchFromEndCST(MStringT<60> const& pattern, int from) const
{
    return SearchBackward<false>(*this, pattern, from);
}

template <int N>
template <class Classifier>
void MStringT<N>::CutOffFromBeginningT(Classifier const& classifier)
{
    PrepareToModify();
    int n = GetLength();
    int k = 0;
    while (k < n && classifier((*this)[k]))
        ++k;
    Delete(0, k);
}

template <int N>
template <class Classifier>
void MStringT<N>::CutOffFromEndT(Classifier const& classifier)
{
    PrepareToModify();
    int last = GetLength() - 1;
    while (last >= 0 && classifier((*this)[last]))
        --last;
    SetLength(last + 1);
}

template <int N>
template <class Classifier>
void MStringT<N>::CutOffInsideT(Classifier const& classifier)
{
    PrepareToModify();
    int n = GetLength();
    if (n == 0)
        return;
    MChar* units = GetBuffer();
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (!classifier(units[i]))
            units[k++] = units[i];
    SetLength(k);
}

template <int N>
void MStringT<N>::LowerCase()
{
    MapUnits(*this, [](MChar u) { return MChar(FoldLower(u)); });
}

template <int N>
void MStringT<N>::UpperCase()
{
    MapUnits(*this, [](MChar u) { return MChar(FoldUpper(u)); });
}

template <int N>
void MStringT<N>::RemoveDiacritics()
{
    MapUnits(*this, [](MChar u) { return u.GetWithoutDiacritics(); });
}

template <int N>
void MStringT<N>::WhiteSpaceToSpace()
{
    MapUnits(*this, [](MChar u) { return u <= 0x20 ? MChar(u' ') : u; });
}

template <int N>
MStringT<60> MStringT<N>::GetSentence() const
{
    Text s(*this);
    s.CutOffFromBeginningT(typename Text::CutOffClassificators::Whitespace());
    s.CutOffFromEndT(typename Text::CutOffClassificators::Whitespace());
    int n = s.GetLength();
    if (n == 0)
        return s;
    s.PrepareToModify();
    MChar* units = s.GetBuffer();
    units[0] = FoldUpper(units[0]);
    int i = 1;
    while (i < n && !IsAlnum(units[i]))
        ++i;
    bool lowerRest = i >= n || !(units[i] >= u'a' && units[i] <= u'z');
    if (lowerRest)
        for (int k = 1; k < n; ++k)
            units[k] = FoldLower(units[k]);
    return s;
}

template <int N>
MStringT<60> MStringT<N>::GetSmartShortened(int maxLength) const
{
    if (maxLength < 0)
        maxLength = 0;
    if (maxLength >= GetLength())
        return Text(*this);
    MStringList words;
    Text(*this).SplitT(typename Text::CutOffClassificators::Whitespace(), words, Text());
    long long total = 0;
    int longest = 0;
    for (int i = 0; i < words.GetCount(); ++i)
    {
        Text& w = words[i];
        if (!w.IsEmpty() && w[0] >= u'a' && w[0] <= u'z')
            w.SetAt(0, FoldUpper(w[0]));
        total += w.GetLength();
        if (w.GetLength() > longest)
            longest = w.GetLength();
    }
    if (total <= maxLength)
        return words.GetString();
    for (int d = longest; d >= 2;)
    {
        int cut = d - 1;
        long long sum = 0;
        for (int i = 0; i < words.GetCount(); ++i)
        {
            int len = words[i].GetLength();
            sum += len < cut ? len : cut;
        }
        if (sum <= maxLength)
        {
            for (int i = 0; i < words.GetCount(); ++i)
                words[i].Delete(cut, INT_MAX);
            return words.GetString();
        }
        if (d <= 2)
            break;
        d = cut;
    }
    for (int i = 0; i < words.GetCount(); ++i)
        words[i].Delete(1, INT_MAX);
    Text joined = words.GetString();
    joined.Delete(maxLength, INT_MAX);
    return joined;
}

template <int N>
void MStringT<N>::CutOffHTMLTags()
{
    ReplaceAllT(Text("<br />"), Text("\n"), 0);
    ReplaceAllT(Text("<br/>"), Text("\n"), 0);
    ReplaceAllT(Text("<br>"), Text("\n"), 0);
    int pos = 0;
    for (;;)
    {
        int open = SearchCST(Text("<"), pos);
        if (open < 0)
            break;
        int close = SearchCST(Text(">"), open + 1);
        if (close < 0)
            break;
        Delete(open, close - open + 1);
        pos = open;
    }
    ReplaceAllT(MChar(u'>'), Text());
    Text converted = SharedEscapeConvertor().ConvertEscapeSequencies(*this);
    *this = converted;
    ReplaceAllT(Text("&nbsp;"), Text(" "), 0);
}

template <int N>
int MStringT<N>::GetSimilarity_SubStringsT(MStringT<60> const& other) const
{
    Text self(*this);
    long long sum = 0;
    if (other.GetLength() > 0)
        for (int p = self.SearchT(other, 0); p >= 0; p = self.SearchT(other, p + 1))
            sum += other.GetLength();
    if (self.GetLength() > 0)
        for (int p = other.SearchT(self, 0); p >= 0; p = other.SearchT(self, p + 1))
            sum += self.GetLength();
    if (sum > 0)
    {
        long long score = sum * 1000 - self.GetLength() - other.GetLength();
        return score > INT_MAX ? INT_MAX : int(score);
    }
    long long total = 0;
    int n = self.GetLength();
    for (int i = 0; i < n;)
    {
        if (!IsAlnum(self[i]))
        {
            ++i;
            continue;
        }
        int start = i;
        while (i < n && IsAlnum(self[i]))
            ++i;
        total += MaxSubString(self, start, other, i - start);
    }
    return total > INT_MAX ? INT_MAX : int(total);
}

template <int N>
int MStringT<N>::MaxSubString(MStringT<60> const& text, int start, MStringT<60> const& other, int length)
{
    int m = other.GetLength();
    // The word must lie inside text; what lies beyond is not compared.
    if (start < 0)
        return 0;
    if (length > text.GetLength() - start)
        length = text.GetLength() - start;
    int best = 0;
    for (int i = 0; i < m; ++i)
    {
        int j = 0;
        while (j < length && i + j < m && FoldUpper(other[i + j]) == FoldUpper(text[start + j]))
            ++j;
        if (j > best)
            best = j;
    }
    return best;
}

// The editing members exist for every inline size in use (4, 24 and 60):
// their bodies only read and write through the base, whatever N is.
#define DRIFT_STRING_EDITING_MEMBERS(N)                                                                                \
    template MStringT<60> MStringT<N>::GetSubString(int, int) const;                                                   \
    template void MStringT<N>::Delete(int, int);                                                                       \
    template void MStringT<N>::ReplaceT(int, int, MStringT<60> const&);                                                \
    template int MStringT<N>::ReplaceAll(MChar, MChar);                                                                \
    template int MStringT<N>::ReplaceAllT(MStringT<60> const&, MStringT<60> const&, char);                             \
    template int MStringT<N>::ReplaceAllT(MChar, MStringT<60> const&);                                                 \
    template int MStringT<N>::ReplaceAllCharacters(MStringT<60> const&, char const(&)[2]);                             \
    template int MStringT<N>::SearchT(MStringT<60>, int) const;                                                        \
    template int MStringT<N>::SearchCST(MStringT<60> const&, int) const;                                               \
    template int MStringT<N>::SearchFromEndT(MStringT<60>, int) const;                                                 \
    template int MStringT<N>::SearchFromEndCST(MStringT<60> const&, int) const;                                        \
    template void MStringT<N>::LowerCase();                                                                            \
    template void MStringT<N>::UpperCase();                                                                            \
    template void MStringT<N>::RemoveDiacritics();                                                                     \
    template void MStringT<N>::WhiteSpaceToSpace();                                                                    \
    template MStringT<60> MStringT<N>::GetSentence() const;                                                            \
    template MStringT<60> MStringT<N>::GetSmartShortened(int) const;                                                   \
    template void MStringT<N>::CutOffHTMLTags();                                                                       \
    template int MStringT<N>::GetSimilarity_SubStringsT(MStringT<60> const&) const;                                    \
    template int MStringT<N>::MaxSubString(MStringT<60> const&, int, MStringT<60> const&, int);                        \
    template void MStringT<N>::CutOffFromBeginningT(MStringT<N>::CutOffClassificators::Whitespace const&);             \
    template void MStringT<N>::CutOffFromBeginningT(MStringT<N>::CutOffClassificators::WhitespaceAndNumber const&);    \
    template void MStringT<N>::CutOffFromEndT(MStringT<N>::CutOffClassificators::Whitespace const&);                   \
    template void MStringT<N>::CutOffFromEndT(MStringT<N>::CutOffClassificators::WhitespaceAndNumber const&);          \
    template void MStringT<N>::CutOffInsideT(MStringT<N>::CutOffClassificators::Whitespace const&);                    \
    template void MStringT<N>::CutOffInsideT(MStringT<N>::CutOffClassificators::BadCharacter const&);                  \
    template void MStringT<N>::CutOffInsideT(MStringT<N>::CutOffClassificators::Filter const&);                        \
    template void MStringT<N>::CutOffInsideT(MStringT<N>::CutOffClassificators::AllExceptAlpha const&);                \
    template void MStringT<N>::CutOffInsideT(MStringT<N>::CutOffClassificators::SpecificCharacter const&);

DRIFT_STRING_EDITING_MEMBERS(4)
DRIFT_STRING_EDITING_MEMBERS(24)
DRIFT_STRING_EDITING_MEMBERS(60)
#undef DRIFT_STRING_EDITING_MEMBERS

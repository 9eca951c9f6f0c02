// Resolution of stored parameter identifiers against the current registry
// of MAudioPluginBase: the exact lookup, the plug-in's aliases, the rewriting
// rules for identifiers of earlier versions and the two searches.

#include <climits>
#include <vector>

#include "core/MAudioPluginBase.h"
#include "core/MExtractWords.h"
#include "parameters/MParameter.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "text/MStringSearch.h"

namespace
{

// A null text gives an empty string, so a record without a host name can go through the searches
// like the others.
MStringT<60> Text(char const* text)
{
    MStringT<60> result;
    if (text != nullptr)
        result << text;
    return result;
}

bool StartsWithCS(MStringT<60> const& text, char const* prefix)
{
    MStringT<60> const p(prefix);
    // Keeps text[i] within range in the loop below. An empty prefix matches every text.
    if (text.GetLength() < p.GetLength())
        return false;
    for (int i = 0; i < p.GetLength(); ++i)
        if (text[i] != p[i])
            return false;
    return true;
}

bool EqualsCS(MStringT<60> const& a, char const* b)
{
    return MStringCompare::CompareStringsCS(a, 0, MStringT<60>(b), 0, MStringCompare::MaximumCount) == 0;
}

bool IsUpper(MChar c)
{
    return c >= u'A' && c <= u'Z';
}

// The rest of a link identifier that named a single value gets the name of
// the first parameter of the link.
void NameFirstLinkParameter(MStringT<60>& rest)
{
    // The whole rest must match: "Range" becomes "Parameter 1 Range", while "Parameter 2 Range"
    // already names its parameter and stays as it is.
    if (EqualsCS(rest, "Value") || EqualsCS(rest, "MaxValue") || EqualsCS(rest, "Range"))
    {
        MStringT<60> named("Parameter 1 ");
        named << rest;
        rest = named;
    }
}

// "Gain (Left)" becomes "Left Gain": the text in parentheses moves in front
// of the last capitalised word before it. Bounded, because a text whose
// parentheses nest at its start would otherwise grow without end.
void MoveParenthesesInFront(MStringT<60>& id)
{
    for (int round = 0; round < 64; ++round)
    {
        int const v = id.SearchCST(MStringT<60>("("), 0);
        if (v < 0)
            return;
        int const u = id.SearchCST(MStringT<60>(")"), v);
        if (u < 0)
            return;
        MStringT<60> inner = id.GetSubString(v + 1, u - v - 1);
        // Position of the word the text goes in front of; 0 when no capitalised word follows a
        // space. In "Band 1 - Gain (Left)" the scan back from the parenthesis stops at the G, at
        // 9, which gives "Band 1 - Left Gain".
        int w = 0;
        for (int k = v - 1; k >= 1; --k)
            if (static_cast<char16_t>(id[k - 1]) <= 32 && IsUpper(id[k]))
            {
                w = k;
                break;
            }
        if (v > 0)
            id.Delete(v - 1, u - v + 2);
        inner << " ";
        id.ReplaceT(w > id.GetLength() ? id.GetLength() : w, 0, inner);
        if (id.GetLength() > 4096)
            return;
    }
}

// "LFO 3 - Rate" becomes "Modulators - Mod 3 - Rate", and "LFO 12 - Range" becomes "Modulators -
// Mod 12 - Parameter 1 Range".
void RewriteLFO(MStringT<60>& id)
{
    bool const shortForm = StartsWithCS(id, "LFO ");
    if (!shortForm && !StartsWithCS(id, "Modulators - LFO "))
        return;
    // The lengths of the two prefixes tested above, so p stands on the number.
    int p = shortForm ? 4 : 17;
    int q = p;
    bool negative = false;
    if (q < id.GetLength() && id[q] == u'-')
    {
        negative = true;
        ++q;
    }
    long long n = 0;
    while (q < id.GetLength() && id[q] >= u'0' && id[q] <= u'9')
    {
        // Further digits are passed over but no longer added, which keeps n below a thousand
        // million.
        if (n < 100000000)
            n = n * 10 + (static_cast<char16_t>(id[q]) - u'0');
        ++q;
    }
    if (negative)
        n = -n;
    // Steps over the number and the " - " after it: one digit and three characters, or two digits
    // and three.
    p += n < 10 ? 4 : 5;
    MStringT<60> rest = p < id.GetLength() ? id.GetSubString(p, id.GetLength() - p) : MStringT<60>();
    NameFirstLinkParameter(rest);
    MStringT<60> result("Modulators - Mod ");
    result << MStringT<60>(n) << " - " << rest;
    id = result;
}

// "MultiParameters - Param 3 - Range" becomes "MultiParameters - Param 3 - Parameter 1 Range".
// Whatever stands before the marker is kept.
void RewriteMultiParameterLink(MStringT<60>& id)
{
    MStringT<60> const marker("MultiParameters - Param ");
    int const at = id.SearchCST(marker, 0);
    if (at < 0)
        return;
    int p = at + marker.GetLength();
    while (p < id.GetLength() && id[p] >= u'0' && id[p] <= u'9')
        ++p;
    // Skips the " - " between the number and the rest.
    p += 3;
    if (p > id.GetLength())
        return;
    MStringT<60> rest = id.GetSubString(p, id.GetLength() - p);
    MStringT<60> const before = rest;
    NameFirstLinkParameter(rest);
    // NameFirstLinkParameter can only lengthen the text, so an equal length means that it changed
    // nothing.
    if (rest.GetLength() == before.GetLength())
        return;
    MStringT<60> result = id.GetSubString(0, p);
    result << rest;
    id = result;
}

// The words of an identifier as the similarity search compares them.
void SimilarityWords(MStringList& words, MStringT<60> text)
{
    // With the parentheses turned into spaces, "(Left)" and "Left" count as the same word.
    text.ReplaceAll(MChar(u'('), MChar(u' '));
    text.ReplaceAll(MChar(u')'), MChar(u' '));
    // The extra unit stays zero and ends the text; it also keeps the array from being empty for an
    // empty text.
    std::vector<MChar> units(static_cast<std::size_t>(text.GetLength()) + 1);
    for (int i = 0; i < text.GetLength(); ++i)
        units[static_cast<std::size_t>(i)] = text[i];
    MExtractWords_(words, units.data(), text.GetLength(), 1);
}

bool HasWords(MStringList const& words)
{
    for (int i = 0; i < words.GetCount(); ++i)
        if (!words[i].IsEmpty())
            return true;
    return false;
}

} // namespace

MStringT<60> MAudioPluginBase::GetIDUpToRootPlugin()
{
    return name2;
}

int MAudioPluginBase::FindParameterByID(MStringT<60> const& id)
{
    if (id.IsEmpty())
        return -1;
    int* const found = SearchParameterIDHashMap(id);
    return found != nullptr ? *found : -1;
}

void MAudioPluginBase::LogMissingParameter(MStringT<60> const& id)
{
    MStringT<60> line("Parameter doesn't exist: ");
    line << GetIDUpToRootPlugin() << " " << id << "\n";
    GetShared().mappingLog << line;
}

// A lighter lookup than GetParameterByID: the exact identifier, then the same one behind "Band 1
// ", with no rewriting or similarity search. The miss is logged before the second try, so a log
// line does not mean that -1 was returned.
int MAudioPluginBase::GetParameterByIDIfExists(MStringT<60> const& id)
{
    if (id.IsEmpty())
        return -1;
    int const found = FindParameterByID(id);
    if (found >= 0)
        return found;
    // Told after the load, when the locks are free again.
    LogMissingParameter(id);
    MStringT<60> band("Band 1 ");
    band << id;
    return FindParameterByID(band);
}

int MAudioPluginBase::FindParameterBySimilarity(MStringT<60> const& id)
{
    int const count = automation.GetCount();
    if (count == 0)
        return -1;
    // The cache holds one word list for each automation record, at the same index. The rebuild
    // must therefore skip no record, not even one without a name.
    if (similarityCache.GetCount() != count)
    {
        similarityCache.Clear(false, true);
        for (int i = 0; i < count; ++i)
        {
            MStringList words;
            SimilarityWords(words, Text(automation[i].hostName));
            similarityCache.Add(words);
        }
    }
    MStringList query;
    SimilarityWords(query, id);
    int best = -1;
    int bestScore = 0;
    for (int i = 0; i < count; ++i)
    {
        // A record without words would match everything.
        if (!HasWords(similarityCache[i]))
            continue;
        int const score = query.GetSimilarity_Words(similarityCache[i]);
        // Strictly greater: of equal scores the lowest index wins, and a score of 0 is no match,
        // which leaves -1.
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// The answer here is false for every identifier. A true answer makes GetParameterByID give up
// before its looser searches, which might settle on a parameter of another module.
bool MAudioPluginBase::IsParameterOfAbsentModule(MStringT<60> const&)
{
    return false;
}

// Goes from the strictest match to the loosest and stops at the first hit. newID is written only
// when the identifier had to be rewritten or searched for; an exact or alias hit leaves it
// untouched, as does a failure.
int MAudioPluginBase::GetParameterByID(MStringT<60> id, MStringT<60>* newID)
{
    if (id.IsEmpty())
        return -1;
    int r = FindParameterByID(id);
    if (r >= 0)
        return r;
    // Aliases lie in pairs, the stored identifier and then its replacement; an odd last entry is
    // ignored. A replacement that is not registered either does not end the search.
    for (int j = 0; j + 1 < identifierAliases.GetCount(); j += 2)
        if (MStringCompare::CompareStringsCS(id, 0, identifierAliases[j], 0, MStringCompare::MaximumCount) == 0)
        {
            r = FindParameterByID(identifierAliases[j + 1]);
            if (r >= 0)
                return r;
        }
    if (IsParameterOfAbsentModule(id))
    {
        LogMissingParameter(id);
        return -1;
    }
    MStringT<60> const old = id;
    bool similar = false;

    id.ReplaceAllT(MStringT<60>("Equalizer band"), MStringT<60>("EQ"), 0);
    MStringT<60> const velocityMax(" - Velocity max");
    // The suffix is 15 characters long, and its last 12, "Velocity max", are replaced: "Pad -
    // Velocity max" becomes "Pad - Enable".
    if (id.GetLength() >= velocityMax.GetLength() &&
        MStringCompare::CompareStrings(id.GetSubString(id.GetLength() - 15, 15), 0, velocityMax, 0,
                                       MStringCompare::MaximumCount) == 0)
        id.ReplaceT(id.GetLength() - 12, 12, MStringT<60>("Enable"));
    MoveParenthesesInFront(id);
    // The counts 30 and 40 are the lengths of the prefixes tested: "MIDI controllers - Controller
    // 7" becomes "MIDI controllers - 7".
    if (StartsWithCS(id, "MIDI controllers - Controller "))
        id.ReplaceT(0, 30, MStringT<60>("MIDI controllers - "));
    else if (StartsWithCS(id, "MIDI note controllers - Note controller "))
        id.ReplaceT(0, 40, MStringT<60>("MIDI note controllers - "));

    // Each step edits id in place, so a later step works on what the earlier ones made of it.
    // Changing their order changes which parameter an old identifier finds.
    auto attempt = [&]
    {
        r = FindParameterByID(id);
        if (r >= 0)
            return true;
        int const m = id.SearchT(MStringT<60>("MultiParameter "), 0);
        if (m >= 0)
        {
            // "MultiParameter 3 - Range" becomes "Param 3 - Range" and, as it stood at the start,
            // "MultiParameters - Param 3 - Range". That is the form RewriteMultiParameterLink
            // looks for below.
            id.ReplaceT(m, 15, MStringT<60>("Param "));
            if (m == 0 && id.GetLength() >= 10)
            {
                MStringT<60> prefixed("MultiParameters - ");
                prefixed << id;
                id = prefixed;
            }
        }
        RewriteLFO(id);
        if ((r = FindParameterByID(id)) >= 0)
            return true;
        RewriteMultiParameterLink(id);
        if ((r = FindParameterByID(id)) >= 0)
            return true;
        MStringT<60> band("Band 1 - ");
        band << id;
        if ((r = FindParameterByID(band)) >= 0)
            return true;
        if (StartsWithCS(id, "Band 1 - ") && (r = FindParameterByID(id.GetSubString(9, id.GetLength() - 9))) >= 0)
            return true;
        // The first record whose host name contains the identifier wins, so the order of
        // registration decides between several.
        MStringSearch search;
        search.Initialize(id, 0);
        for (int i = 0; i < automation.GetCount(); ++i)
            if (search.Search(Text(automation[i].hostName), 0) >= 0)
            {
                r = i;
                return true;
            }
        r = FindParameterBySimilarity(id);
        similar = true;
        return r >= 0;
    };
    if (!attempt())
    {
        LogMissingParameter(old);
        return -1;
    }
    MStringT<60> const current = GetParameterID(r);
    if (newID != nullptr)
        *newID = current;
    MStringT<60> line(old);
    line << "   >>>>   " << current;
    if (similar)
        line << "   (similarity!)";
    line << "\n";
    GetShared().mappingLog << line;
    return r;
}

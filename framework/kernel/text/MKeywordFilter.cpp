/*
 * Splits a filter text into owned lists of prepared searches, then runs them against a candidate
 * text and passes it at the first alternative whose terms all occur.
 */
#include "text/MKeywordFilter.h"

#include "text/MStringList.h"
#include "text/MStringSearch.h"

void MKeywordFilter::Initialize(MStringT<60> const& text)
{
    alternatives.Clear();
    MStringList pieces;
    text.SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u'|')}, pieces, MStringT<60>());
    for (int i = 0; i < pieces.GetCount(); ++i)
    {
        MStringList terms;
        pieces[i].SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u'&')}, terms, MStringT<60>());
        // An alternative without terms would pass every text, since Is would find nothing missing
        // in it, so none is stored.
        if (terms.IsEmpty())
            continue;
        auto* item = new Item();
        alternatives.Add(item);
        for (int k = 0; k < terms.GetCount(); ++k)
        {
            auto* search = new MStringSearch();
            item->terms.Add(search);
            search->Initialize(terms[k], 0);
        }
    }
}

bool MKeywordFilter::Is(MStringT<60> const& text) const
{
    // Without this test the loop below would find no matching alternative and reject every text.
    if (alternatives.IsEmpty())
        return true;
    for (int i = 0; i < alternatives.GetCount(); ++i)
    {
        Item const& item = alternatives.ElementAt(i);
        bool all = true;
        for (int k = 0; k < item.terms.GetCount() && all; ++k)
            all = item.terms.ElementAt(k).Search(text, 0) >= 0;
        if (all)
            return true;
    }
    return false;
}

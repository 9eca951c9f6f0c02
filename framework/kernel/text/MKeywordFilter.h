#pragma once

#include "containers/MList.h"
#include "text/MString.h"
#include "text/MStringSearch.h"

// The preset browser's search filter: alternatives separated by "|", each a
// set of terms joined by "&"; a text passes when every term of at least one
// alternative occurs in it (case- and diacritics-insensitively). An empty
// filter passes everything. Owned by its user; one thread at a time.
class MKeywordFilter
{
public:
    struct Item
    {
        MListT<MStringSearch, MItemType::Owned, 0, 0> terms;
    };

    MKeywordFilter() = default;
    explicit MKeywordFilter(MStringT<60> const& text) { Initialize(text); }

    void Initialize(MStringT<60> const& text);
    bool Is(MStringT<60> const& text) const;

private:
    MListT<Item, MItemType::Owned, 0, 0> alternatives;
};

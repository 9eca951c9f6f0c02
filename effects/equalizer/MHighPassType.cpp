/*
 * Turns slope names into indices through a separate keyword resolver for each filter kind.
 */
#include "equalizer/MHighPassType.h"

#include "text/MKeywordResolver.h"

int MHighPassType::ParseString(MStringT<60> const& text)
{
    // Built once, on the first call, then reused.
    static MKeywordResolver<Count, 2, int> resolver(Names);
    return text.IsEmpty() ? -1 : resolver.Get(text);
}

int MLowPassType::ParseString(MStringT<60> const& text)
{
    static MKeywordResolver<Count, 2, int> resolver(Names);
    return text.IsEmpty() ? -1 : resolver.Get(text);
}

/*
 * Looks up band types by name through one static resolver, built on the first call.
 */
#include "equalizer/MDynamicEqProcessorFilters.h"

#include "text/MKeywordResolver.h"

int MDynamicEqProcessorFilters::FilterType::ParseString(MStringT<60> const& text)
{
    static MKeywordResolver<Count, 2, int> resolver(Names);
    return text.IsEmpty() ? -1 : resolver.Get(text);
}

/*
 * Defines the keyword tables of cursors and caption bands and the parsing of text into their
 * values. A keyword's position in its table is its enumeration value, so table and enumeration
 * must change together.
 */
#include "core/MStyleEnums.h"

#include "text/MKeywordResolver.h"

char const* const MStdCursor::Names[Count + 1] = {"arrow",   "wait",   "cross",     "ibeam", "link", "no",
                                                  "pen",     "eraser", "selection", "move",  "size", "arrowud",
                                                  "arrowlr", "hollow", "",          "",      nullptr};

char const* const MStdCursor::Texts[Count + 1] = {"arrow",   "wait",   "cross",       "ibeam",       "link", "no",
                                                  "pen",     "eraser", "selection",   "move",        "size", "arrowud",
                                                  "arrowlr", "hollow", "dropallowed", "droprefused", nullptr};

char const* const MCaptionType::Names[Count + 1] = {"none", "small", "normal", "large", nullptr};

MStdCursor::Enum MStdCursor::ParseString(MStringT<60> const& text)
{
    // Built once, on the first call. "dropallowed" gives 14, while an empty or unknown text gives
    // Arrow.
    static MKeywordResolver<Count, 2, int> KeywordResolver(Texts);
    return MKeywordParse<Enum, Count>(KeywordResolver, text, Arrow);
}

MKEYWORD_PARSESTRING(MCaptionType, MCaptionType::Count, MCaptionType::None)

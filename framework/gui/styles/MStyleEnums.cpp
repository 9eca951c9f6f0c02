/*
 * Ties the keywords for cursors and caption sizes to their enums, for parsing them from text.
 */
#include "styles/MStyleEnums.h"

#include "text/MKeywordResolver.h"

// A name's position is its enum value, so both must keep the same order; nullptr fills the extra
// last slot.
char const* const MStdCursor::Names[Count + 1] = {"arrow",   "wait",   "cross",     "ibeam", "link", "no",
                                                  "pen",     "eraser", "selection", "move",  "size", "arrowud",
                                                  "arrowlr", "hollow", "",          "",      nullptr};

char const* const MCaptionType::Names[Count + 1] = {"none", "small", "normal", "large", nullptr};

MKEYWORD_PARSESTRING(MStdCursor, MStdCursor::Count, MStdCursor::Arrow)
MKEYWORD_PARSESTRING(MCaptionType, MCaptionType::Count, MCaptionType::None)

#include "drawer/MDrawerEnums.h"

#include "runtime/MException.h"
#include "text/MKeywordResolver.h"

char const* const MBitmapFill::Names[Count + 1] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled", nullptr};

char const* const MGradientType::Names[Count + 1] = {
    "Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
    "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted",
    nullptr};

char const* const MCornerType::Names[Count + 1] = {"Normal",
                                                   "Round",
                                                   "Round exterior",
                                                   "Round left line",
                                                   "Round right line",
                                                   "Round left & right line",
                                                   "Round top line",
                                                   "Round bottom line",
                                                   "Round top & bottom line",
                                                   "Triangle",
                                                   "Triangle exterior",
                                                   nullptr};

MKEYWORD_PARSESTRING(MBitmapFill, MBitmapFill::Count, MBitmapFill::Stretch)
MKEYWORD_PARSESTRING(MGradientType, MGradientType::Count, MGradientType::VerticalDouble)
MKEYWORD_PARSESTRING(MCornerType, MCornerType::Count, MCornerType::Round)

void MBitmapFill::CheckLayout(MSet<char> layout)
{
    if (!IsValidLayout(layout))
        throw MException(MStringT<60>("Invalid bitmap layout flags specified for processing."));
}

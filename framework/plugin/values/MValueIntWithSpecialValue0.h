#pragma once

#include "content/MContent.h"
#include "text/MString.h"
#include "values/MValueNumber.h"

// An integer value that shows one value of its range as a word ("Off" for
// a quantization of 1, say) and every other value as a number. Only the
// shown texts change; storage, parsing and the range are MValueNumber's.
class MValueIntWithSpecialValue0 : public MValueNumber<int, int, 1, 0>
{
public:
    using MValueNumber<int, int, 1, 0>::MValueNumber;
    ~MValueIntWithSpecialValue0() override;

    // specialText at specialValue, else the number.
    MStringT<60> GetText_() const override;
    // specialText (one centred line) for the entry of specialValue, else the
    // ratio content of the entry.
    MContent GetAvailableValueContent(int index) override;

    int specialValue = 0;
    MStringT<60> specialText;
};

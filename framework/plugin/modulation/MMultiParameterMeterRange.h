#pragma once

#include "color/MColor.h"

// One bar-meter range of a multiparameter's value as plain numbers: where
// it starts and ends on 0..1, where its second colour begins, and the two
// colours that replace the style's (alpha 0: no replacement). The
// editor's meter controls bind their ranges to these numbers; the
// multiparameter keeps start and value following its value. Main thread.
struct MMultiParameterMeterRange
{
    double start = 0.0;
    double value = 0.0;
    double threshold = 0.5;
    MColor colour1 = MColor(255, 255, 255, 0);
    MColor colour2 = MColor(255, 255, 255, 0);
};

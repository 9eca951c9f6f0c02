#include "text/MCharFilter.h"

const MCharFilter::AllFilter MCharFilter::All;
const MCharFilter::AlphaStrictFilter MCharFilter::AlphaStrict;
const MCharFilter::IntegerFilter MCharFilter::Integer;
const MCharFilter::FloatFilter MCharFilter::Float;

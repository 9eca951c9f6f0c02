#pragma once

#include "color/MColor.h"

class MXmlStore;

// A ramp of Count colours that turns a display level 0..1 into a colour:
// colour 0 for the lowest level, the last colour from (Count - 1) / Count
// up; between two neighbours the channels (opacity too) are blended in
// steps of 1/255. The analyzer's colour strips and the sonogram read it;
// saved with the analyzer's settings as "Color0", "Color1", ... A plain
// value; any thread, one at a time. Instances exist for 5 colours.
template <int Count>
class MValueToColor
{
public:
    // The analyzer's ramp: transparent, dark blue, orange, amber, white.
    MValueToColor();

    MColor GetColor(double level) const;
    // Saves every colour; loading sets the colours whose attribute exists.
    void Store(MXmlStore& store);

    MColor colors[Count];
};

extern template class MValueToColor<5>;

#pragma once

#include "envelopes/MEnvelopeItem.h"

class MAlphaMask;

// The pictures of the segment kinds that the envelope context window's
// curvature selector shows: one 48 x 48 mask per kind, holding one connected
// stroke from the lower left corner (3, 45) upwards, a value v of 0..1 at
// row 45 - 42 v, with full coverage added. Main thread.
struct MEnvelopeCurvatureIcons
{
    static constexpr int Size = 48;

    // Creates and draws all icons, one per kind in kind order.
    static void Draw(MAlphaMask (&icons)[MEnvelopeItemType::Count]);
    // Creates icon (cleared) and draws the picture of kind type into it;
    // nothing for a type outside the kinds.
    static void Draw(MAlphaMask& icon, int type);
    // The shape of a sampled kind at t (0..1) as drawn into the icon.
    static double Shape(int type, double t);
};

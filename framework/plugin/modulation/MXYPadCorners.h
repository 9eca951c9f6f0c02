#pragma once

#include "containers/MVector2D.h"

// The corner arithmetic of an XY pad in corner mode: where N corners sit in
// ratio space (x to the right, y downwards, 0..1) and how much each weighs
// at a point. The multiparameter processing mixes its banks with these
// weights on the audio thread and the pad control draws its corner lines
// with the same numbers, so the picture and the sound agree; it lives below
// the GUI for that reason. No state, no heap, no lock: any thread.
class MXYPadCorners
{
public:
    // Most corners a pad has (one per bank).
    static constexpr int MaxCorners = 128;
    // Floor of a corner's distance power and of the sum of their
    // reciprocals: a point on a corner gives it the weight 1 to within about
    // 1e-9 and nothing divides by zero.
    static constexpr double PowerFloor = 1e-10;

    // Writes the n corner positions. Four corners are the square's: (0, 0),
    // (1, 0), (0, 1), (1, 1). Any other count sits evenly on the circle
    // inscribed in the square at the angles t = i * 2pi / n, x = (cos t + 1)
    // / 2, y = (sin t + 1) / 2: corner 0 at the middle of the right edge,
    // the others following clockwise on screen. n outside 1..MaxCorners
    // writes nothing.
    static void GetCornerPositions(int n, MVector2DT<double>* positions);

    // Writes n weights summing to 1 for the point. Four corners: bilinear,
    // (1 - x)(1 - y), x(1 - y), (1 - x)y, xy. Otherwise inverse distance:
    // the reciprocal of the distance to the power 4 (below five corners) or
    // 3, each power and the sum of the reciprocals floored at PowerFloor.
    // The corner positions are written to positions too when it is not
    // null. n outside 1..MaxCorners writes nothing. Audio thread safe.
    static void GetCornerWeights(int n, MVector2DT<double> point, double* weights,
                                 MVector2DT<double>* positions = nullptr);
};

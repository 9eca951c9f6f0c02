#pragma once

// Interpolation tables of the signal code.
struct MInterpolation
{
    // The one-sided windowed-sinc kernel of the 37-tap interpolator: entry i
    // is the kernel at a distance of i / 128 samples (19 rows of 128). A
    // low-pass sinc at 0.8315 of the Nyquist frequency under a Kaiser
    // window; built once on first use, read-only afterwards (any thread).
    static constexpr int SincTableSize = 2432;
    static double const* SincCoefficients();
    // The kernel at distance d >= 0: linear between neighbouring entries,
    // the last entry's partner counting as 0; 0 from 19 samples on.
    static double Sinc(double d);
};

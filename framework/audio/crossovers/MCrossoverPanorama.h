#pragma once

#include "containers/MList.h"

// Splits a stereo pair into N bands by position in the stereo image: every
// band takes fixed shares of the left and right channels (panorama mode) or
// of the mid and side signals (Mid/Side mode), derived from N - 1 split
// positions; the bands add up exactly to the input. After a re-initialisation
// with the same band count, each band's next block glides from its old
// shares to the new ones (one step short of them at the block's end); after
// a change of band count there is no glide.
//
// Initialize runs in set-up or between blocks (it may allocate for more than
// eight bands); Process runs on the audio thread, allocates nothing, takes
// no lock and keeps no signal state. One thread at a time.
class MCrossoverPanorama
{
public:
    // positions: bands - 1 split positions, fractions 0 .. 1 (left to right).
    // With midSide set, the shares apply to mid and side instead of left
    // and right. Band shares add up to 1 on each side (0.5 in Mid/Side
    // mode, where mid = (L + R) a and side = (L - R) c).
    void Initialize(int bands, const double* positions, char midSide);

    // Band band of a stereo pair (a band outside 0 .. N - 1 writes
    // nothing); inputs and outputs may be the same arrays. A pending glide
    // is used up by this call, also when n <= 0.
    template <class T>
    void Process(int band, const T* inLeft, const T* inRight, T* outLeft, T* outRight, int n);

    int GetBandCount() const noexcept { return bandCount; }
    bool IsMidSide() const noexcept { return midSide != 0; }
    double GetShareA(int band) const { return gainA[band]; }
    double GetShareB(int band) const { return gainB[band]; }
    bool IsGlidePending(int band) const { return rampPending[band] != 0; }

private:
    int bandCount = 0;
    char midSide = 0;
    MStaticList<char, 8> rampPending;
    MStaticList<double, 8> gainA; // left or mid share
    MStaticList<double, 8> gainB; // right or side share
    MStaticList<double, 8> previousA;
    MStaticList<double, 8> previousB;
};

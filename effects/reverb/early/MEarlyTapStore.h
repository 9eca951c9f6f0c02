#pragma once

#include "common/MRand.h"
#include "text/MString.h"

class MXmlStore;

// The taps of one early-reflection generator outside the parameter list:
// their names and identifiers, their start values, and their storage as
// four binary blocks beside the generator's parameters. Stateless; the
// caller's thread (set-up, state load and save on the main thread).
namespace MEarlyTapStore
{
constexpr int TapCount = 64;
// One block: 64 IEEE doubles, tap 0 first, little-endian.
constexpr int BlockBytes = 8 * TapCount;

// "Early 0 Channel 1 Tap 5 Time" and "Early0Channel1Tap5Time" (what is
// "Time" or "Level"; generator counted from 0).
MStringT<60> TapName(int generator, int channel, int tap, char const* what);
MStringT<60> TapIdentifier(int generator, int channel, int tap, char const* what);

// Start values drawn from random: for channel 0 then 1, for every tap a
// time u / 4294967295 and then a level x^0.4 with the sign of x, where
// x = u * 2 / 4294967295 - 1 (u = 4294967295 read as 0).
void DrawStartValues(MRandT<MRandBase, unsigned int>& random, double (&times)[2][TapCount],
                     double (&levels)[2][TapCount]);

void Encode(double const (&values)[TapCount], unsigned char (&bytes)[BlockBytes]);
// False, leaving values alone, unless size is exactly one block. Values
// that are not finite become 0; the rest are limited to [low, high].
bool Decode(unsigned char const* bytes, int size, double low, double high, double (&values)[TapCount]);

// Saves the taps into, or loads them from, the children "c0Time",
// "c0Level", "c1Time" and "c1Level" of the store's item (a missing child is
// appended). A channel whose time or level block is missing or not exactly
// one block keeps its taps; the others load, and the load goes on.
void Store(MXmlStore& store, double (&times)[2][TapCount], double (&levels)[2][TapCount]);
} // namespace MEarlyTapStore

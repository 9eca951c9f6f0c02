#pragma once

#include "Vst2Abi.h"
#include "midi/MMIDIState.h"

namespace Vst2
{
// The transport fields asked of the host before each block: transport
// changed, playing, cycle active, automation writing and reading, quarter-
// note position, tempo, bars, cycle position and time signature.
constexpr std::int32_t MVST2TimeInfoMask = 0x3ec7;

// Rewrites the plug-in's transport record from the host's time information
// for one block. First every field is reset to "not given" (-1, 4/4, the
// playing, changed and jumped bits cleared); then, when the host answered,
// the fields its flags mark valid are taken: the sample position rounded
// (offline at the song start it stays -1, as does the position, so the
// plug-in derives them), a tempo above 1, the position, a time signature
// with a non-zero numerator, the bar start snapped to 1/q of a quarter note
// (q = denominator / 4, at least 1), a cycle whose end lies after its start,
// and the playing bit (always set offline). Values that are not finite
// numbers are not taken. Audio thread; no allocation.
void MVST2FillTransport(MMIDIState& state, VstTimeInfo const* timeInfo, bool offline) noexcept;
} // namespace Vst2

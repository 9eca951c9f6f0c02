/*
 * Fills the plug-in's transport state from the host's time record for one block, testing values
 * before they are taken so that a missing or unusable one leaves the reset default.
 */
#include "vst2/MVST2Transport.h"

#include <cmath>

namespace Vst2
{
void MVST2FillTransport(MMIDIState& state, VstTimeInfo const* ti, bool offline) noexcept
{
    state.ResetReported();
    if (ti == nullptr)
        return;
    std::int32_t const flags = ti->flags;

    // The largest magnitude a double holds exactly as a 64-bit integer.
    constexpr double SampleLimit = 9.0e18;
    // The range test has to precede llround, whose result is unspecified for a value outside the
    // 64-bit range.
    if (std::isfinite(ti->samplePos) && std::fabs(ti->samplePos) < SampleLimit && !(offline && ti->samplePos <= 1e-10))
        state.samplePosition = std::llround(ti->samplePos);

    if ((flags & TimeFlag::TempoValid) != 0 && std::isfinite(ti->tempo) && ti->tempo > 1.0)
        state.tempo = ti->tempo;

    if ((flags & TimeFlag::PpqPosValid) != 0 && std::isfinite(ti->ppqPos) && !(offline && ti->ppqPos <= 1e-10))
        state.position = ti->ppqPos;

    if ((flags & TimeFlag::TimeSigValid) != 0 && ti->timeSigNumerator != 0)
    {
        state.timeSignatureNumerator = ti->timeSigNumerator;
        state.timeSignatureDenominator = ti->timeSigDenominator;
    }

    if ((flags & TimeFlag::BarsValid) != 0 && std::isfinite(ti->barStartPos))
    {
        // The time signature above must already be stored: a denominator of 8 gives q = 2, so a
        // bar start of 3.26 becomes round(6.52) / 2 = 3.5.
        int q = state.timeSignatureDenominator / 4;
        if (q < 1)
            q = 1;
        state.barStart = std::round(ti->barStartPos * q) / q;
    }

    if (std::isfinite(ti->cycleStartPos) && std::isfinite(ti->cycleEndPos) &&
        ti->cycleEndPos - 1e-10 > ti->cycleStartPos)
    {
        state.cycleStart = ti->cycleStartPos;
        state.cycleEnd = ti->cycleEndPos;
    }

    if (offline || (flags & TimeFlag::TransportPlaying) != 0)
        state.flags = static_cast<std::uint8_t>(state.flags | MMIDIState::Playing);
}
} // namespace Vst2

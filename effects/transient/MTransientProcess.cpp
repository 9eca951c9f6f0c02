// The block routine of the transient shaper.
//
// Until the detection and the block kernels are built, a block passes its
// input through unchanged. What they will read is ready: the cached values
// of MTransientPlugin (the eight kernel flags come from WindowedPower,
// WindowedLevel, LevelIndependentActive, AttackActive, SustainActive,
// TransformationEnabled, "Output" and "Saturation"; the factors, clamps,
// scales and CompensationGain), the voice's lists sized to
// GetChannelCount() with their stage lengths set, the saturation stage
// configured, and TransformationComputer compiled at set-up with the
// automation lock as the curve's synchronizer.

#include <cstring>

#include "transient/MTransientPlugin.h"

void MTransientPlugin::ProcessTransient(MVoice&, float** in, float** out, int count)
{
    if (count <= 0)
        return;
    for (int c = 0; c < GetChannelCount(); ++c)
        if (in[c] != out[c])
            std::memmove(out[c], in[c], static_cast<std::size_t>(count) * sizeof(float));
}

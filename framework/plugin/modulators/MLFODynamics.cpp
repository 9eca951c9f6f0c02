#include "modulators/MLFODynamics.h"

#include "xml/MXmlStore.h"

#include <algorithm>
#include <cmath>

double MAudioPlugin::MLFO::MLFODynamics::Normaliser(double d)
{
    double const d2 = d * d;
    return ((6571.60321045 * d2 + 1110.73858786) * d2 + 9.19609538838) * d2 + 0.01040297688 +
           ((-4340.17949486 * d2 - 139.423931897) * d2 - 0.354776623542) * d;
}

MAudioPlugin::MLFO::MLFODynamics::MLFODynamics(MAudioPlugin& plugin)
{
    Initialize(plugin);
}

MAudioPlugin::MLFO::MLFODynamics::~MLFODynamics() = default;

void MAudioPlugin::MLFO::MLFODynamics::Initialize(MAudioPlugin& plugin, int minimumCapacity)
{
    double const rate = plugin.sampleRate;
    int const count = std::max({1, plugin.processingChannels, plugin.dspChannels});
    int const block = std::max({32, plugin.effectiveMaxBlockSize, minimumCapacity});
    output.SetCountZeroIfChanged(block);
    work.SetCountZeroIfChanged(block);
    filtered.SetCountZeroIfChanged(count * block);
    filteredPointers.SetCountZeroIfChanged(count);
    inputPointers.SetCountZeroIfChanged(count);
    for (int c = 0; c < count; ++c)
        filteredPointers[c] = filtered.GetData() + c * block;
    channels = count;
    capacity = block;
    sampleRate = rate;

    // The transient measure: two windows of TransientWindow seconds (the
    // first never below 0.01 s), scaled to 44.1 kHz and normalised.
    MTransientDetector& t = transient;
    t.time = TransientWindow;
    t.rate = rate;
    t.scale = rate * 2.2675736961451248e-05;
    t.limit = Normaliser(TransientWindow);
    t.powerWindow.SetWindowSize(std::max(TransientWindow, 0.01) * rate);
    t.rmsWindow.SetWindowSize(TransientWindow * rate);
    t.powerWindow.Reset();
    t.rmsWindow.Reset();
    t.lastRms = 0.0;
}

void MAudioPlugin::MLFO::MLFODynamics::Prepare(DetectorTimes const& times)
{
    delay.SetCount(static_cast<int>(std::trunc(times.delay * sampleRate)));
}

float** MAudioPlugin::MLFO::MLFODynamics::Filter(float** in, int, int, double, double, double)
{
    return in;
}

void MAudioPlugin::MLFO::MLFODynamics::Follow(float* levels, int n)
{
    for (int i = 0; i < n; ++i)
        levels[i] = std::sqrt(std::max(levels[i], 0.0f));
    delay.ProcessSamples(levels, n);
}

void MAudioPlugin::MLFO::MLFODynamics::InitDefaults() {}

void MAudioPlugin::MLFO::MLFODynamics::StoreAdvanced(MXmlStore&) {}

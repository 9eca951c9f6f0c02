#include "equalizer/MEqualizerProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "events/MRealTimeScope.h"
#include "kernels/MFilterRunners.h"

namespace
{
// Sections handed to the cascade runner at once; longer lists run in pieces.
constexpr int RunPiece = 32;

double WidthToQ(double width)
{
    if (std::isnan(width))
        width = MEqualizerBandPoint::DefaultWidth;
    width = std::clamp(width, 0.0, 1.0);
    return 20.0 - 19.95 * std::sqrt(std::sqrt(width));
}

// H(z) - 1 of a designed section: y = b0 x + b1 x1 + b2 x2 + f1 y1 + f2 y2
// over 1 - f1/z - f2/z^2 loses the unit numerator 1 - f1/z - f2/z^2.
void SubtractUnity(MFilter& section)
{
    section.b0 -= 1.0;
    section.b1 += section.f1;
    section.b2 += section.f2;
    section.changed = 1;
}

// The pass type that hears what a pass band removes.
MFilterType::Enum Complement(int type)
{
    switch (type)
    {
    case MFilterType::LowPass:
        return MFilterType::HighPass;
    case MFilterType::HighPass:
        return MFilterType::LowPass;
    case MFilterType::LowPass6:
        return MFilterType::HighPass6;
    case MFilterType::HighPass6:
        return MFilterType::LowPass6;
    default:
        return MFilterType::BandPass;
    }
}

bool HasHarmonics(int type)
{
    return type >= MFilterType::Peak && type <= MFilterType::HighShelf;
}

bool IsPassType(int type)
{
    return type >= MFilterType::LowPass && type <= MFilterType::AllPass;
}
} // namespace

MEqualizerProcessor<0>::MEqualizerProcessor()
{
    bandGraph.Bind(*this);
}

MEqualizerProcessor<0>::~MEqualizerProcessor() = default;

void MEqualizerProcessor<0>::Created()
{
    capacity = GetBandCount() * MaxSectionsPerBand;
    for (SectionSet& set : sets)
    {
        set.filters = std::make_unique<Filter[]>(static_cast<size_t>(capacity));
        for (auto& active : set.active)
            active = std::make_unique<int[]>(static_cast<size_t>(capacity));
        // The cascades run with their sections fused in pairs; the fused
        // blocks are made here so that the audio thread never makes one.
        for (MMultiFilter<MaxCutSections>* cascade : {&set.cuts.highPass, &set.cuts.lowPass})
        {
            MFilterState scratch[2];
            for (int k = 0; k + 1 < MaxCutSections; k += 2)
                cascade->sections[k].InitializeFilterOrder4Optimization(cascade->sections[k + 1], scratch[0],
                                                                        scratch[1]);
            cascade->sections[0].pairable = 1;
            cascade->count = 0;
        }
    }
}

void MEqualizerProcessor<0>::Initialize()
{
    bool built = false;
    {
        Access access(*this, true);
        built = Build();
    }
    if (built)
        NotifyChanged();
}

bool MEqualizerProcessor<0>::TryInitialize()
{
    bool built = false;
    {
        Access access(*this, false);
        if (!access.Held())
        {
            RaiseChanged(); // for the next block
            return false;
        }
        built = Build();
    }
    if (built)
        NotifyChanged();
    return true;
}

void MEqualizerProcessor<0>::RebuildOffAudioThread()
{
    if (!MRealTimeScope::IsActive())
        TryInitialize();
}

bool MEqualizerProcessor<0>::Build()
{
    // Cleared before the bands are read: an edit during the rebuild raises
    // it again for the next one.
    ClearChanged();
    if (!(sampleRate >= 1.0) || capacity == 0)
        return false;

    SectionSet& set = sets[writing];
    int used = 0;
    DesignCutFilters(set.cuts);

    bool oneChannel = false;
    if (listening)
    {
        // The audition: one band-pass, both channels, no band.
        Filter& section = set.filters[0];
        section.Initialize(MFilterType::BandPass, 0.0, std::fmin(0.499 * sampleRate, listenFrequency), sampleRate,
                           WidthToQ(listenWidth));
        section.left = 1;
        section.right = 1;
        used = 1;
    }
    else if (dryWet - 1e-10 > 0.0)
    {
        // Create keeps exactly the band count in the list; the storage is
        // sized for that count.
        const int n = std::min(GetBandPointCount(), GetBandCount());
        int first = 0;
        int last = n - 1;
        if (IsSoloing())
        {
            first = std::max(0, std::min(autoListenBand, GetBandCount() - 1));
            last = first;
        }
        for (int i = first; i <= last && i < n; ++i)
        {
            MEqualizerBandPoint const& band = GetBandPoint(i);
            // Band parameters may write the bound fields from another
            // thread: those are read atomically.
            if (!MRelaxedLoad(band.Enabled) || band.mute)
                continue;
            ProcessBand(band, set, used, dryWet);
            if (!band.left || !band.right)
                oneChannel = true;
        }
    }
    set.count = used;
    set.activeCount[0] = 0;
    set.activeCount[1] = 0;
    for (int i = 0; i < used; ++i)
    {
        if (set.filters[i].left)
            set.active[0][set.activeCount[0]++] = i;
        if (set.filters[i].right)
            set.active[1][set.activeCount[1]++] = i;
    }

    RaiseRepaintRequest();
    if (trackChannelDifference)
        SetChannelsDiffer(channels > 1 && oneChannel);

    // Publish: the set just filled becomes the newest, and the writer takes
    // over the one published before, which the audio thread never took or
    // has left for a newer one.
    latest.store(writing, std::memory_order_release);
    const int previous = published.exchange(writing | Fresh, std::memory_order_acq_rel);
    writing = previous & ~Fresh;
    return true;
}

void MEqualizerProcessor<0>::AddSection(SectionSet& set, int& used, MEqualizerBandPoint const& band, int type,
                                        double gain, double f, double q)
{
    if (used >= capacity)
        return;
    Filter& section = set.filters[used];
    section.Initialize(static_cast<MFilterType::Enum>(type), gain, f, sampleRate, q);
    section.left = band.left ? 1 : 0;
    section.right = band.right ? 1 : 0;
    ++used;
}

void MEqualizerProcessor<0>::ProcessBand(MEqualizerBandPoint const& band, SectionSet& set, int& used, float gainScale)
{
    const int type = MRelaxedLoad(band.type);
    const double nyquist = 0.5 * sampleRate;
    double q = WidthToQ(MRelaxedLoad(band.processWidth));
    double f = std::pow(10.0, MRelaxedLoad(band.processX)) * frequencyFactor;
    f = std::fmax(std::fmin(f, nyquist - 1.0), 20.0);
    double g = static_cast<double>(gainScale) * MRelaxedLoad(band.processY);

    // "Order" and "Harmonics.MaxCount" count the switches of the series; a
    // larger value from an edited file gets no further stage.
    const int order = std::min(band.order, MaxSectionsPerBand - 1);
    int n = 0;
    if (HasHarmonics(type))
        n = std::min(band.harmonicsMaxCount, MaxSectionsPerBand - 1) + 1;
    else if (IsPassType(type))
        n = order + 1;

    if (IsSoloing())
    {
        if (HasHarmonics(type) || type == MFilterType::Notch || type == MFilterType::AllPass)
        {
            // Designed at the band's gain plus the unit signal, then less
            // the unit signal: what the band adds or removes.
            const double listenGain = 8.685889638065035 * std::log(std::exp(g * 0.11512925464970228) + 1.0);
            const int at = used;
            AddSection(set, used, band, type, std::fabs(listenGain), f, q);
            if (used > at)
                SubtractUnity(set.filters[at]);
        }
        else if (IsPassType(type))
        {
            const MFilterType::Enum complement = Complement(type);
            for (int k = 0; k < n; ++k)
                AddSection(set, used, band, complement, std::fabs(g), f, q);
        }
    }
    else
    {
        const double storedDepth = MRelaxedLoad(band.harmonicsDepth);
        const double depth = std::clamp(std::isnan(storedDepth) ? 0.0 : storedDepth, -1.0, 1.0);
        const double semitones = MRelaxedLoad(band.harmonicsSemitones);
        const bool octaves = std::fabs(semitones - 12.0) < 1e-10;
        const double step = std::exp(semitones * 0.6931471805599453 / 12.0);
        const double linearPower = std::pow(2.0, semitones / 12.0) / 2.0;
        const double f0 = f;
        for (int k = 0; k < n; ++k)
        {
            if (k == 0 || band.harmonicsEnabled[k - 1])
                AddSection(set, used, band, type, g, f, q);
            if (!HasHarmonics(type))
                continue;
            // The next harmonic: the gain falls by the depth; a switched-off
            // harmonic still moves the series on.
            g *= depth;
            if (std::fabs(g) < 0.001)
                break;
            if (band.harmonicsLinear)
            {
                const double m =
                    octaves ? static_cast<double>(k + 2) : std::pow(static_cast<double>(k + 2), linearPower);
                f = m * f0;
                q = q * 0.9 + 2.0;
            }
            else
                f = octaves ? 2.0 * f : f * step;
            if (!(f < nyquist))
                break;
        }
    }
}

void MEqualizerProcessor<0>::InitializeState(State& state)
{
    if (state.capacity >= capacity && state.sections != nullptr)
        return;
    state.sections = std::make_unique<MFilterState[]>(static_cast<size_t>(std::max(capacity, 1)));
    state.capacity = std::max(capacity, 1);
    state.used = 0;
}

void MEqualizerProcessor<0>::ResetState(State& state)
{
    InitializeState(state);
    std::fill(state.sections.get(), state.sections.get() + state.capacity, MFilterState());
    std::fill(std::begin(state.cascades), std::end(state.cascades), MFilterState());
}

void MEqualizerProcessor<0>::FitMemories(State& state, int count)
{
    if (count > state.capacity)
        InitializeState(state); // a state never sized at set-up: the one allocation of this path
    if (count > state.used)
        std::fill(state.sections.get() + state.used, state.sections.get() + count, MFilterState());
    else if (count < state.used)
        std::fill(state.sections.get() + count, state.sections.get() + state.used, MFilterState());
    state.used = count;
}

void MEqualizerProcessor<0>::ProcessSamples(int channel, State& state, const float* in, float* out, int count)
{
    if (count <= 0)
        return;
    // A block boundary: take the newest published set, if there is one.
    if ((published.load(std::memory_order_acquire) & Fresh) != 0)
        reading = published.exchange(reading, std::memory_order_acq_rel) & ~Fresh;
    SectionSet& set = sets[reading];
    FitMemories(state, set.count);

    const float* current = in;
    if (set.count > 0 && eqProcessingEnabled.load(std::memory_order_relaxed))
    {
        const int parity = channel & 1;
        const int n = set.activeCount[parity];
        const int* positions = set.active[parity].get();
        MFilter* sections[RunPiece];
        MFilterState* memories[RunPiece];
        for (int first = 0; first < n; first += RunPiece)
        {
            const int m = std::min(RunPiece, n - first);
            for (int k = 0; k < m; ++k)
            {
                const int at = positions[first + k];
                sections[k] = &set.filters[at];
                memories[k] = &state.sections[at];
            }
            MFilterMultiProcessSamples_PointersPtr(sections, memories, m, current, out, count, 0);
            current = out;
        }
    }
    if (set.cuts.highPassOn)
    {
        MFilterMultiProcessSamplesPtr(set.cuts.highPass.sections, state.cascades, set.cuts.highPass.count, current, out,
                                      count, 1);
        current = out;
    }
    if (set.cuts.lowPassOn)
    {
        MFilterMultiProcessSamplesPtr(set.cuts.lowPass.sections, state.cascades + MaxCutSections,
                                      set.cuts.lowPass.count, current, out, count, 1);
        current = out;
    }
    if (current != out)
        std::memmove(out, current, static_cast<size_t>(count) * sizeof(float));
}

int MEqualizerProcessor<0>::GetFilterCount() const
{
    return sets[latest.load(std::memory_order_acquire)].count;
}

const MEqualizerProcessor<0>::Filter& MEqualizerProcessor<0>::GetFilter(int index) const
{
    return sets[latest.load(std::memory_order_acquire)].filters[index];
}

const MEqualizerCore::CutFilters& MEqualizerProcessor<0>::GetCutFilters() const
{
    return sets[latest.load(std::memory_order_acquire)].cuts;
}

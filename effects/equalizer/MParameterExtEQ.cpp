#include "equalizer/MParameterExtEQ.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/MAudioPluginBase.h"
#include "core/MSetupPass.h"
#include "equalizer/MEqualizerCore.h"
#include "events/MRealTimeScope.h"
#include "parameters/MParameterDoubleImpl.h"
#include "values/MValueCurve.h"

template class MParameterDoubleT<MValueQ, double>;

namespace
{
template <class P>
constexpr bool IsContinuous = std::is_base_of_v<MParameterDoubleBase, P>;

MStringT<60> Named(const char* base, int band)
{
    MStringT<60> name(base);
    name << " " << MStringT<60>(band);
    return name;
}

// One numeric row: the range when the row gives one (then the increments
// follow it), the default (also the value while the parameter has its own
// storage), the declaration without plug-in and identifier "~", the short
// name and the automation: interpolated, or applied at once.
template <class W>
void SetUpNumber(W& parameter, MStringT<60> const& name, const char* shortName, bool range, double minimum,
                 double maximum, double defaultValue, bool interpolated)
{
    if (range)
    {
        parameter.value.SetLimits(minimum, maximum);
        parameter.value.OnRangeChanged();
    }
    parameter.value.SetDefaultValue(defaultValue);
    if (parameter.value.GetValue() != defaultValue)
        parameter.value.SetValue(defaultValue);
    parameter.SetD(nullptr, MStringT<4>(name), MStringT<4>("~"), MStringT<4>(""));
    parameter.SetShortName(MStringT<4>(shortName));
    parameter.SetFlag(MParameter::FlagImmediateAutomation, !interpolated);
}

// Calls f on every typed member of a band's parameters, in table order.
template <class F>
void ForEachMember(MParameterExtEQ::MBandParameters& b, F&& f)
{
    f(b.enable);
    f(b.frequency);
    f(b.gain);
    f(b.q);
    f(b.type);
    f(b.harmonics);
    f(b.semitones);
    if (b.dynamic == nullptr)
        return;
    MParameterExtEQ::MBandDynamics& d = *b.dynamic;
    f(d.dynamics);
    f(d.attack);
    f(d.release);
    f(d.rmsLength);
    f(d.peakHold);
    f(d.threshold);
    f(d.levelGain);
    f(d.linkChannels);
    f(d.detectorDelay);
    f(d.transient);
}

// Moves a numeric parameter's bindings onto band fields; a binding that
// already points there is not written (blocks may read it meanwhile).
template <class W, class T>
void Bind(W& parameter, T* edited, T* processing)
{
    if (parameter.value.GetVariable() != edited)
        parameter.value.BindVariable(edited);
    if (parameter.GetProcessingValuePtr() != processing)
        parameter.SetProcessingValuePtr(processing);
}
} // namespace

// ---------------------------------------------------------------------------
// the wrappers

template <class P>
void MParameterExtEQ::MCPTBase<P>::Report(bool processing)
{
    if (equalizer == nullptr)
        return;
    if (processing && (binding & BandGain) != 0)
    {
        if constexpr (IsContinuous<P>)
            equalizer->BandGainChanged(band, static_cast<double>(this->GetProcessingValue()));
    }
    else if (!processing && (binding & OwnProcessingCopy) != 0)
        equalizer->BandParameterEdited();
    else
        equalizer->BandParameterChanged();
}

template <class P>
bool MParameterExtEQ::MCPTBase<P>::SetParameterProcessing(double ratio)
{
    bool result;
    if constexpr (IsContinuous<P>)
        // Written atomically through the processing binding, into the band.
        result = P::SetParameterProcessing(ratio);
    else
        // One value for editing and processing: the edit wrote it.
        result = MParameter::SetParameterProcessing(ratio);
    Report(true);
    return result;
}

template <class P>
bool MParameterExtEQ::MCPTBase<P>::SetParameterEdited(double ratio)
{
    bool changed = false;
    if constexpr (IsContinuous<P>)
        // The value limited to the range, written atomically when it moved.
        changed = P::SetParameterEdited(ratio);
    else if constexpr (std::is_same_v<P, MParameterBool>)
    {
        char* const state = this->GetVariable();
        const char next = ratio >= 0.5 ? 1 : 0;
        if ((MRelaxedLoad(*state) != 0 ? 1 : 0) != next)
        {
            MRelaxedStore(*state, next);
            this->changed = true;
            MParameter::SetParameterEdited(ratio);
            MParameter::SetParameterProcessing(ratio);
            changed = true;
        }
    }
    else
    {
        if (!std::isnan(ratio))
        {
            const int count = this->value.GetItemCount();
            long long k = MValueCurve::RoundEven(count * ratio - 0.5);
            k = std::min<long long>(k, count - 1);
            k = std::max<long long>(k, 0);
            int* const index = this->value.GetVariable();
            if (static_cast<int>(k) != MRelaxedLoad(*index))
            {
                MRelaxedStore(*index, static_cast<int>(k));
                MParameter::SetParameterEdited(ratio);
                changed = true;
            }
        }
    }
    // Unchanged or not, the equalizer hears of it: an editor may have
    // written the bound field itself before. A real-time thread (host
    // automation, a multiparameter setting its targets) writes the fields
    // only through here, so a value it leaves as it was has nothing to
    // tell: a switch or a list reported unchanged would rebuild the same
    // filters on the pool in every block of an automated multiparameter.
    if (!changed && MRealTimeScope::IsActive())
        return false;
    Report(false);
    return changed;
}

template <class P>
void MParameterExtEQ::MCPTBase<P>::InitializeByEdited()
{
    // A grid's set-up passes over its modules' parameters and then sets
    // each module up, whose equalizers build their filters anew from these
    // values in their own set-up: where the grid's pass changes nothing,
    // its report would only wake the pool for the same filters, once for
    // every band parameter of the grid.
    MPlugin const* const pass = MSetupPass::Current();
    bool const outerPass = pass != nullptr && pass != this->GetOwner();
    bool changed = false;
    if constexpr (IsContinuous<P>)
    {
        auto const before = this->GetProcessingValue();
        P::InitializeByEdited();
        if (outerPass)
        {
            auto const after = this->GetProcessingValue();
            changed = std::memcmp(&before, &after, sizeof before) != 0;
        }
    }
    if (equalizer == nullptr)
        return;
    if (outerPass)
        changed = equalizer->ProcessingCopiesDiffer() || changed;
    // Every band, not only this parameter's: the plug-in calls this once
    // per parameter, and repeating it changes nothing.
    equalizer->TakeProcessingCopies();
    if (outerPass && !changed)
        return;
    equalizer->BandParameterChanged();
}

template class MParameterExtEQ::MCPTBase<MParameterBool>;
template class MParameterExtEQ::MCPTBase<MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>>;
template class MParameterExtEQ::MCPTBase<MParameterGainT<MValueGainCO>>;
template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValueQ, double>>;
template class MParameterExtEQ::MCPTBase<MParameterStringList>;
template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValuePercentsCO, double>>;
template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValueDouble2, double>>;
template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValueMinAutoT<MValueScalePowerT<MValueTimeMS, 4>>, double>>;
template class MParameterExtEQ::MCPTBase<MParameterVolumeSqrT<MValueVolumeSqr>>;
template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValuePercents, double>>;
template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValueTimeMS, double>>;

// ---------------------------------------------------------------------------
// one band

MParameterExtEQ::MBandParameters::MBandParameters(bool withDynamics)
    : dynamic(withDynamics ? std::make_unique<MBandDynamics>() : nullptr)
{
}

MParameterExtEQ::MBandParameters::~MBandParameters() = default;

MParameterWithGUI& MParameterExtEQ::MBandParameters::operator[](int index)
{
    MParameterWithGUI* const own[StaticParameterCount] = {&enable, &frequency, &gain,     &q,
                                                          &type,   &harmonics, &semitones};
    if (dynamic == nullptr)
        return *own[std::clamp(index, 0, StaticParameterCount - 1)];
    if (index < StaticParameterCount)
        return *own[std::max(index, 0)];
    MBandDynamics& d = *dynamic;
    MParameterWithGUI* const more[DynamicParameterCount - StaticParameterCount] = {
        &d.dynamics,  &d.attack,    &d.release,      &d.rmsLength,     &d.peakHold,
        &d.threshold, &d.levelGain, &d.linkChannels, &d.detectorDelay, &d.transient};
    return *more[std::min(index, DynamicParameterCount - 1) - StaticParameterCount];
}

// ---------------------------------------------------------------------------
// the extension

MParameterExtEQ::MParameterExtEQ() = default;

MParameterExtEQ::~MParameterExtEQ()
{
    bands.clear();
    sectionPrefix = MStringT<60>();
    Clear();
}

std::int32_t MParameterExtEQ::VersionOf(int index) const
{
    switch (index)
    {
    case 10: // "RMS Length"
    case 11: // "Peak hold"
    case 13: // "Level gain"
    case 14: // "Link channels"
    case 15: // "Detector delay"
        return std::max(version, DetectorVersion);
    case 16: // "Transient"
        return std::max(version, TransientVersion);
    default:
        return version;
    }
}

void MParameterExtEQ::ApplyAttributes(MBandParameters& parameters)
{
    for (int r = 0; r < perBand; ++r)
    {
        MParameterWithGUI& parameter = parameters[r];
        parameter.SetHostNumber(VersionOf(r));
        parameter.SetFlag(MParameter::FlagShownToHost, hostVisible != 0);
    }
}

void MParameterExtEQ::SetVersion(std::int32_t value)
{
    version = value;
    for (auto& parameters : bands)
        ApplyAttributes(*parameters);
}

void MParameterExtEQ::SetHostVisible(char visible)
{
    hostVisible = visible;
    for (auto& parameters : bands)
        ApplyAttributes(*parameters);
}

void MParameterExtEQ::Create(MEqualizerCore& theEqualizer, MStringT<60> const& prefix)
{
    equalizer = &theEqualizer;
    if (!prefix.IsEmpty())
        sectionPrefix = prefix;
    const MEqualizerBandTypes& types = theEqualizer.GetBandTypes();
    perBand = types.storesDynamics ? DynamicParameterCount : StaticParameterCount;
    const int n = theEqualizer.GetBandCount();
    const double low = MEqualizerCore::MINEQFREQUENCYLOG;
    const double high = MEqualizerCore::MAXEQFREQUENCYLOG;
    bands.clear();
    bands.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int k = 1; k <= n; ++k)
    {
        auto parameters = std::make_unique<MBandParameters>(perBand == DynamicParameterCount);
        MBandParameters& b = *parameters;
        // Every member knows its equalizer and band; only the rows of the
        // instance are declared, bound and registered.
        ForEachMember(b,
                      [&](auto& wrapper)
                      {
                          wrapper.equalizer = &theEqualizer;
                          wrapper.band = k - 1;
                      });

        // The edited fields that have processing copies of their own, and
        // the band gain.
        b.frequency.binding = Frequency::OwnProcessingCopy;
        b.gain.binding = Gain::OwnProcessingCopy | Gain::BandGain;
        b.q.binding = Width::OwnProcessingCopy;
        if (b.dynamic != nullptr)
            b.dynamic->dynamics.binding = Gain::OwnProcessingCopy;

        b.enable.SetB(nullptr, MStringT<4>(Named("Enable", k)), MStringT<4>("~"), MStringT<4>(""), 1,
                      MParameterButtonType::Switch, 0);
        b.enable.SetShortName(MStringT<4>("Enable"));
        b.enable.SetFlag(MParameter::FlagImmediateAutomation, true);
        // Band k of n sits at 20 * 1000^(k / (n + 1)) Hz, evenly on the
        // logarithmic axis.
        SetUpNumber(b.frequency, Named("Frequency", k), "Frequency", true, low, high, low + (high - low) * k / (n + 1),
                    true);
        SetUpNumber(b.gain, Named("Gain", k), "Gain", true, -24.0, 24.0, 0.0, true);
        SetUpNumber(b.q, Named("Q", k), "Q", false, 0.0, 1.0, MEqualizerBandPoint::DefaultWidth, true);
        b.type.SetNames(types.names, types.nameCount);
        b.type.SetE(nullptr, MStringT<4>(Named("Type", k)), MStringT<4>("~"), MStringT<4>(""), 0);
        b.type.SetShortName(MStringT<4>("Type"));
        b.type.SetFlag(MParameter::FlagImmediateAutomation, true);
        SetUpNumber(b.harmonics, Named("Harmonics", k), "Harmonics", true, -1.0, 1.0, 0.0, false);
        SetUpNumber(b.semitones, Named("Harmonics semitones", k), "Semitones", true, 1.0, 48.0, 12.0, false);
        if (b.dynamic != nullptr)
        {
            MBandDynamics& d = *b.dynamic;
            SetUpNumber(d.dynamics, Named("Dynamics", k), "Dynamics", true, -24.0, 24.0, 0.0, true);
            SetUpNumber(d.attack, Named("Attack", k), "Attack", true, 0.0, 1.0, 0.0, false);
            SetUpNumber(d.release, Named("Release", k), "Release", true, 0.0, 10.0, 0.0, false);
            SetUpNumber(d.rmsLength, Named("RMS Length", k), "RMS Length", true, 0.0, 1.0, 0.002, false);
            SetUpNumber(d.peakHold, Named("Peak hold", k), "Peak hold", true, 0.0, 1.0, 0.002, false);
            SetUpNumber(d.threshold, Named("Threshold", k), "Threshold", true, 0.0, 1.0, 0.0, false);
            SetUpNumber(d.levelGain, Named("Level gain", k), "Level gain", true, -24.0, 24.0, 0.0, false);
            SetUpNumber(d.linkChannels, Named("Link channels", k), "Link channels", false, 0.0, 1.0, 1.0, false);
            SetUpNumber(d.detectorDelay, Named("Detector delay", k), "Detector delay", true, 0.0, 1.0, 0.0, false);
            SetUpNumber(d.transient, Named("Transient", k), "Transient", true, 0.0, 1.0, 0.0, false);
        }
        ApplyAttributes(b);
        bands.push_back(std::move(parameters));
    }
}

void MParameterExtEQ::AddParametersToPlugin(MAudioPluginBase& plugin)
{
    if (equalizer == nullptr)
        return;
    equalizer->parametersAdded = 1;
    // The band count of the equalizer, but never past the groups made.
    const int n = std::min(equalizer->GetBandCount(), GetBandCount());
    for (int i = 0; i < n; ++i)
    {
        MStringT<60> section("EQ ");
        section << MStringT<60>(i + 1);
        section = MParameter::AppendSectionName(sectionPrefix, section);
        MBandParameters& b = *bands[static_cast<size_t>(i)];
        for (int r = 0; r < perBand; ++r)
            plugin.AddParameter(b[r], section);
    }
}

void MParameterExtEQ::UpdateParameterAssociations()
{
    if (equalizer == nullptr)
        return;
    const int n = std::min(GetBandCount(), equalizer->GetBandPointCount());
    for (int i = 0; i < n; ++i)
    {
        MBandParameters& b = *bands[static_cast<size_t>(i)];
        MEqualizerBandPoint& p = equalizer->GetBandPoint(i);
        if (b.enable.GetVariable() != &p.Enabled)
            b.enable.Bind(&p.Enabled);
        Bind(b.frequency, &p.X, &p.processX);
        Bind(b.gain, &p.Y, &p.processY);
        Bind(b.q, &p.width, &p.processWidth);
        b.q.value.SetBand(&p);
        if (b.type.value.GetVariable() != &p.type)
            b.type.value.BindVariable(&p.type);
        // A type read from a file may lie outside the names offered.
        b.type.EnsureRange();
        Bind(b.harmonics, &p.harmonicsDepth, &p.harmonicsDepth);
        Bind(b.semitones, &p.harmonicsSemitones, &p.harmonicsSemitones);
        if (perBand < DynamicParameterCount || b.dynamic == nullptr)
            continue;
        MBandDynamics& r = *b.dynamic;
        MEqualizerBandPointDynamicSettings& d = p.dynamics;
        Bind(r.dynamics, &d.depth, &p.processDynamicGain);
        Bind(r.attack, &d.attack, &d.attack);
        Bind(r.release, &d.release, &d.release);
        Bind(r.rmsLength, &d.rmsLength, &d.rmsLength);
        Bind(r.peakHold, &d.peakHold, &d.peakHold);
        Bind(r.threshold, &d.threshold, &d.threshold);
        Bind(r.levelGain, &d.levelGain, &d.levelGain);
        Bind(r.linkChannels, &d.linkChannels, &d.linkChannels);
        Bind(r.detectorDelay, &d.detectorDelay, &d.detectorDelay);
        Bind(r.transient, &d.transient, &d.transient);
    }
}

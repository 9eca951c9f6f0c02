/*
 * Builds the host parameters of the high-pass and low-pass cuts and carries their changes to
 * processing. An activation binds the parameters straight to the frame's cut settings, then hooks
 * up their events and the editor's marker, so that parameter, marker and setting share one
 * frequency variable. Parameter changes and loads end in MarkCutsChanged, which raises the flag
 * that TakeCutsChanged clears. GetProcessingCuts gives the values that are then in force.
 */
#include "equalizer/MDynamicEqualizerCore.h"

#include <algorithm>
#include <atomic>

#include "equalizer/MEqualizerCutParameters.h"

namespace
{
constexpr const char* HighPassHelp =
    "<name>High-pass</name> controls the high-pass filter frequency. Specify 20Hz to disable it.";
constexpr const char* HighPassTypeHelp = "<name>High-pass type</name> controls the slope of the high-pass filter.";
constexpr const char* LowPassHelp =
    "<name>Low-pass</name> controls the low-pass filter frequency. Specify 20kHz to disable it.";
constexpr int DefaultSlope = 2; // "HP 12" / "LP 12"

// The cut frequency: bound to the frame's setting (so the stored keys read
// and write it), steps of 0.00075 and 0.0075 in log10 Hz, host automation
// interpolated in short steps, and no update request of the owning plug-in
// (the equalizer follows the change itself).
template <class P>
std::unique_ptr<P> MakeFrequency(MPlugin* plugin, const char* name, MStringT<60> const& id, const char* help,
                                 double* setting, double defaultValue)
{
    auto parameter = std::make_unique<P>();
    parameter->value.BindVariable(setting);
    parameter->value.SetDefaultValue(defaultValue);
    // In log10 Hz a step is a constant factor: from 1 kHz the small one leads to about 1001.7 Hz
    // and the large one to about 1017.4 Hz.
    parameter->value.SetInc(0.00075);
    parameter->value.SetMaxInc(0.0075);
    parameter->SetD(plugin, name, MStringT<4>(id), help);
    parameter->SetFlag(MParameter::FlagImmediateAutomation, false);
    parameter->SetFlag(MParameter::FlagFineStep, true);
    parameter->SetFlag(MParameter::FlagMarksUpdate, false);
    parameter->SetFlag(MParameter::FlagBit7, false);
    return parameter;
}

// The slope: bound to the frame's setting and left out of the plug-in's
// parameter store, since the equalizer stores it by name itself.
template <class P>
std::unique_ptr<P> MakeSlope(MPlugin* plugin, const char* name, MStringT<60> const& id, const char* help, int* setting)
{
    // The parameter works on the frame's int itself, so ReadCut sees a new slope without a copying
    // step.
    auto parameter = std::make_unique<P>(MValueStaticStringList::Storage(setting));
    parameter->SetE(plugin, name, MStringT<4>(id), help, DefaultSlope);
    parameter->SetFlag(MParameter::FlagMarksUpdate, false);
    parameter->SetFlag(MParameter::FlagBit7, false);
    parameter->SetFlag(MParameter::FlagStored, false);
    return parameter;
}

// Appends the owner's suffix, as in "HPType" + "2" = "HPType2", so that several equalizers in one
// plug-in can have distinct identifiers.
MStringT<60> CoreIdentifier(const char* stem, MStringT<60> const& suffix)
{
    MStringT<60> id(stem);
    id << suffix;
    return id;
}

// The marker keeps the bare pointer, so value must belong to a parameter that lives as long as the
// marker is used. The activations meet this by never replacing a parameter once it is made.
void SetUpLine(MDynamicEqualizerCore::CutLine& line, double* value, const char* name, int side)
{
    line.value = value;
    line.color = MColor(128, 0, 0, 255); // 0xff000080, red in the lowest byte
    line.thick = true;
    line.name = name;
    line.nameOffset = 0;
    line.nameSide = side;
    line.lineFlags = 0x8;
}
} // namespace

// Constructor and destructor are defined here, where MEqualizerCutParameters is a complete type,
// as destroying the unique_ptr member requires.
MDynamicEqualizerCore::MDynamicEqualizerCore() = default;

MDynamicEqualizerCore::~MDynamicEqualizerCore() = default;

void MDynamicEqualizerCore::ActivateHP(MPlugin* plugin, MStringT<60> const& suffix)
{
    // One object holds the parameters of both sides, so whichever side is activated first makes
    // it.
    if (cutParameters == nullptr)
        cutParameters = std::make_unique<MEqualizerCutParameters>();
    MEqualizerCutParameters& p = *cutParameters;
    // The frequency pointer doubles as the mark of an activated side. Going on would destroy
    // parameters that the plug-in's list still refers to, and add the handlers a second time.
    if (p.highPassFrequency != nullptr)
        return;
    {
        // Covers the making and binding of both parameters and ends with the block, before the
        // handlers are added and the change is raised.
        Access access(*this, true);
        p.highPassFrequency = MakeFrequency<MEqualizerCutParameters::HighPassFrequency>(
            plugin, "High-pass", CoreIdentifier("High-pass", suffix), HighPassHelp, &highPassCut.frequencyLog,
            MINEQFREQUENCYLOG);
        p.highPassType = MakeSlope<MEqualizerCutParameters::HighPassSlope>(
            plugin, "High-pass type", CoreIdentifier("HPType", suffix), HighPassTypeHelp, &highPassCut.type);
    }
    for (MParameter* parameter :
         {static_cast<MParameter*>(p.highPassFrequency.get()), static_cast<MParameter*>(p.highPassType.get())})
    {
        // Both events lead to the same handler, so a change marks the cuts whether it arrives
        // through processing or as an ordinary change. The handlers come after the set-up above,
        // whose defaults therefore do not reach them.
        parameter->OnChangeProcessing.Add(this, &MDynamicEqualizerCore::OnSetChanged);
        parameter->OnChange.Add(this, &MDynamicEqualizerCore::OnSetChanged);
    }
    SetUpLine(highPassLine, p.highPassFrequency->value.GetVariable(), "HP", +1);
    highPassLine.OnChange.Add(this, &MDynamicEqualizerCore::OnHPChange);
    // The frame's own activation comes once the parameters exist; the mark after it makes the
    // processor pick up the new cut.
    MEqualizerCore::ActivateHP();
    MarkCutsChanged();
}

void MDynamicEqualizerCore::ActivateLP(MPlugin* plugin, MStringT<60> const& suffix)
{
    if (cutParameters == nullptr)
        cutParameters = std::make_unique<MEqualizerCutParameters>();
    MEqualizerCutParameters& p = *cutParameters;
    // Tests the low-pass side alone, so an earlier ActivateHP does not block this one.
    if (p.lowPassFrequency != nullptr)
        return;
    {
        Access access(*this, true);
        p.lowPassFrequency = MakeFrequency<MEqualizerCutParameters::LowPassFrequency>(
            plugin, "Low-pass", CoreIdentifier("Low-pass", suffix), LowPassHelp, &lowPassCut.frequencyLog,
            MAXEQFREQUENCYLOG);
        // An identifier of its own: with the high-pass type's, a lookup by
        // identifier (links, MIDI learn) would find the high-pass slope.
        p.lowPassType = MakeSlope<MEqualizerCutParameters::LowPassSlope>(
            plugin, "Low-pass type", CoreIdentifier("LPType", suffix), "", &lowPassCut.type);
    }
    for (MParameter* parameter :
         {static_cast<MParameter*>(p.lowPassFrequency.get()), static_cast<MParameter*>(p.lowPassType.get())})
    {
        parameter->OnChangeProcessing.Add(this, &MDynamicEqualizerCore::OnSetChanged);
        parameter->OnChange.Add(this, &MDynamicEqualizerCore::OnSetChanged);
    }
    SetUpLine(lowPassLine, p.lowPassFrequency->value.GetVariable(), "LP", -1);
    lowPassLine.OnChange.Add(this, &MDynamicEqualizerCore::OnLPChange);
    MEqualizerCore::ActivateLP();
    MarkCutsChanged();
}

namespace
{
// The cut settings' frequency and type are their parameters' variables,
// which a load or the editor writes (atomically) while a rebuild on the pool
// reads them here.
MEqualizerCore::CutSetting ReadCut(MEqualizerCore::CutSetting const& cut)
{
    MEqualizerCore::CutSetting read;
    read.activated = cut.activated;
    // atomic_ref needs a non-const object, hence the cast, although the value is only read.
    // Relaxed loads keep each value whole but do not tie the two together: a new frequency may be
    // seen with the old slope.
    read.frequencyLog = std::atomic_ref<double>(const_cast<double&>(cut.frequencyLog)).load(std::memory_order_relaxed);
    read.type = std::atomic_ref<int>(const_cast<int&>(cut.type)).load(std::memory_order_relaxed);
    return read;
}
} // namespace

void MDynamicEqualizerCore::GetProcessingCuts(CutSetting& highPass, CutSetting& lowPass) const
{
    highPass = ReadCut(highPassCut);
    lowPass = ReadCut(lowPassCut);
    // Without parameters the settings read above are the result. The same holds for one side if
    // only the other was activated.
    if (cutParameters == nullptr)
        return;
    // Replaces the edited frequency by the processing value, which host automation can move on its
    // own. Slopes have no such override and stay as read from the setting.
    if (cutParameters->highPassFrequency != nullptr)
        highPass.frequencyLog = cutParameters->highPassFrequency->GetProcessingValue();
    if (cutParameters->lowPassFrequency != nullptr)
        lowPass.frequencyLog = cutParameters->lowPassFrequency->GetProcessingValue();
}

void MDynamicEqualizerCore::MarkCutsChanged()
{
    // The flag is set before the change is raised, so whoever reacts to the change finds it
    // already up. The release pairs with the acquire in TakeCutsChanged; several changes before
    // one such call merge into a single redesign.
    cutsChanged.store(true, std::memory_order_release);
    RaiseChanged();
}

void MDynamicEqualizerCore::OnSetChanged(MOnNotifyParams&)
{
    MarkCutsChanged();
}

void MDynamicEqualizerCore::OnHPChange(MOnNotifyParams&)
{
    // The marker's value is the parameter's own variable, so the dragged frequency is already
    // stored and only has to be announced.
    if (cutParameters != nullptr && cutParameters->highPassFrequency != nullptr)
        cutParameters->highPassFrequency->NotifyChanged(1, 0, 1);
}

void MDynamicEqualizerCore::OnLPChange(MOnNotifyParams&)
{
    if (cutParameters != nullptr && cutParameters->lowPassFrequency != nullptr)
        cutParameters->lowPassFrequency->NotifyChanged(1, 0, 1);
}

void MDynamicEqualizerCore::PrepareBandsForChannels(int theChannels)
{
    // A mono equalizer still gets a 2 by 2 grid; six channels get 6 by 6.
    const int n = std::max(theChannels, 2);
    for (int i = 0; i < GetBandPointCount(); ++i)
        GetBandPoint(i).dynamics.linkGrid.SetCount(n, n);
}

void MDynamicEqualizerCore::CutsLoaded()
{
    // An equalizer without cut parameters has nothing to pass on, and its cuts are not marked as
    // changed.
    if (cutParameters == nullptr)
        return;
    // Loading writes the edited variable, whereas GetProcessingCuts takes the processing value,
    // which would stay at the old frequency without this step. The slopes need none, being read
    // from the settings directly.
    if (cutParameters->highPassFrequency != nullptr)
        cutParameters->highPassFrequency->InitializeByEdited();
    if (cutParameters->lowPassFrequency != nullptr)
        cutParameters->lowPassFrequency->InitializeByEdited();
    MarkCutsChanged();
}

/*
 * Declares the parameters of a multiband plugin, publishes them and copies linked edits from one
 * band to the others. InitializePluginFeatures gives ranges, names and change handlers to the
 * parameters the flag word asks for and builds the per-band lists; AddParameters then registers
 * from the same flags and lists, so it has to come second. From there on, a parameter of a band's
 * plugin is recognised by its ID text, "Band " followed by a number counted from 1.
 * IsParameterUsed compares that number with the active band count, and SendAutomation swaps the
 * digit to find the counterpart in another band.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "events/MModifierState.h"
#include "multiband/MAudioPluginMB.h"
#include "parameters/MParameterDeclare.h"
#include "xml/MXmlStore.h"

namespace
{
char const* const InputGainHelp = "<name>Input gain</name> defines the power modification applied to the incoming "
                                  "signal, before it is split into bands.";
char const* const OutputGainHelp = "<name>Output gain</name> defines the power modification applied to the output "
                                   "signal, right after it is summed from the bands.";
char const* const TempGainHelp =
    "<name>Temp gain</name> defines a temporary power modification applied to the input signal and then reversed "
    "on the output. You can achieve the same effect by setting <reference>Input gain</reference> to a value "
    "<value>G</value> and <reference>Output gain</reference> to value <value>-G</value>.";

// The re-entry depth of SendAutomation on this thread: the copies one call
// makes to the other bands do not link again.
thread_local int automationDepth = 0;

// Masking with 0x7f folds characters outside ASCII onto unrelated ones (U+0141 becomes 'A'), so
// the result suits the plain IDs compared here and not text meant for display.
std::string Ascii(MStringBase const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(text[i]) & 0x7f);
    return out;
}

// An owned text: prefix then the decimal number.
MStringT<60> NumberedBandName(char const* prefix, int n)
{
    MStringT<60> text(prefix);
    text << MStringT<60>(n);
    return text;
}

template <class P>
void Declare(P& parameter, MStringT<60> const& name, MStringT<60> const& id, char const* help, double minimum,
             double maximum, double defaultValue)
{
    MDeclareInRange(parameter, nullptr, MStringT<4>(name), MStringT<4>(id), MStringT<4>(help), minimum, maximum,
                    defaultValue);
}

// "Band " then an optional "-" and digits: the number, or nothing.
bool BandNumber(std::string const& id, long long& number)
{
    // compare() cuts its range to the length of id, so an ID shorter than five characters is
    // simply unequal and does not throw.
    if (id.compare(0, 5, "Band ") != 0)
        return false;
    std::size_t i = 5;
    bool negative = false;
    if (i < id.size() && id[i] == '-')
    {
        negative = true;
        ++i;
    }
    long long n = 0;
    // The bound on n is tested before the multiplication, so the result stays below 1000000000
    // however many digits follow. With no digit at all the number is 0 and the function still
    // returns true.
    while (i < id.size() && id[i] >= '0' && id[i] <= '9' && n < 100000000)
        n = n * 10 + (id[i++] - '0');
    number = negative ? -n : n;
    return true;
}
} // namespace

void MAudioPluginMB::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    // The bit has to be cleared before f is taken from multibandFlags below, or this method would
    // go on working with the old flags.
    if (IsSubPlugin())
        multibandFlags = static_cast<std::uint16_t>(multibandFlags & ~FlagBit12);
    std::uint16_t const f = multibandFlags;

    // One parameter serves two layouts: alone it is the mix between dry and wet, and beside a
    // separate dry level it is the wet level, hence the two names. Its ID stays "DryWet" in both,
    // so the name can change without changing the ID.
    if ((f & FlagDryWet) != 0)
        Declare(dryWet, (f & FlagSeparateDry) != 0 ? "Wet" : "Dry/Wet", "DryWet", "", 0.0, 1.0, 1.0);
    if ((f & FlagSeparateDry) != 0)
        Declare(dryWet2, "Dry", "DryWet2", "", 0.0, 1.0, IsInsideAnotherPlugin() ? 0.0 : 1.0);
    if ((f & FlagInputGain) != 0)
    {
        Declare(inputGain, "Input gain", "InputGain", InputGainHelp, -24.0, 24.0, 0.0);
        inputGain.SetAlternativeName("Input");
    }
    if ((f & FlagOutputGain) != 0)
    {
        Declare(outputGain, "Output gain", "OutputGain", OutputGainHelp, -24.0, 24.0, 0.0);
        outputGain.SetAlternativeName("Output");
        outputGain.SetHostNumber(outputGainTag);
    }
    if ((f & FlagTempGain) != 0)
        Declare(tempGain, "Temporary gain", "TempGain", TempGainHelp, -24.0, 24.0, 0.0);

    crossoverType.SetE(nullptr, "Crossover type", "~", "", MCrossoverType::Analog);
    crossoverAnalogMode.SetE(nullptr, "Crossover analog mode", "~", "", MCrossoverGeneralizedType::Order24);
    Declare(levelCrossoverSlope, "Level crossover slope", "CrossoverLevelSlope", "", 0.0, 1.0, 0.5);
    Declare(levelCrossoverValue, "Level crossover value", "CrossoverLevelValue", "", 0.0, 1.0, 0.0);
    Declare(crossoverTone, "Crossover tone", "CSSlope", "", -12.0, 12.0, 0.0);
    Declare(crossoverSmoothing, "Crossover smoothing", "CSSmoothing", "", 0.0, 1.0, 0.0);
    Declare(crossoverTransientRelease, "Crossover transient release", "CSTransientRelease", "", 0.0, 1.0, 0.05);
    Declare(crossoverTransientResolution, "Crossover transient resolution", "CSTransientResolution", "", 0.0, 0.2,
            0.05);
    Declare(crossoverSpectralResolution, "Crossover spectral resolution", "CSSpectralResolution", "", 0.0, 1.0, 0.5);
    levelCrossoverSlope.SetAlternativeName("Level slope");
    levelCrossoverValue.SetAlternativeName("Level");
    crossoverTone.SetAlternativeName("Tone");
    crossoverSmoothing.SetAlternativeName("Smoothing");
    crossoverTransientRelease.SetAlternativeName("Transient release");
    crossoverTransientResolution.SetAlternativeName("Transient resolution");
    crossoverSpectralResolution.SetAlternativeName("Spectral resolution");
    // The type and the analog mode share one host number with the spectral settings below, while
    // the two level settings share another.
    crossoverType.SetHostNumber(CrossoverTag);
    crossoverAnalogMode.SetHostNumber(CrossoverTag);
    levelCrossoverSlope.SetHostNumber(LevelCrossoverTag);
    levelCrossoverValue.SetHostNumber(LevelCrossoverTag);
    MParameter* const spectral[] = {&crossoverTone, &crossoverSmoothing, &crossoverTransientRelease,
                                    &crossoverTransientResolution, &crossoverSpectralResolution};
    for (MParameter* parameter : spectral)
    {
        parameter->SetHostNumber(CrossoverTag);
        parameter->SetFlag(MParameter::FlagImmediateAutomation, true);
    }

    // Every handler may run on any thread; each only marks the rebuild.
    auto handle = [this](MParameter& parameter, void (MAudioPluginMB::*handler)(MOnNotifyParams&))
    {
        parameter.OnChangeProcessing.Add(this, handler);
        parameter.OnChange.Add(this, handler);
    };
    handle(crossoverType, &MAudioPluginMB::OnCrossoverTypeChange);
    handle(crossoverAnalogMode, &MAudioPluginMB::OnCrossoverTypeChange);
    // levelCrossoverValue gets no handler: ProcessBlock reads its processing value afresh in each
    // block, so there is nothing to rebuild when it moves.
    handle(levelCrossoverSlope, &MAudioPluginMB::OnCrossoverLevelSlopeChange);
    handle(crossoverTone, &MAudioPluginMB::OnCrossoverChange);
    handle(crossoverSmoothing, &MAudioPluginMB::OnCrossoverChange);
    handle(crossoverTransientRelease, &MAudioPluginMB::OnCrossoverChange);
    handle(crossoverTransientResolution, &MAudioPluginMB::OnCrossoverChange);
    handle(crossoverSpectralResolution, &MAudioPluginMB::OnCrossoverAccuracyChange);

    int const n = GetBandPluginCount();
    bool const fixed = (f & FlagFixedLayout) != 0;
    // The lists own their parameters, so clearing them first makes a repeated call start from
    // empty lists instead of appending a second set of bands.
    bandGains.clear();
    bandPans.clear();
    bandMutes.clear();
    bandBypasses.clear();
    bandLimits.clear();
    for (int i = 0; i < n; ++i)
    {
        auto gain = std::make_unique<GainParameter>();
        // Names count from 1 and IDs from 0: the first band shows "Band gain 1" but has the ID
        // "Gain0". These IDs do not begin with "Band ", so BandNumber and the linking in
        // SendAutomation pass them by.
        Declare(*gain, NumberedBandName("Band gain ", i + 1), NumberedBandName("Gain", i), "", -24.0, 24.0, 0.0);
        auto pan = std::make_unique<PanParameter>();
        Declare(*pan, NumberedBandName("Band panorama ", i + 1), NumberedBandName("Pan", i), "", -1.0, 1.0, 0.0);
        pan->SetFlag(MParameter::FlagBit7, false);
        auto mute = std::make_unique<MParameterBool>();
        mute->SetB(nullptr, MStringT<4>(NumberedBandName("Band mute ", i + 1)),
                   MStringT<4>(NumberedBandName("Mute", i)), "", 0, MParameterButtonType::Switch, 0);
        auto bypass = std::make_unique<MParameterBool>();
        bypass->SetB(nullptr, MStringT<4>(NumberedBandName("Band bypass ", i + 1)),
                     MStringT<4>(NumberedBandName("Bypass", i)), "", 0, MParameterButtonType::Switch, 0);
        for (MParameter* p : {static_cast<MParameter*>(mute.get()), static_cast<MParameter*>(bypass.get())})
        {
            p->SetFlag(MParameter::FlagBit7, false);
            p->SetFlag(MParameter::FlagShownToHost, false);
        }
        // In a fixed layout the gain and panorama are kept from the host here, and AddParameters
        // leaves them out as well. They must still exist, because the processing code reads the
        // gain of each band it runs.
        if (fixed)
        {
            gain->SetFlag(MParameter::FlagShownToHost, false);
            pan->SetFlag(MParameter::FlagShownToHost, false);
        }
        bandGains.push_back(std::move(gain));
        bandPans.push_back(std::move(pan));
        bandMutes.push_back(std::move(mute));
        bandBypasses.push_back(std::move(bypass));
    }
    // n bands have n - 1 limits, limit j lying between band j and band j + 1; with one band the
    // loop does not run.
    for (int j = 0; j + 1 < n; ++j)
    {
        auto limit = std::make_unique<LimitParameter>();
        Declare(*limit, NumberedBandName("Band limit ", j + 1), NumberedBandName("Limit", j), "",
                MValueFrequencyLog::DefaultMinimum, MValueFrequencyLog::DefaultMaximum, DefaultLimit);
        // The handler is attached to the object behind the unique_ptr. Moving the pointer into the
        // vector later leaves that object at its address, so the registration stays valid as the
        // list grows.
        handle(*limit, &MAudioPluginMB::OnCrossoverChange);
        if (fixed)
            limit->SetFlag(MParameter::FlagShownToHost, false);
        bandLimits.push_back(std::move(limit));
    }

    // Completion of the band set-up.
    if (!fixed)
    {
        activeBandCount = defaultBandCount;
        CreateDefaultBands(defaultBandCount, 0);
    }
    else
    {
        // The limits divide a span of 3.0 into n equal parts. With n = 4 they lie 0.75, 1.5 and
        // 2.25 above the base value. The loop needs bandLimits to be filled already.
        activeBandCount = std::max(n, 1);
        for (int j = 1; j < n; ++j)
            SetEditedAndProcessingLimit(j - 1, 1.3010299956639813 + 3.0 * j / n);
    }
    for (int i = 0; i < n; ++i)
    {
        MAudioPlugin& band = *bandPlugins[static_cast<std::size_t>(i)];
        PrepareSubPlugin(band, 1);
        band.SetPluginFlag(1u << 0, false);
        // ProcessGainReport uses this index to tell which band a report comes from.
        band.subPluginIndex = i;
    }
    if (masterPlugin != nullptr)
    {
        PrepareSubPlugin(*masterPlugin, 1);
        masterPlugin->SetPluginFlag(1u << 0, false);
        // The value -1 keeps the master out of the per-band gain report, which rejects indexes
        // below 0.
        masterPlugin->subPluginIndex = -1;
    }
    if (n > 0)
    {
        MAudioPlugin& first = *bandPlugins[0];
        inputBusCount = std::max(inputBusCount, first.inputBusCount);
        // The defaults are a stored copy of band 0. They are taken after PrepareSubPlugin and the
        // flag change above, so they describe the band as it is after set-up.
        defaultBandSettings.Clear();
        MXmlStore save(defaultBandSettings, true);
        first.Store(save);
    }
    analyzer.source = inputBusCount >= 2 ? 3 : 2;
    // Bits 0, 3, 6 and 7 keep their value, bits 2 and 5 are forced on, and bit 1 follows the
    // presence of a second input bus. For example, 0xFF with one bus becomes 0xED.
    std::uint8_t options = static_cast<std::uint8_t>(analyzer.options & (1u | 8u | 64u | 128u));
    if (inputBusCount >= 2)
        options |= 2u;
    options |= 4u | 32u;
    analyzer.options = options;
    analyzer.defaultAlpha = 0.3f;
    analyzer.alpha = 0.3f;
}

// Writes the edited value and the processing value together, so the editor side and the audio side
// agree at once. The value is clamped to the limit's own range first; j must be a valid index into
// bandLimits.
void MAudioPluginMB::SetEditedAndProcessingLimit(int j, double x)
{
    LimitParameter& limit = *bandLimits[static_cast<std::size_t>(j)];
    x = std::clamp(x, limit.value.GetMinimum(), limit.value.GetMaximum());
    limit.value.SetValue(x);
    *limit.GetProcessingValuePtr() = x;
}

// The order of the calls below is the order in which parameters are registered, and SendAutomation
// and IsParameterUsed receive indexes, so moving a block would shift the parameters after it. The
// flag tests match those used for declaring, which keeps undeclared parameters out.
void MAudioPluginMB::AddParameters()
{
    MAudioPluginBase::AddParameters();
    std::uint16_t const f = multibandFlags;
    MStringT<60> const none;
    if ((f & FlagDryWet) != 0)
        AddParameter(dryWet, none);
    if ((f & FlagSeparateDry) != 0)
        AddParameter(dryWet2, none);
    if ((f & FlagInputGain) != 0)
        AddParameter(inputGain, none);
    if ((f & FlagOutputGain) != 0)
        AddParameter(outputGain, none);
    if ((f & FlagTempGain) != 0)
        AddParameter(tempGain, none);
    MParameter* const crossover[] = {&crossoverType,
                                     &crossoverAnalogMode,
                                     &levelCrossoverSlope,
                                     &levelCrossoverValue,
                                     &crossoverTone,
                                     &crossoverSmoothing,
                                     &crossoverTransientRelease,
                                     &crossoverTransientResolution,
                                     &crossoverSpectralResolution};
    for (MParameter* parameter : crossover)
        AddParameter(*parameter, none);
    bool const fixed = (f & FlagFixedLayout) != 0;
    // Decides where the panoramas go: directly after the limits, or behind everything else. The
    // two tests of pansLast below exclude each other, so a panorama is added once.
    bool const pansLast = AutomationCompatibilityMode > 0 && !keepsPanOrder;
    if (!fixed)
    {
        for (auto& gain : bandGains)
            AddParameter(*gain, none);
        for (auto& limit : bandLimits)
            AddParameter(*limit, none);
        if (!pansLast)
            for (auto& pan : bandPans)
                AddParameter(*pan, none);
        for (std::size_t i = 0; i < bandMutes.size(); ++i)
        {
            AddParameter(*bandMutes[i], none);
            AddParameter(*bandBypasses[i], none);
        }
    }
    if (masterPlugin != nullptr)
        AddSubPluginParameters(*masterPlugin, masterPrefix, 0);
    // The prefix "Band 1", "Band 2" and so on is the text that BandNumber and SendAutomation look
    // for; a change here has to be made there too.
    if (!fixed)
        for (int i = 0; i < GetBandPluginCount(); ++i)
            AddSubPluginParameters(*bandPlugins[static_cast<std::size_t>(i)], NumberedBandName("Band ", i + 1), 0);
    AddParameters_SubSystems();
    if (!fixed && pansLast)
        for (auto& pan : bandPans)
            AddParameter(*pan, none);
}

// An ID without the band prefix counts as used. With two active bands, an ID starting with "Band
// 3" is reported as unused, while "Band 2" is still in use.
bool MAudioPluginMB::IsParameterUsed(int index)
{
    long long number = 0;
    if (!BandNumber(Ascii(GetParameterID(index)), number))
        return true;
    return number <= activeBandCount;
}

// The parameter itself is handled by the base class first, at any depth. Only the outermost call
// on a thread then goes on to copy the value to the other active bands.
void MAudioPluginMB::SendAutomation(int index, double value)
{
    MAudioPlugin::SendAutomation(index, value);
    if (automationDepth != 0)
        return;
    ++automationDepth;
    try
    {
        bool const alt = (MModifierState::Get() & MModifierState::Alt) != 0;
        // Linking is on permanently through linkBands, or for the moment while Alt is held; the
        // key counts only with the editor shown.
        if (linkBands || (alt && IsEditorShown()))
        {
            std::string const id = Ascii(GetParameterID(index));
            // The length test protects id[5], the character with the band number. '1' stands for
            // index 0, and a number beyond the active bands is not linked.
            if (id.size() > 5 && id.compare(0, 5, "Band ") == 0 && id[5] >= '1' && id[5] - '1' < activeBandCount)
            {
                int const g = id[5] - '1';
                for (int i = 0; i < activeBandCount; ++i)
                {
                    if (i == g)
                        continue;
                    std::string other = id;
                    // With three active bands, an edit of "Band 2" followed by some suffix is
                    // looked up again as "Band 1" and "Band 3" with the same suffix.
                    other[5] = static_cast<char>('1' + i);
                    MStringT<60> otherID;
                    otherID << other.c_str();
                    // The other band may hold a different plugin without such a parameter, so a
                    // failed lookup skips that band and the loop carries on with the rest.
                    int const k = GetParameterByIDIfExists(otherID);
                    if (k < 0 || k >= GetAutomationCount())
                        continue;
                    MParameter* const parameter = GetAutomaton(k).parameter;
                    if (parameter == nullptr)
                        continue;
                    parameter->SetParameterEdited(value);
                    parameter->NotifyChanged(1, 0, 1);
                }
            }
        }
    }
    catch (...)
    {
        // Without this decrement an exception would leave the depth above zero, and linking would
        // stay off on this thread from then on.
        --automationDepth;
        throw;
    }
    --automationDepth;
}

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "equalizer/MValueQ.h"
#include "memory/MVirtualMemory.h"
#include "modulation/MParameterExt.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterFrequency.h"
#include "parameters/MParameterGain.h"
#include "text/MString.h"
#include "values/MValueDouble2.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueMinOff.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

class MAudioPluginBase;
class MEqualizerCore;

// The band parameters of an equalizer: one group of parameters per band, so
// that bands can be driven like any other parameter (host automation,
// multiparameters, modulators, MIDI learn, generic controls). The
// parameters own no values: each is bound to a field of its band point,
// which keeps and stores the value ("Graph"), and only converts between the
// parameter ratio and the field and tells the equalizer what changed. They
// carry the identifier "~", so the plug-in's parameter store never writes
// them.
//
// Every equalizer owns one (MEqualizerCore::GetParameterExtension); its
// Create makes the parameters, its band layouts bind them. The static
// instance (the side-chain equalizer) offers the first seven parameters of
// a band (Enable, Frequency, Gain, Q, Type, Harmonics, Harmonics
// semitones), the dynamic instance all seventeen; the owner sets the
// version attribute and the host-visible flag and appends the extension to
// its plug-in's extension list, whose registration names the groups "EQ 1",
// "EQ 2", ... behind the section prefix.
//
// Threads: Create, the bindings, registration and the attribute setters on
// the main thread. The setters of the parameters (MCPTBase) run on any
// thread, the audio thread included (automation, modulation): they write
// the band field atomically, raise the equalizer's changed flag, ask for
// what the instance needs (a band gain target or a rebuild on the shared
// pool; never a rebuild in the call) and queue its change event once. They
// take none of the equalizer's or the plug-in's locks, whatever the caller
// holds; on a real-time thread they lock, wait and allocate nothing.
class MParameterExtEQ : public MParameterExt
{
public:
    // The parameters of a band of the static and of the dynamic instance.
    static constexpr int StaticParameterCount = 7;
    static constexpr int DynamicParameterCount = 17;
    // The lowest version attribute of the detector settings ("RMS Length",
    // "Peak hold", "Level gain", "Link channels", "Detector delay") and of
    // "Transient".
    static constexpr std::int32_t DetectorVersion = 120000;
    static constexpr std::int32_t TransientVersion = 150000;

    // A band parameter over the parameter kind P. The values are those of P,
    // bound to the band point's fields; the three setters write them and
    // then report to the equalizer.
    template <class P>
    class MCPTBase : public P
    {
    public:
        using P::P;

        // The processing value (a numeric kind: through its processing
        // binding), then the base's processing step, then the report.
        bool SetParameterProcessing(double ratio) override;
        // The edited value; true when it changed. Reports in every case.
        bool SetParameterEdited(double ratio) override;
        // The processing value from the edited one (numeric kinds), then
        // every band point's processing copies from its edited values.
        void InitializeByEdited() override;

        // Bits of binding.
        enum : std::uint8_t
        {
            // The edited field has a processing copy of its own: an edit
            // alone changes nothing the filters are built from.
            OwnProcessingCopy = 1u << 0,
            // The processing value is the band gain.
            BandGain = 1u << 1,
        };

        MEqualizerCore* equalizer = nullptr;
        int band = -1;
        std::uint8_t binding = 0;

    private:
        void Report(bool processing);
    };

    using Switch = MCPTBase<MParameterBool>;
    using Frequency = MCPTBase<MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>>;
    using Gain = MCPTBase<MParameterGainT<MValueGainCO>>;
    using Width = MCPTBase<MParameterDoubleT<MValueQ, double>>;
    // Over the names of the instance's band types (MEqualizerBandTypes).
    using Type = MCPTBase<MParameterStringList>;
    using Depth = MCPTBase<MParameterDoubleT<MValuePercentsCO, double>>;
    using Number = MCPTBase<MParameterDoubleT<MValueDouble2, double>>;
    using Time = MCPTBase<MParameterDoubleT<MValueMinAutoT<MValueScalePowerT<MValueTimeMS, 4>>, double>>;
    using Level = MCPTBase<MParameterVolumeSqrT<MValueVolumeSqr>>;
    using Percent = MCPTBase<MParameterDoubleT<MValuePercents, double>>;
    using Delay = MCPTBase<MParameterDoubleT<MValueTimeMS, double>>;

    // The ten parameters a dynamic equalizer's band has beyond the seven of
    // every band, in the order of registration. Their construction writes
    // the kilobytes through: the pages come at once.
    struct MBandDynamics : MPrefaultedAllocation
    {
        Gain dynamics;        // "Dynamics k": "Dynamics.Depth" / processing depth
        Time attack;          // "Attack k"
        Time release;         // "Release k"
        Time rmsLength;       // "RMS Length k"
        Time peakHold;        // "Peak hold k"
        Level threshold;      // "Threshold k"
        Gain levelGain;       // "Level gain k"
        Percent linkChannels; // "Link channels k"
        Delay detectorDelay;  // "Detector delay k"
        Percent transient;    // "Transient k"
    };

    // The parameters of one band, in the order of registration: seven, and
    // the ten of the dynamics after them in a dynamic instance (a static
    // one, which never binds or registers them, does without them). Their
    // construction writes the kilobytes through: the pages come at once.
    class MBandParameters : public MPrefaultedAllocation
    {
    public:
        explicit MBandParameters(bool withDynamics = true);
        MBandParameters(const MBandParameters&) = delete;
        MBandParameters& operator=(const MBandParameters&) = delete;
        ~MBandParameters();

        // The parameter at position index of the table (0 .. 16 with the
        // dynamics, 0 .. 6 without), clamped to it.
        MParameterWithGUI& operator[](int index);

        Switch enable;       // "Enable k": "Enabled"
        Frequency frequency; // "Frequency k": X / processing X
        Gain gain;           // "Gain k": Y / processing Y
        Width q;             // "Q k": the width ratio / processing width
        Type type;           // "Type k": "type"
        Depth harmonics;     // "Harmonics k": "Harmonics.Depth"
        Number semitones;    // "Harmonics semitones k": "Harmonics.Semitones"
        // The dynamic instance's ten; null in a static instance.
        std::unique_ptr<MBandDynamics> dynamic;
    };

    MParameterExtEQ();
    // The extension of that equalizer (its own, made with it): registering
    // marks it even before Create.
    explicit MParameterExtEQ(MEqualizerCore& owner) : equalizer(&owner) {}
    ~MParameterExtEQ() override;

    // Makes one parameter group per band of the equalizer (its band count)
    // and declares every parameter with no plug-in (see the class comment);
    // a non-empty prefix becomes the section prefix. The equalizer calls it
    // once from its Create, before it makes its band points. Main thread.
    void Create(MEqualizerCore& equalizer, MStringT<60> const& prefix);
    // Marks the equalizer's parameters added, then registers each band's
    // parameters, in table order, under the section prefix joined to "EQ "
    // and the band number (MParameter::AppendSectionName). Main thread.
    void AddParametersToPlugin(MAudioPluginBase& plugin) override;
    // Points every parameter at the fields of its band point (edited and
    // processing bindings; the Q's band; the type limited to its names). The
    // equalizer calls it after every layout of its bands. Main thread,
    // before blocks run or with the bindings unchanged.
    void UpdateParameterAssociations();

    // The version attribute of the band parameters (the detector settings
    // and "Transient" at least their floors) and whether the host sees them;
    // both apply to parameters already made. Main thread.
    void SetVersion(std::int32_t value);
    void SetHostVisible(char visible);
    std::int32_t GetVersion() const { return version; }
    char IsHostVisible() const { return hostVisible; }
    // The prefix of the section names; replaces the one Create was given.
    void SetSectionPrefix(MStringT<60> const& prefix) { sectionPrefix = prefix; }
    MStringT<60> const& GetSectionPrefix() const { return sectionPrefix; }

    MEqualizerCore* GetEqualizer() const { return equalizer; }
    int GetBandCount() const { return static_cast<int>(bands.size()); }
    MBandParameters& GetBand(int index) { return *bands[static_cast<size_t>(index)]; }
    // The parameters each band registers: 7 (static), 17 (dynamic), 0
    // before Create.
    int GetParametersPerBand() const { return perBand; }
    // The version attribute of the parameter at position index of a group.
    std::int32_t VersionOf(int index) const;

private:
    void ApplyAttributes(MBandParameters& parameters);

    std::int32_t version = 0;
    char hostVisible = 0;
    MEqualizerCore* equalizer = nullptr;
    MStringT<60> sectionPrefix;
    std::vector<std::unique_ptr<MBandParameters>> bands;
    int perBand = 0;
};

extern template class MParameterExtEQ::MCPTBase<MParameterBool>;
extern template class MParameterExtEQ::MCPTBase<
    MParameterFrequency_GetSetLogT<MParameterDoubleT<MValueFrequencyLog, double>>>;
extern template class MParameterExtEQ::MCPTBase<MParameterGainT<MValueGainCO>>;
extern template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValueQ, double>>;
extern template class MParameterExtEQ::MCPTBase<MParameterStringList>;
extern template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValuePercentsCO, double>>;
extern template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValueDouble2, double>>;
extern template class MParameterExtEQ::MCPTBase<
    MParameterDoubleT<MValueMinAutoT<MValueScalePowerT<MValueTimeMS, 4>>, double>>;
extern template class MParameterExtEQ::MCPTBase<MParameterVolumeSqrT<MValueVolumeSqr>>;
extern template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValuePercents, double>>;
extern template class MParameterExtEQ::MCPTBase<MParameterDoubleT<MValueTimeMS, double>>;
extern template class MParameterDoubleT<MValueQ, double>;

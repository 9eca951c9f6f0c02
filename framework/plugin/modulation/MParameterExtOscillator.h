#pragma once

#include "containers/MArray.h"
#include "modulation/MParameterExt.h"
#include "modulation/MParameterExtEnvelope.h"
#include "modulators/MOscillator.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "text/MString.h"
#include "values/MValuePercents.h"
#include "values/MValueSignalGeneratorShape.h"

#include <cstdint>

class MAudioPlugin;
class MAudioPluginBase;

// The plug-in parameters over a signal-generator model (MOscillator). Every
// parameter is a wrapper whose values are the model's own settings, so host
// automation, multiparameters, MIDI learn and the oscillator's editors all
// act on the same numbers. Four basic parameters always exist; the advanced
// set (steps, shape transformations, the three envelopes' points, shape
// harmonics, post-processing and the harmonic generator) exists only while
// the oscillator is assignable or the plug-in runs in automation
// compatibility mode. No wrapper is stored by the plug-in (the oscillator
// stores its settings) or entered in its parameter list: they reach the
// host automation list only through AddParametersToPlugin.
//
// Threads: declared, built, removed and registered on the main thread under
// the plug-in's parameter-set, processing and automation locks. Edited
// changes come from the main thread; processing changes from the audio
// thread, where they write the oscillator's processing copies and flags
// without a lock, allocate nothing and queue the re-initialise event
// through the audio-safe deferred path.
class MParameterExtOscillator : public MParameterExt
{
public:
    // Bits of Options.
    enum : std::uint8_t
    {
        // The ten generator settings (and, with HarmonicParameters, the 64
        // harmonics) exist.
        GeneratorParameters = 1u << 0,
        // The envelopes' point parameters are registered for automation.
        EnvelopeAutomation = 1u << 1,
        // The envelope sub-extensions take AdvancedHostVisible.
        EnvelopeHostVisible = 1u << 2,
        // The shape-harmonic, "Scale" and "Offset" wrappers take
        // AdvancedHostVisible.
        ShapeHostVisible = 1u << 3,
        AllOptions = GeneratorParameters | EnvelopeAutomation | EnvelopeHostVisible | ShapeHostVisible
    };

    static constexpr int StepCount = MOscillator::MaxStepCount;
    static constexpr int ShapeHarmonicCount = MOscillator::HarmonicCopyCount;
    static constexpr int HarmonicWrapperCount = 64;

    // A wrapper over the parameter kind P. A is 1 for the step types (a
    // list with one value for editing and processing); N is 1 for the
    // generator settings, whose changes regenerate the harmonics.
    template <class P, int A, int N>
    class MCPTBase : public P
    {
    public:
        bool SetParameterProcessing(double ratio) override;
        bool SetParameterEdited(double ratio) override;
        void InitializeByEdited() override;

        MOscillator* oscillator = nullptr;

    protected:
        template <class, int, int>
        friend class MCPTBase;
        friend class MParameterExtOscillator;

        // The declaration steps after SetD/SetE/SetB: the version (at least
        // the extension's), the host-visible flag, the oscillator's change
        // event to listen on (may be null) and the group event that every
        // edited change of the wrapper is forwarded to.
        void Attach(MParameterExtOscillator& extension, MEvent<MOnNotifyParams>* fieldEvent,
                    MEvent<MOnNotifyParams>& groupEvent, char hostVisible, int version);
    };

    // A number wrapper (shape position, percentages in double or float).
    template <class P, int N>
    class MCPT : public MCPTBase<P, 0, N>
    {
    public:
        using Number = typename P::Number;

        ~MCPT() override;
        // Declares the wrapper with the value kind's range and default and
        // binds it to an edited and a processing value of the oscillator.
        void SetDX(MParameterExtOscillator& extension, MStringT<60> const& name, Number& edited, Number& processing,
                   MEvent<MOnNotifyParams>* fieldEvent, MEvent<MOnNotifyParams>& groupEvent, char hostVisible,
                   int version);
        // The same with the range a..b (either order); the bound edited
        // value becomes the default.
        void SetDX(MParameterExtOscillator& extension, MStringT<60> const& name, double a, double b, Number& edited,
                   Number& processing, MEvent<MOnNotifyParams>* fieldEvent, MEvent<MOnNotifyParams>& groupEvent,
                   char hostVisible, int version);
        // A wrapper bound to any two variables of the oscillator, with a
        // range, an identifier and a version: the bound edited value
        // becomes the default.
        void SetDX(MOscillator& model, Number* edited, Number* processing, double minimum, double maximum,
                   MStringT<4> const& name, MStringT<4> const& id, int version);

        // The declaration pieces: the edited and processing bindings; the
        // range a..b (either order) with the default and the own value
        // taken from value.
        void Bind(Number& edited, Number& processing);
        void TakeRange(double a, double b, Number value);
    };

    // The switch wrapper; one value for editing and processing.
    template <int N>
    class MCPBoolT : public MCPTBase<MParameterBool, 0, N>
    {
    public:
        ~MCPBoolT() override;
        void SetBX(MParameterExtOscillator& extension, MStringT<60> const& name, char& value, char defaultValue,
                   MEvent<MOnNotifyParams>* fieldEvent, MEvent<MOnNotifyParams>& groupEvent, char hostVisible,
                   int version);
        // A switch bound to any byte of the oscillator; its value is the
        // default.
        void SetBX(MOscillator& model, char* state, MStringT<4> const& name, MStringT<4> const& id, int version);
    };

    // The points of one of the oscillator's envelopes; a processing change
    // also marks the oscillator changed.
    class MParameterOscillatorEnvelope : public MParameterExtEnvelope
    {
    public:
        MParameterOscillatorEnvelope(MEnvelope& envelope, MOscillator& oscillator);
        ~MParameterOscillatorEnvelope() override;
        void SetParameterProcessing(int index, double ratio) override;

        MOscillator* oscillator;
    };

    using ShapeWrapper = MCPT<MParameterDoubleT<MValueSignalGeneratorShape, double>, 0>;
    using PercentWrapper = MCPT<MParameterDoubleT<MValuePercents, double>, 0>;
    using GeneratorWrapper = MCPT<MParameterDoubleT<MValuePercents, double>, 1>;
    using HarmonicWrapper = MCPT<MParameterDoubleT<MValuePercentsF, float>, 0>;
    using StepTypeWrapper = MCPTBase<MParameterStringList, 1, 0>;
    using SwitchWrapper = MCPBoolT<0>;

    // The advanced wrappers. Construction only builds them (percentages
    // 0..1, default 0; empty lists; the switch); UpdateParameterSet names
    // and binds the families that are switched on.
    class MAdvanced
    {
    public:
        explicit MAdvanced(MOscillator& oscillator);
        MAdvanced(MAdvanced const&) = delete;
        MAdvanced& operator=(MAdvanced const&) = delete;
        ~MAdvanced();

        MArray<PercentWrapper, StepCount> stepValues;
        MArray<StepTypeWrapper, StepCount> stepTypes;
        PercentWrapper phase;
        PercentWrapper skew;
        PercentWrapper fullSkew;
        PercentWrapper halve;
        SwitchWrapper invert;
        PercentWrapper customSample;
        MParameterOscillatorEnvelope customShapeEnvelope;
        MParameterOscillatorEnvelope transformEnvelope;
        MParameterOscillatorEnvelope amplitudeTransformEnvelope;
        MArray<PercentWrapper, ShapeHarmonicCount> shapeHarmonicLevels;
        MArray<PercentWrapper, ShapeHarmonicCount> shapeHarmonicPhases;
        PercentWrapper scale;
        PercentWrapper offset;
        GeneratorWrapper harmonicity;
        GeneratorWrapper slope;
        GeneratorWrapper fullness;
        GeneratorWrapper fundamentalMinimum;
        GeneratorWrapper sampleRatio;
        GeneratorWrapper sharpen;
        GeneratorWrapper noise;
        GeneratorWrapper clean;
        GeneratorWrapper compress;
        GeneratorWrapper harmonize;
        MArray<HarmonicWrapper, HarmonicWrapperCount> harmonicLevels;
        MArray<HarmonicWrapper, HarmonicWrapperCount> harmonicPhases;
    };

    MParameterExtOscillator();
    ~MParameterExtOscillator() override;

    // Binds the extension to the oscillator, appends it to the plug-in's
    // extension list when asked, copies the five family switches from the
    // plug-in's shared settings, declares the four basic wrappers and
    // builds the advanced set when it is wanted. The owner sets version and
    // options first.
    void Create(MAudioPluginBase& plugin, MOscillator& oscillator, MStringT<60> sectionName, char registerWithPlugin);
    // Builds the advanced set when it is wanted and missing, removes it
    // when it is not wanted: true when a set exists after the call or was
    // removed by it.
    bool UpdateParameterSet();
    // Switches the oscillator's assignable setting off when none of the
    // advanced wrappers is attached to anything of the plug-in (a
    // multiparameter, a modulator's targets, the parameter lock, a MIDI
    // link); the next UpdateParameterSet then removes the set.
    void DetectAssignable(MAudioPlugin& plugin);
    // Registers the wrappers for host automation in their sections.
    void AddParametersToPlugin(MAudioPluginBase& plugin) override;

    // The item handlers of the oscillator's array events.
    void OnStepSequencerChange(MOnItemParams<int>& params);
    void OnStepSequencerTypeChange(MOnItemParams<int>& params);
    void OnShapeHarmonicsChange(MOnItemParams<int>& params);
    void OnShapeHarmonicPhasesChange(MOnItemParams<int>& params);
    void OnHarmonicsChange(MOnItemParams<int>& params);
    void OnHarmonicPhasesChange(MOnItemParams<int>& params);

    bool HasOption(std::uint8_t option) const { return (options & option) != 0; }
    void SetOption(std::uint8_t option, bool on)
    {
        options = static_cast<std::uint8_t>(on ? (options | option) : (options & ~option));
    }

    // The members, in declaration order.
    std::int32_t version = 0;
    MAudioPluginBase* plugin = nullptr;
    MOscillator* oscillator = nullptr;
    char stepSequencerParameters = 0;
    char customShapeParameters = 1;
    char transformationParameters = 0;
    char shapeHarmonicParameters = 0;
    char harmonicParameters = 0;
    char hostVisible = 0;
    char advancedHostVisible = 0;
    MStringT<60> sectionName;
    std::uint8_t options = AllOptions;
    ShapeWrapper shape;
    PercentWrapper customMorph;
    PercentWrapper stepSequencer;
    PercentWrapper smoothness;
    MAdvanced* advanced = nullptr; // owned

private:
    // Bits of handlersConnected: the item-handler pairs registered so far.
    enum : std::uint8_t
    {
        StepHandlers = 1u << 0,
        ShapeHarmonicHandlers = 1u << 1,
        HarmonicHandlers = 1u << 2
    };

    void BuildAdvanced();
    void SetUpEnvelope(MParameterOscillatorEnvelope& envelope);
    void ConnectItemHandlers();
    // What a direct edit of an array element means for its wrapper.
    static void NotifyWrapper(MParameter& wrapper);
    // A harmonic without a wrapper: its processing value follows the edited
    // one at once.
    void CopyHarmonic(int index, bool phase);

    std::uint8_t handlersConnected = 0;
};

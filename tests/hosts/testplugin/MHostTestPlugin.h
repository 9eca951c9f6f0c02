#pragma once

#include <vector>

#include "core/MAudioPlugin.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGroup.h"
#include "values/MValuePercents.h"

// An integer parameter of seven steps, -3 to +3, default 0.
class MHostTestStepsParameter : public MParameterWithGUI
{
public:
    static constexpr int Steps = 7;

    MHostTestStepsParameter() { SetFlag(FlagStepped, true); }

    int GetParameterType() override { return TypeInteger; }
    int GetParameterValueCount() override { return Steps; }
    double GetParameterEdited() override { return ratio; }
    double GetParameterDefaultValue() override { return 0.5; }
    bool SetParameterEdited(double value) override;
    MStringT<60> GetParameterValueTextFrom01(double value) override;
    double ParseParameterValueText(MStringT<60> const& text) override;

private:
    double ratio = 0.5;
};

// The plug-in of the test module and of the in-process adapter tests: one
// parameter of every kind a host sees (plain, stepped, enumeration, boolean,
// a group, a 60-character name), a settable latency and tail, switchable
// MIDI input and output, an optional side chain and a settable channel
// range. Its audio passes input to output (or, as a DC probe, carries a
// parameter's value). What a test sets in Settings applies to the plug-ins
// created afterwards (the test module keeps the defaults). Main thread,
// like every plug-in.
class MHostTestPlugin : public MAudioPlugin
{
public:
    struct Shape
    {
        enum Enum
        {
            Count = 4
        };
        static char const* const Names[Count];
    };

    struct Settings
    {
        int latency = 64;
        int tail = 4410;
        bool midiIn = true;
        bool midiOut = true;
        bool sideChain = true;
        // No audio input bus at all (an instrument-like plug-in).
        bool noInputs = false;
        int minimumChannels = 1;
        int maximumChannels = 8;
        // The constructor throws MException("Test plug-in refused.") when set.
        bool refuseCreation = false;
        int outputBuses = 1;
        // The output carries the side-chain bus instead of the main input.
        bool echoSideChain = false;
        // Every output sample carries the "Mix" parameter's processing
        // value (0 to 1) in place of the input: a host's parameter points
        // show in the audio at their samples.
        bool dcProbe = false;
        // An editor of EditorSize pixels painted EditorColour, with one
        // control at (10, 10), 50 x 50, bound to "Mix"; without it the
        // plug-in makes no editor window.
        bool editor = false;
        // A load ends as the product's does: the host hears every value
        // the state moved away from what it was last told, here the
        // defaults of a fresh instance (the default leaves the load's
        // update out).
        bool updateAfterLoad = false;
    };
    static constexpr int EditorWidth = 200;
    static constexpr int EditorHeight = 120;
    // The editor's background as 0xRRGGBB.
    static constexpr unsigned EditorColour = 0x1ea05au;
    static Settings Next;
    // Constructed and destroyed instances of the process.
    static int Constructed;
    static int Destroyed;

    explicit MHostTestPlugin(MPluginCreateParams& params);
    ~MHostTestPlugin() override;

    void LoadUpdate() override;
    void LoadUpdateGUI() override {}
    // The plug-in GUI's hooks, as the product sets them before its GUI
    // starts; an editor only with the editor setting.
    bool InitializeMWindows() override;
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const& caption) override;
    bool HasEditorSupport() const override { return true; }
    int GetLatency() override { return latencyNow >= 0 ? latencyNow : settings.latency; }
    int GetTailSamples() override { return settings.tail; }
    void Setup() override
    {
        ++setups;
        MAudioPlugin::Setup();
    }
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    void ProcessProgramChange(int offset, double position, char channel, char program) override
    {
        programs.push_back(program);
        MAudioPlugin::ProcessProgramChange(offset, position, channel, program);
    }
    // Program changes the host sent, in order.
    std::vector<int> programs;

    Settings const settings;
    // Set-ups run on this plug-in.
    int setups = 0;
    // The latency from the next set-up on, when 0 or more (a test's
    // stand-in for a parameter that changes it).
    int latencyNow = -1;
    MParameterDoubleT<MValuePercents> mix;
    MHostTestStepsParameter steps;
    MParameterEnumT<Shape> shape;
    MParameterBool enabled;
    MParameterGroup group;
    MParameterDoubleT<MValuePercents> longName;
};

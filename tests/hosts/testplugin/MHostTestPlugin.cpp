/*
 * Implements a plug-in whose behaviour a test chooses beforehand: the constructor copies the
 * static Next into settings, and buses, MIDI, latency and editor follow from that copy. Rendering
 * either copies input to output or, as a DC probe, writes the value of "Mix". The stepped
 * parameter keeps a ratio from 0 to 1 that is snapped to one of its steps. Constructed and
 * Destroyed count instances across the process.
 */
#include "MHostTestPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/MControl.h"
#include "drawer/MDrawer.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/MPluginWindow.h"
#include "runtime/MException.h"

char const* const MHostTestPlugin::Shape::Names[Count] = {"Sine", "Triangle", "Saw", "Square"};

MHostTestPlugin::Settings MHostTestPlugin::Next;
int MHostTestPlugin::Constructed = 0;
int MHostTestPlugin::Destroyed = 0;

MHostTestPlugin::MHostTestPlugin(MPluginCreateParams& params) : MAudioPlugin(params), settings(Next)
{
    // Throwing here leaves both counters alone: the increment at the end is not reached, and the
    // destructor does not run for an object whose constructor threw.
    if (settings.refuseCreation)
        throw MException(MStringT<60>("Test plug-in refused."));
    InitializePluginID(params.name, params.category);
    // noInputs wins over sideChain, so a test that sets only noInputs gets no input bus although
    // sideChain defaults to true.
    inputBusCount = settings.noInputs ? 0 : settings.sideChain ? 2 : 1;
    outputBusCount = settings.outputBuses;
    receivesMIDI = settings.midiIn;
    sendsMIDI = settings.midiOut;
    // With both, incoming MIDI goes straight out again: the round trip the
    // test host checks.
    midiThru = settings.midiIn && settings.midiOut ? 1 : 0;
    // A DC probe makes its output from nothing: it never sleeps on silent
    // input.
    if (settings.dcProbe)
        sleepOnSilenceAvailable = false;
    minimumChannelCount = settings.minimumChannels;
    defaultChannelCount = settings.maximumChannels;

    mix.value.SetDefaultValue(0.5);
    mix.value.SetValue(0.5);
    mix.SetD(this, "Mix", "Mix", "");
    steps.Initialize(this, "Steps", "Steps", "");
    shape.SetE(this, "Shape", "Shape", "", 1);
    enabled.SetB(this, "Enabled", "Enabled", "", 1, MParameterButtonType::Switch, 0);
    group.Initialize(this, "Group", "Group", "");
    // 60 characters: the longest name a host title field must carry whole.
    longName.SetD(this, "A parameter whose name is sixty characters long, all of them", "Long", "");
    ++Constructed;
}

MHostTestPlugin::~MHostTestPlugin()
{
    ++Destroyed;
}

void MHostTestPlugin::LoadUpdate()
{
    if (!settings.updateAfterLoad)
        return;
    // The defaults are recorded as last sent before the base update runs, so that values the load
    // moved differ from them. Entries without a parameter are skipped.
    for (int i = 0; i < automation.GetCount(); ++i)
        if (automation[i].parameter != nullptr)
            automation[i].lastSentValue = automation[i].parameter->GetParameterDefaultValue();
    MAudioPlugin::LoadUpdate();
}

bool MHostTestPlugin::InitializeMWindows()
{
    MPluginGuiInstaller::Install();
    return settings.editor || MAudioPlugin::InitializeMWindows();
}

namespace
{
// The test plug-in's editor: one colour over its whole size.
class MHostTestEditorWindow : public MAudioPlugin::MPluginWindow
{
public:
    MHostTestEditorWindow(MControl& parent, MAudioPlugin& plugin)
        : MPluginWindow(parent, MStringT<60>("Editor"), plugin)
    {
        Set(ControlFlag::AutoSize, false);
        Size = {MHostTestPlugin::EditorWidth, MHostTestPlugin::EditorHeight};
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        MVector2DT<int> const size = GetEffectiveSize();
        // The colour is split by shifts: 0x1ea05a gives red 30, green 160 and blue 90.
        unsigned const c = MHostTestPlugin::EditorColour;
        drawer.FillRectangle(MRectT<int>(0, 0, size.x - 1, size.y - 1),
                             MColor(int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff), 255), MColorOp::Copy);
        return true;
    }
    void Paint(MDrawer&) override {}
};
} // namespace

MControl* MHostTestPlugin::CreatePluginWindowObject(MControl& parent, MStringT<60> const& caption)
{
    if (!settings.editor)
        return MAudioPlugin::CreatePluginWindowObject(parent, caption);
    auto* const window = new MHostTestEditorWindow(parent, *this);
    auto* const control = new MControl(*window, MStringT<60>("Mix"));
    control->Position = {10, 10};
    control->Size = {50, 50};
    mix.RegisterEditor(*control);
    return window;
}

bool MHostTestStepsParameter::SetParameterEdited(double value)
{
    // Rounds to the nearest of the Steps - 1 = 6 intervals: 0.4 gives floor(2.9) = 2 and is stored
    // as 2/6.
    double const stepped = value <= 0.0   ? 0.0
                           : value >= 1.0 ? 1.0
                                          : std::floor(value * (Steps - 1) + 0.5) / (Steps - 1);
    // Exact comparison works because equal steps come from the same expression and give identical
    // doubles. False tells the caller that nothing changed.
    if (stepped == ratio)
        return false;
    ratio = stepped;
    return true;
}

MStringT<60> MHostTestStepsParameter::GetParameterValueTextFrom01(double value)
{
    // Same rounding as in SetParameterEdited, so the text names the step that would be stored: 0.4
    // is step 2 and reads -1, while 1.0 is step 6 and reads +3.
    int const step = static_cast<int>(std::floor((value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value) * (Steps - 1) + 0.5));
    MStringT<60> text(step > 3 ? "+" : "");
    text << MStringT<60>(step - 3);
    return text;
}

double MHostTestStepsParameter::ParseParameterValueText(MStringT<60> const& text)
{
    // The inverse of the text: 2 becomes step 5 and ratio 5/6. Numbers beyond -3 to 3 end at 0 or
    // 1.
    int const step = text.GetInt() + 3;
    return step <= 0 ? 0.0 : step >= Steps - 1 ? 1.0 : static_cast<double>(step) / (Steps - 1);
}

void MHostTestPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    if (settings.dcProbe)
    {
        // Read once per call, so all channels carry one value for the whole call.
        float const value = static_cast<float>(mix.GetParameterProcessing());
        for (int c = 0; c < processingChannels; ++c)
            if (out[c] != nullptr)
                std::fill(out[c], out[c] + count, value);
        return;
    }
    // The side chain's channel pointers start channelSlots after the main bus's, so moving the
    // base pointer makes the copy below read them.
    if (settings.echoSideChain && in != nullptr && inputBusCount > 1)
        in += channelSlots;
    // A channel processed in place already holds its result, and memcpy must not be given
    // overlapping ranges. A channel without input leaves its output untouched.
    for (int c = 0; c < processingChannels; ++c)
        if (in != nullptr && in[c] != nullptr && out[c] != nullptr && in[c] != out[c])
            std::memcpy(out[c], in[c], sizeof(float) * static_cast<std::size_t>(count));
}

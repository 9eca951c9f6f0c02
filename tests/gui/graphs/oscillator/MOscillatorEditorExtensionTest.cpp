// The signal generator editor over a generator with a parameter extension:
// one knob change reaches the extension's parameter once, renders nothing
// in the editor and comes back as no second change (no forwarding loop
// between the editor, the generator's events and the extension).
#include "graphs/oscillator/MOscillatorEditor.h"

#include "MPluginCreateParams.h"
#include "controls/MKnob.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "modulation/MParameterExtOscillator.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace MOscillatorEditorExtensionTest
{
MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Generator", "Tests");
    return params;
}

class Plugin : public MAudioPlugin
{
public:
    Plugin() : MAudioPlugin(Params()) {}
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
};

struct Counter : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

void Settle(MControlTestRig& rig)
{
    for (int i = 0; i < 4; ++i)
    {
        MDeferredNotification::ServicePending();
        rig.Pump();
    }
}

TEST(MOscillatorEditorExtension, OneKnobChangeReachesTheExtensionOnceWithoutALoop)
{
    MControlTestRig rig({600, 400});
    auto* const editor = new MOscillatorEditor(*rig.Window, MStringT<60>("Generator"));
    rig.Initialize();
    MOscillator& oscillator = editor->GetOscillator();
    {
        Plugin plugin;
        auto extension = std::make_unique<MParameterExtOscillator>();
        extension->Create(plugin, oscillator, MStringT<60>("Shape"), 0);
        extension->AddParametersToPlugin(plugin);
        ASSERT_EQ(oscillator.extension, extension.get());
        editor->RegisterParameterEditors();
        Settle(rig);

        Counter changes, shapeEvents, reinitialized, parameterChanges;
        editor->OnChange.Add(&changes, &Counter::On);
        oscillator.parameterEvents.shapePosition.Add(&shapeEvents, &Counter::On);
        oscillator.onReinitialize.Add(&reinitialized, &Counter::On);
        extension->shape.OnChange.Add(&parameterChanges, &Counter::On);
        editor->shapeValue.SetValue(9.0);
        editor->shapeKnob->ExecuteOnChangeImmediately();
        Settle(rig);

        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(shapeEvents.count, 1);
        EXPECT_LE(parameterChanges.count, 1);
        EXPECT_EQ(oscillator.editedNormal.shapePosition, 9.0);
        EXPECT_EQ(extension->shape.GetEditedValue(), 9.0);
        // The extension takes the value over into processing and announces
        // the change once.
        EXPECT_EQ(oscillator.processingNormal.shapePosition, 9.0);
        EXPECT_EQ(reinitialized.count, 1);

        // Rule A goes through the extension's changed announcement.
        MOnNotifyParams bar(nullptr, nullptr);
        editor->OnHarmonicsChange(bar);
        Settle(rig);
        EXPECT_EQ(reinitialized.count, 2);
        EXPECT_EQ(changes.count, 2);

        oscillator.extension = nullptr;
        extension.reset();
        plugin.ClearParameters();
    }
}
} // namespace MOscillatorEditorExtensionTest

/*
 * Installs the multiparameter editor entry, fetches it back through the global Installed slot and
 * uses it to switch a real control through all four enabled and visible combinations, reading the
 * control's flags after each one.
 */
#include "plugin/MMultiParameterEditorControlsInstall.h"

#include "core/MControl.h"
#include "modulation/MMultiParameterEditorControls.h"
#include "support/gui/MTestGui.h"

#include <gtest/gtest.h>

// The installed entry drives a real control: enabled and visible state,
// each on its own.
TEST(MultiParameterEditorControlsInstall, TheControlEntryEnablesAndShowsARealControl)
{
    MTestGui gui;
    MControl root;
    MControl window(root, MStringT<60>("W"));
    auto* control = new MControl(window, MStringT<60>("Knob"));
    // The slot is shared by the whole process, so the earlier entry is kept here and put back at
    // the end for later tests.
    MMultiParameterEditorControls* const before = MMultiParameterEditorControls::Installed.Get();
    InstallMultiParameterEditorControls();
    MMultiParameterEditorControls* const controls = MMultiParameterEditorControls::Installed.Get();
    ASSERT_NE(controls, nullptr);
    struct Case
    {
        bool enabled;
        bool visible;
    };
    // The first two rows set the flags to opposite values, which would reveal swapped arguments.
    for (Case const c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}})
    {
        controls->ApplyControlState(*control, c.enabled, c.visible);
        EXPECT_EQ(control->Has(MControl::ControlFlag::Enabled), c.enabled) << c.enabled << c.visible;
        EXPECT_EQ(control->Has(MControl::ControlFlag::Visible), c.visible) << c.enabled << c.visible;
    }
    MMultiParameterEditorControls::Installed.Install(before);
}

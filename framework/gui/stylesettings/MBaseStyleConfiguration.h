#pragma once

#include "core/MWindow.h"
#include "stylesettings/MBaseStylePresetManager.h"
#include "xml/MXmlItem.h"

class MBaseStyle;

// What any style's settings window needs: a window of the GUI module's root
// owned by the requesting control's window, the configuration the style had
// when the window was made (which "Cancel" puts back), the style's colour
// schemes, and applying the style's configuration to every open window at
// once. Every change is applied as it is made; there is no apply step.
// A derived window builds the controls and turns them into a record
// (UpdateStyle). Main thread.
class MBaseStyleConfiguration : public MWindow
{
public:
    // Under the GUI module's root control, a window "Style configuration"
    // owned by control's window (none when control is the root), with its
    // state saved automatically but neither its size nor its sub-controls',
    // not closed when another window of the program becomes active, drawn
    // with style; the style's configuration saved, the schemes served for
    // style, and a loaded scheme applied (OnStylePresetChange).
    MBaseStyleConfiguration(MControl& control, MBaseStyle& style);
    ~MBaseStyleConfiguration() override;

    // Builds a record from the controls and applies it: after a change of
    // the chosen style (styleChanged) or after a scheme was loaded
    // (presetChanged).
    virtual void UpdateStyle(char styleChanged, char presetChanged) = 0;
    // The main style's configuration taken again and every window drawn
    // anew (with prepare the GUI module's style made private first); then
    // the settings window is activated.
    void UpdateChange(char prepare);

    void OnStyleChange(MOnNotifyParams& params);
    void OnStyleSettingsChange(MOnNotifyParams& params);
    void OnStylePresetChange(MOnNotifyParams& params);
    // The saved configuration back into the main style, applied to every
    // window; the modal window ends with "cancel".
    void OnCancel(MOnNotifyParams& params);

    // The GUI module of the main style swaps its current style for a
    // private copy when others share it (MWindows::PrepareChangeStyle).
    void PrepareModuleStyle();

    // Set by every applied change.
    char Changed = 0;
    MBaseStylePresetManager PresetManager;
    MXmlItem SavedConfiguration;
};

#pragma once

#include "core/MAudioPlugin.h"
#include "custom/MCustomButton.h"
#include "text/MString.h"

// The product editor's preset name button: its skin with the current
// preset of one preset identifier centred on one line over it (with the
// main preset's folder before the name when the definition shows preset
// folders). A click opens the custom preset window for the identifier, or
// closes it when it is open; with an identifier, an Option click
// randomises that identifier's multiparameters instead (smart while
// Command is held too). Main thread.
class MAudioPlugin::MCustomPresetName : public MCustomButton
{
public:
    // The plug-in is borrowed; the editor hands it over at creation.
    MCustomPresetName(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin);
    ~MCustomPresetName() override;

    // The skin, then the preset text. An identifier the custom data does not
    // list throws MException after the skin is drawn.
    bool PaintBackground(MDrawer& drawer) override;
    // The button's definition, its font, and "presetid" (empty when
    // missing: the main preset).
    void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository) override;
    // The button's own click first, then the identifier's action.
    void Click(MVector2DT<int> position) override;

    MAudioPlugin& GetPlugin() const { return plugin; }
    MStringT<60> const& GetPresetID() const { return presetID; }

private:
    MAudioPlugin& plugin;
    MStringT<60> presetID;
};

#pragma once

#include "events/MEvent.h"
#include "text/MString.h"

#include <functional>

class MContent;
class MControl;
class MXmlItem;
class MXmlStore;

// The interface of anything that has presets (the preset owner): the preset
// manager has it write its settings into a preset element, load them back
// and describe a preset for lists and menus. The manager knows nothing of
// what a preset holds. An event target, so that handlers attached on its
// behalf go with it. Main thread.
class MPresetBase : public MEventTarget
{
public:
    MPresetBase() = default;
    ~MPresetBase() override;

    // Whether GetPresetContent needs the preset's full settings (a packed
    // preset is then unpacked first); false.
    virtual bool IsPresetContentNeedData();
    // Fills content with what lists and menus show for the preset; false,
    // content untouched, when there is nothing to show. Here: the preset's
    // "name" as plain text ("Unnamed preset" when empty); false without a
    // "name". control is not used here.
    virtual bool GetPresetContent(MXmlItem& preset, MContent& content, MControl& control);
    // Writes the owner's settings into the preset element; false when the
    // user cancelled (the caller then discards or restores the element).
    // Unless silent is set, "name" and "info" are asked first as
    // AskPresetName asks them; only an answer given before the window
    // returns (stand-alone, where it blocks) counts, so a caller that may
    // run inside a host names first with AskPresetName and saves silently
    // when it answers. Silent asks nothing; a caller that needs a name sets
    // it itself (SetPresetName). Here only the naming: owners that replace
    // this run it first and then write their settings.
    virtual bool SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name);
    // Asks a new preset's name and information with the naming window
    // (MPluginDialogs::AskTextAndInfo; none installed, nothing is asked), proposing
    // name or, when empty, "Preset " and number + 1 (number: the presets
    // the caller shows), and info. named gets both when the window closes
    // with ok and a name (an empty one asks again); never on cancel nor
    // once control is gone. Inside a host this returns before the answer.
    static void AskPresetName(int number, MControl& control, MStringT<60> const& name, MStringT<60> const& info,
                              std::function<void(MStringT<60> const& name, MStringT<60> const& info)> named);
    // Writes an answer of AskPresetName into the preset.
    static void SetPresetName(MXmlItem& preset, MStringT<60> const& name, MStringT<60> const& info);
    // Takes the owner's settings from the preset; true when it did. The
    // preset's top-most element carries the preset mark during the call; an
    // MException counts as false. False here: a plain owner takes nothing.
    virtual bool LoadPreset(MXmlItem& preset, MControl* control);
    // The randomizer's call after it loaded a blend; nothing here.
    virtual void RandomizeUsingPresets();
};

// A preset owner whose presets are its settings: saving (after the naming)
// and loading a preset run its two-way Store on the preset element.
class MPresetBaseWithStore : public MPresetBase
{
public:
    // The base SavePreset first; the settings are stored only when it
    // returned true.
    bool SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& preset, MControl* control) override;
    virtual void Store(MXmlStore& store);
};

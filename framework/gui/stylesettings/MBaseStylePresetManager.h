#pragma once

#include "containers/MVector2D.h"
#include "core/MPresetBase.h"
#include "presets/MPresetManager.h"

class MBaseStyle;

// The preset object a colour-scheme manager serves: the style whose
// schemes are edited (set by the settings window, null otherwise) and the
// size of a scheme's swatch. A scheme is a preset holding the five
// "MainColor" keys, "InvertColors" and "EnableUpperCase".
class MBaseStylePresetManagerBase : public MPresetBase
{
public:
    // A scheme's swatch is made from the scheme's data.
    bool IsPresetContentNeedData() override;
    // The scheme's swatch: five SwatchSize squares of its main colours 0 to
    // 4 from left to right (absent keys: LoadMainColors' defaults), copied
    // without blending; the content owns the bitmap. True.
    bool GetPresetContent(MXmlItem& preset, MContent& content, MControl& control) override;
    // The style's configured main colours as colour texts and its two
    // flags, replacing what the preset had under those keys; nothing is
    // asked. True; false, nothing written, without a style.
    bool SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name) override;
    // The scheme's colours become the style's configured and effective main
    // colours, "InvertColors" (absent: off) and "EnableUpperCase" (absent:
    // on) its flags. The style is not initialised again: whoever listens to
    // the manager's change does that. True; false, nothing taken, without a
    // style.
    bool LoadPreset(MXmlItem& preset, MControl* control) override;

    MBaseStyle* Style = nullptr;
    MVector2DT<int> SwatchSize{24, 24};
};

// The colour schemes of one style: presets of the owner "StyleSettings_"
// followed by the letters and digits of the style's name ("StyleSettings"
// before a name is set), each style with a store of its own. The base style
// folds a scheme chosen by number into a configuration record through it.
// Main thread.
class MBaseStylePresetManager : public MPresetManager, public MBaseStylePresetManagerBase
{
public:
    MBaseStylePresetManager();
    ~MBaseStylePresetManager() override;

    // The owner "StyleSettings_" and the characters 0-9, A-Z and a-z of
    // name; the store is read again on the next use when that changes the
    // owner.
    void SetStyleName(MStringT<60> const& name);
    // The number of schemes in the store (read first).
    int GetSchemeCount();
    // The settings of scheme number (0 first, in the order the preset list
    // shows them) into record (emptied first). Throws MException when the
    // store has no such scheme (also when it cannot be read) or the scheme
    // cannot be read.
    void ExtractScheme(int number, MXmlItem& record);
};

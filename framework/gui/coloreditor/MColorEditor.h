#pragma once

#include <vector>

#include "color/MColor.h"
#include "controls/MCheckBox.h"
#include "controls/MPanel.h"
#include "presets/MPresetManager.h"
#include "values/MTypeStorage.h"
#include "values/MValueNumber.h"

class MColorBox;
class MColorButton;
class MColorEditorField;
class MEdit;
class MTracker;
class MXmlItem;

// A panel for choosing one RGBA colour: grey swatches and a palette of hues
// at four brightnesses, the HSV field with its strip (MColorEditorField),
// sliders for red, green, blue, alpha, hue, saturation and value (a radio
// choice among the HSV three picks what the strip shows), a hexadecimal
// field, and swatches of the current and the previous colour (a click on
// the previous one takes it back). Caption buttons make random colours; a
// preset manager keeps named colours under "mcolor". The edited colour is
// held, or bound to the owner's MColor through the storage. Every handler
// fires the editor's change event, except the strip-mode choice, which
// changes no colour. Main thread.
class MColorEditor : public MPanel
{
public:
    // The component values, in the order of the sliders.
    enum Component : int
    {
        Red = 0,
        Green = 1,
        Blue = 2,
        Alpha = 3,
        Hue = 4,
        Saturation = 5,
        Value = 6,
        ComponentCount = 7
    };

    // Builds the editor; the storage is taken over as a colour button takes
    // it (opaque white when it holds nothing). Until SetColorEdited the
    // sliders stand at 255 and the hex field is empty.
    MColorEditor(MControl& parent, MStringT<60> const& id, MTypeStorage<MColor, MColor const&> const& color);
    ~MColorEditor() override;

    // A preset is shown as a swatch of its colour: the list needs its data.
    bool IsPresetContentNeedData() override;
    // A 48 x 24 unit swatch of the preset's "value".
    bool GetPresetContent(MXmlItem& preset, MContent& content, MControl& control) override;
    // "value": the colour of the component values.
    bool SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name) override;
    // "value" into the editor (field updated, previous colour kept).
    bool LoadPreset(MXmlItem& preset, MControl* control) override;
    // MControl's, then "color" (also the previous colour) when present.
    void LoadDefinition(MXmlItem& item) override;
    // 32 x 32 standard units.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // MControl's state, then always "color".
    char SaveState(MXmlItem& item) override;
    // MControl's state; "color" only while SaveSubControlState is set (off
    // unless the definition sets it). No change event.
    void LoadState(MXmlItem& item) override;

    // The one way the editor takes a colour: the storage assigned (a bound
    // one rebinds, a value is written, an empty one goes back to the own
    // colour), the sliders, with updateField the field, the hex text, the
    // current swatch and, with setPrevious, the previous one. Black keeps
    // the hue and saturation components, a grey the hue. No change event.
    void SetColorEdited(MTypeStorage<MColor, MColor const&> const& color, char updateField, char setPrevious);

    // The handlers the editor's parts call.
    void OnRandomize(MOnNotifyParams& params);
    void OnRandomizeWithAlpha(MOnNotifyParams& params);
    void OnColorButton(MOnNotifyParams& params);
    void OnEditorChange(MOnNotifyParams& params);
    void OnTrackerChange(MOnNotifyParams& params);
    void OnFixedChange(MOnNotifyParams& params);
    void OnHSVTrackerChange(MOnNotifyParams& params);
    void OnHexChange(MOnNotifyParams& params);
    void OnSelectPreviousColor(MOnNotifyParams& params);

    MColor GetColor() const { return *ColorVariable; }
    // (red, green, blue, alpha) of the component values, low 8 bits each.
    MColor GetValuesColor() const;

    MValueNumber<int, int, 1, 0> Values[ComponentCount];
    MColor OwnColor = MColor(255, 255, 255, 255);
    MColor* ColorVariable = &OwnColor;
    MColorEditorField* Field = nullptr;
    MCheckBoxGroup StripModeGroup;
    std::vector<MTracker*> Sliders;
    MEdit* HexField = nullptr;
    MColorBox* ColorBox = nullptr;
    MColorBox* PreviousColorBox = nullptr;
    MPresetManager PresetManager;

private:
    void Build();
    MColorButton* AddColorButton(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void AddRandomCaptionButton(char const* name, char const* text, char const* help,
                                void (MColorEditor::*handler)(MOnNotifyParams&));
    // The field's strip mode from the checked HSV box (tag 0), both
    // pictures refilled.
    void TakeStripMode();
    // The change event after a handler's colour.
    void Edited(MColor color, char updateField);
};

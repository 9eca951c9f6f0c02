/*
 * Builds the colour editing panel and keeps its sliders, HSV field, hex text and preview boxes
 * showing one colour. A user action lands in a handler, which works out a colour and passes it to
 * Edited; that refreshes the parts through SetColorEdited and then raises the change event.
 * Definitions, saved states and presets go to SetColorEdited directly. The numbers in Values
 * remember hue and saturation that a black or grey colour cannot carry.
 */
#include "coloreditor/MColorEditor.h"
#include "controls/MControlBuilding.h"

#include <memory>

#include "bitmap/MBitmap.h"
#include "common/MRand.h"
#include "content/MContent.h"
#include "controls/MColorBox.h"
#include "controls/MColorButton.h"
#include "coloreditor/MColorEditorField.h"
#include "controls/MSpacer.h"
#include "controls/MStatic.h"
#include "controls/MTracker.h"
#include "core/MCaptionButton.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "core/MStyle.h"
#include "text/MEdit.h"
#include "xml/MXmlItem.h"

namespace MColorEditorImpl
{
// One line, centred vertically.
constexpr char TextFlags = MContent::SingleLineCentred;
// The caption button bit of the help button ("showhelp").
constexpr std::uint8_t HelpCaptionButton = 1u << 3;

char const* const ComponentNames[MColorEditor::ComponentCount] = {"Red", "Green",      "Blue", "Alpha",
                                                                  "Hue", "Saturation", "Value"};

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

MColor Parsed(MStringT<60> const& text)
{
    MColor color;
    color.ParseString(text);
    return color;
}

// Keeps the low 8 bits, so a number outside 0 to 255 wraps instead of stopping at the end: 256
// gives 0 and -1 gives 255.
std::uint8_t Low(int value)
{
    return static_cast<std::uint8_t>(value & 255);
}

// The HSV rule of a colour taken over: value always, saturation only while
// the value is not 0, hue only while the saturation is not 0 either, so
// that black keeps hue and saturation and a grey keeps the hue.
template <class T>
void TakeHsv(MColor color, T& hue, T& saturation, T& value)
{
    std::uint8_t h = 0, s = 0, v = 0;
    color.GetHSV(h, s, v);
    value = static_cast<T>(v);
    // Returning here leaves hue and saturation as the caller passed them in, so callers must hand
    // in the components they want kept. (128, 128, 128) gets past this test, sets saturation to 0
    // and leaves hue alone.
    if (v == 0)
        return;
    saturation = static_cast<T>(s);
    if (s != 0)
        hue = static_cast<T>(h);
}
} // namespace MColorEditorImpl

MColorEditor::MColorEditor(MControl& parent, MStringT<60> const& id, MTypeStorage<MColor, MColor const&> const& color)
    : MPanel(parent, id, 1)
{
    Set(ControlFlag::TabStop, false);
    Set(WindowFlag::SaveSubControlState, false);
    CaptionButtons = static_cast<std::uint8_t>(CaptionButtons & ~MColorEditorImpl::HelpCaptionButton);
    // A bound storage makes the editor work on the owner's variable, which must then stay alive as
    // long as the editor uses it; a plain value is copied into OwnColor, where ColorVariable
    // already points.
    if (color.IsBound())
        ColorVariable = color.GetVariable();
    else if (color.HoldsValue())
        OwnColor = color.GetValue();
    Build();
}

MColorEditor::~MColorEditor() = default;

void MColorEditor::AddRandomCaptionButton(char const* name, char const* text, char const* help,
                                          void (MColorEditor::*handler)(MOnNotifyParams&))
{
    auto* const button = new MCaptionButton(MStringT<60>(name));
    button->Content = MContent(text, MSet<char>(MColorEditorImpl::TextFlags));
    button->Help = MStringT<60>(help);
    button->OnClick.Add(this, handler);
    AddUserCaptionButton(button);
}

MColorButton* MColorEditor::AddColorButton(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto* const button =
        new MColorButton(*this, MStringT<60>(), MTypeStorage<MColor, MColor const&>(MColor(r, g, b, 255)));
    button->OnClick.Add(this, &MColorEditor::OnColorButton);
    return button;
}

void MColorEditor::Build()
{
    namespace I = MColorEditorImpl;
    // The caption buttons for a random colour, with and without alpha.
    AddRandomCaptionButton("Random", "Random",
                           "<name><img icon=randomize> Random</name> button generates a random color, it does not "
                           "change the alpha channel.",
                           &MColorEditor::OnRandomize);
    AddRandomCaptionButton("RandomizeWithAlpha", "Random with alpha",
                           "<name><img icon=randomize> Random</name> button generates a random color, it modifies "
                           "alpha channel as well as all color components.",
                           &MColorEditor::OnRandomizeWithAlpha);

    // Named colours; a loaded one is the editor's change.
    PresetManager.Initialize(*this, MStringT<60>("mcolor"), nullptr, MStringT<60>());
    PresetManager.CreateCaptionButton(*this, 0, 0, 1, 1);
    PresetManager.CreateCaptionButtonsCopyPaste(*this);
    // LoadPreset sets the colour without raising an event, so this hook is what lets the editor's
    // listeners hear of a loaded preset.
    PresetManager.onPresetLoaded.Add(this, &MControl::OnChangeForward);

    // A row of nine greys from black to white.
    auto* const greys = new MLayoutTop(*this);
    for (int level : {0, 31, 63, 95, 127, 159, 191, 223, 255})
        greys->Add(*AddColorButton(I::Low(level), I::Low(level), I::Low(level)));

    // The palette: ten hues saturated, a gap, the same hues half
    // saturated, at four values.
    auto* const palette = new MLayoutGrid(*this, 21, 0);
    // Tenths of 255, rounded down: the fourth entry is 3 * 25.5 = 76.5, stored as 76.
    static constexpr int Hues[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    for (int value : {255, 191, 127, 63})
    {
        for (int saturation : {255, 127})
        {
            // The spacer fills the gap column once per value: 10 hues, 1 spacer and 10 hues make
            // the 21 cells of a grid row, so a different number of hues needs a different column
            // count too.
            if (saturation == 127)
            {
                auto* const spacer = new MSpacer(*this, MStringT<60>(), 20, 1);
                palette->Add(*spacer);
            }
            for (int hue : Hues)
            {
                MColor color(0, 0, 0, 255);
                color.SetHSV(I::Low(hue), I::Low(saturation), I::Low(value));
                palette->Add(*AddColorButton(color.R, color.G, color.B));
            }
        }
    }

    // The colour field (MColorEditorField), set off by a border.
    new MLayoutOccupyBorder(*this, 0, 10, 0, 0);
    // The field must exist before the slider loop, which reads Field->StripMode to decide which
    // check box starts checked.
    Field = new MColorEditorField(*this, MStringT<60>("field"));
    (new MLayoutLeft(*this))->Add(*Field);
    Field->OnChange.Add(this, &MColorEditor::OnEditorChange);

    // The sliders and the hex field.
    auto* const grid = new MLayoutGrid(*this, 2, 0);
    // The index is the Component number, so Sliders, Values and ComponentNames line up by
    // position. All the values start at 255 whatever colour was passed in: an editor made with
    // opaque red returns red from GetColor but white from GetValuesColor until SetColorEdited
    // runs.
    for (int i = 0; i < ComponentCount; ++i)
    {
        MValueNumber<int, int, 1, 0>& value = Values[i];
        value.SetMinimum(0);
        value.SetMaximum(255);
        value.OnRangeChanged();
        value.SetDefaultValue(128);
        value.SetValue(255);
        MStringT<60> const name(I::ComponentNames[i]);
        MStringT<60> labelName(name);
        labelName << "label";
        MContent const text(name, MSet<char>(I::TextFlags));
        auto* const tracker = new MTracker(*this, name, &value, 0);
        tracker->MinimalClientSize.x = 64;
        tracker->Set(ControlFlag::UseParentHelp, true);
        Sliders.push_back(tracker);
        if (i < Hue)
        {
            grid->Add(*new MLabel(*this, labelName, text, 0));
            tracker->OnChange.Add(this, &MColorEditor::OnTrackerChange);
        }
        else
        {
            // Hue, Saturation and Value (4, 5, 6) become 0, 1 and 2, the numbers StripMode uses.
            int const mode = i - Hue;
            auto* const box =
                new MCheckBox(*this, labelName, text, MTypeStorage<char, char>(char(Field->StripMode == mode ? 1 : 0)));
            StripModeGroup.Add(*box);
            // The tag holds the mode number itself cast to a pointer, so it must never be
            // dereferenced; TakeStripMode casts it back.
            box->GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(mode)), false);
            box->LayoutRatio.x = 0;
            box->OnChange.Add(this, &MColorEditor::OnFixedChange);
            grid->Add(*box);
            tracker->OnChange.Add(this, &MColorEditor::OnHSVTrackerChange);
        }
        grid->Add(*tracker);
    }
    HexField = new MEdit(*this, MStringT<60>("hex"), MStringT<60>(), 1);
    MControlBuilding::CreateLabelForControl<MLabel>(*this, MContent("Hex", MSet<char>(I::TextFlags)), *HexField);
    HexField->OnEnter.Add(this, &MColorEditor::OnHexChange);

    // The current and the previous colour side by side; a click on the
    // previous one takes it back.
    new MLayoutOccupyBorder(*this, 10, 10, 10, 10);
    auto* const swatches = new MLayoutHorizontal(*this);
    swatches->layoutSpace = -32767;
    ColorBox = new MColorBox(*this, MStringT<60>("ColorBox"));
    PreviousColorBox = new MColorBox(*this, MStringT<60>("ColorBoxPrevious"));
    for (MColorBox* box : {ColorBox, PreviousColorBox})
    {
        box->OwnColor = GetColor();
        box->LayoutBorder = {0, 0};
        swatches->Add(*box);
    }
    PreviousColorBox->BoxFlags |= MColorBox::LinkCursor;
    PreviousColorBox->OnClick.Add(this, &MColorEditor::OnSelectPreviousColor);
}

MColor MColorEditor::GetValuesColor() const
{
    namespace I = MColorEditorImpl;
    return MColor(I::Low(Values[Red].GetValue()), I::Low(Values[Green].GetValue()), I::Low(Values[Blue].GetValue()),
                  I::Low(Values[Alpha].GetValue()));
}

// Settles first what ColorVariable points at, then copies the colour found there to the parts. A
// plain value is written through ColorVariable, so while the editor is bound each edit lands in
// the owner's variable at once.
void MColorEditor::SetColorEdited(MTypeStorage<MColor, MColor const&> const& color, char updateField, char setPrevious)
{
    namespace I = MColorEditorImpl;
    if (color.IsBound())
        ColorVariable = color.GetVariable();
    else if (color.HoldsValue())
        *ColorVariable = color.GetValue();
    else
        ColorVariable = &OwnColor;
    MColor const c = *ColorVariable;

    Values[Red].SetValue(c.R);
    Values[Green].SetValue(c.G);
    Values[Blue].SetValue(c.B);
    Values[Alpha].SetValue(c.A);
    // The current components are the starting point, because TakeHsv leaves some untouched. With
    // hue 200 and saturation 100, taking (0, 0, 0) sets only value to 0; the other two are still
    // there when value is raised again.
    int hue = Values[Hue].GetValue();
    int saturation = Values[Saturation].GetValue();
    int value = Values[Value].GetValue();
    I::TakeHsv(c, hue, saturation, value);
    Values[Hue].SetValue(hue);
    Values[Saturation].SetValue(saturation);
    Values[Value].SetValue(value);
    for (MTracker* slider : Sliders)
        slider->Actualise();

    // OnEditorChange passes 0 here: the field is then the source, its components are already set
    // and its Event has refilled the picture that depends on them.
    if (updateField)
    {
        Field->Hue = I::Low(Values[Hue].GetValue());
        Field->Saturation = I::Low(Values[Saturation].GetValue());
        Field->Value = I::Low(Values[Value].GetValue());
        I::TakeHsv(c, Field->Hue, Field->Saturation, Field->Value);
        Field->FillSelectorBitmap();
        Field->FillFieldBitmap();
        Field->Invalidate();
    }

    HexField->SetText(MColorButton::ColorText(c));
    ColorBox->OwnColor = c;
    ColorBox->Invalidate();
    // Edited passes 0, so the previous colour stays the one last loaded or handed in while the
    // user tries others.
    if (setPrevious)
    {
        PreviousColorBox->OwnColor = c;
        PreviousColorBox->Invalidate();
    }
    Invalidate();
}

// The event comes after the update, so a listener that asks for GetValuesColor gets the new
// colour.
void MColorEditor::Edited(MColor color, char updateField)
{
    SetColorEdited(MTypeStorage<MColor, MColor const&>(color), updateField, 0);
    ExecuteOnChange();
}

void MColorEditor::OnRandomize(MOnNotifyParams&)
{
    auto& random = MRandT<MRandBase, unsigned int>::Global;
    // Separate statements fix which draw goes to which channel; C++ leaves the order of evaluation
    // open among constructor arguments in parentheses.
    unsigned const r = random.Get();
    unsigned const g = random.Get();
    unsigned const b = random.Get();
    // This draw is discarded; both random handlers thus advance the shared generator by four.
    random.Get();
    Edited(MColor(MColorEditorImpl::Low(int(r & 255)), MColorEditorImpl::Low(int(g & 255)),
                  MColorEditorImpl::Low(int(b & 255)), MColorEditorImpl::Low(Values[Alpha].GetValue())),
           1);
}

void MColorEditor::OnRandomizeWithAlpha(MOnNotifyParams&)
{
    auto& random = MRandT<MRandBase, unsigned int>::Global;
    unsigned const r = random.Get();
    unsigned const g = random.Get();
    unsigned const b = random.Get();
    unsigned const a = random.Get();
    Edited(MColor(MColorEditorImpl::Low(int(r & 255)), MColorEditorImpl::Low(int(g & 255)),
                  MColorEditorImpl::Low(int(b & 255)), MColorEditorImpl::Low(int(a & 255))),
           1);
}

void MColorEditor::OnColorButton(MOnNotifyParams& params)
{
    auto* const button = dynamic_cast<MColorButton*>(params.Control);
    if (button == nullptr)
        return;
    // The swatches were made with alpha 255, so picking one also makes the edited colour opaque,
    // unlike OnRandomize, which keeps the alpha slider's number.
    Edited(button->GetColor(), 1);
}

void MColorEditor::OnEditorChange(MOnNotifyParams&)
{
    // The sliders' numbers are set from the field before the colour is converted, since RGB may
    // lose them. Picking hue 170 at value 0 gives plain black, and SetColorEdited then finds 170
    // in Values and keeps it.
    Values[Hue].SetValue(Field->Hue);
    Values[Saturation].SetValue(Field->Saturation);
    Values[Value].SetValue(Field->Value);
    MColor color(0, 0, 0, MColorEditorImpl::Low(Values[Alpha].GetValue()));
    color.SetHSV(Field->Hue, Field->Saturation, Field->Value);
    Edited(color, 0);
}

void MColorEditor::OnTrackerChange(MOnNotifyParams&)
{
    Edited(GetValuesColor(), 1);
}

void MColorEditor::OnFixedChange(MOnNotifyParams&)
{
    TakeStripMode();
}

void MColorEditor::TakeStripMode()
{
    // The group's current box is used when it is really checked; otherwise the boxes are searched,
    // and the last checked one wins. With none checked the field keeps its mode.
    MCheckBox* selected = StripModeGroup.Current;
    if (selected == nullptr || selected->GetCheck() != 1)
    {
        selected = nullptr;
        for (MCheckBox* box : StripModeGroup.Boxes)
            if (box->GetCheck() == 1)
                selected = box;
    }
    if (selected == nullptr)
        return;
    Field->StripMode = static_cast<int>(reinterpret_cast<std::intptr_t>(selected->GetTagSet().Get(0)));
    Field->FillSelectorBitmap();
    Field->FillFieldBitmap();
    Field->Invalidate();
}

void MColorEditor::OnHSVTrackerChange(MOnNotifyParams&)
{
    namespace I = MColorEditorImpl;
    MColor color = GetValuesColor();
    color.SetHSV(I::Low(Values[Hue].GetValue()), I::Low(Values[Saturation].GetValue()),
                 I::Low(Values[Value].GetValue()));
    Edited(color, 1);
}

void MColorEditor::OnHexChange(MOnNotifyParams&)
{
    Edited(MColorEditorImpl::Parsed(HexField->GetText()), 1);
}

void MColorEditor::OnSelectPreviousColor(MOnNotifyParams&)
{
    Edited(PreviousColorBox->OwnColor, 1);
}

void MColorEditor::LoadDefinition(MXmlItem& item)
{
    MPanel::LoadDefinition(item);
    // GetAttribute without a key reads the attribute that HasAttribute has just found, so the two
    // calls belong together with no other lookup between them.
    if (item.HasAttribute(MColorEditorImpl::Key("color")))
        SetColorEdited(MTypeStorage<MColor, MColor const&>(MColorEditorImpl::Parsed(item.GetAttribute().GetString())),
                       1, 1);
}

void MColorEditor::GetMinimalClientAreaSize(int& width, int& height)
{
    MStyle* const style = GetWindowStyle();
    width = style != nullptr ? style->ConvertStandardX(32) : 32;
    height = style != nullptr ? style->ConvertStandardY(32) : 32;
}

char MColorEditor::SaveState(MXmlItem& item)
{
    MPanel::SaveState(item);
    // Saves the slider numbers, not the variable behind ColorVariable, so a bound variable changed
    // from outside does not show up here until SetColorEdited takes it.
    item.SetAttribute(MColorEditorImpl::Key("color"), MVariant(MColorButton::ColorText(GetValuesColor())));
    return 1;
}

void MColorEditor::LoadState(MXmlItem& item)
{
    MPanel::LoadState(item);
    if (!Has(WindowFlag::SaveSubControlState))
        return;
    // Without the attribute the current colour is formatted and parsed again, so the same path
    // runs and the previous swatch takes the current colour.
    MStringT<60> const text = item.GetAttribute(MColorEditorImpl::Key("color"), MColorButton::ColorText(GetColor()));
    SetColorEdited(MTypeStorage<MColor, MColor const&>(MColorEditorImpl::Parsed(text)), 1, 1);
    TakeStripMode();
}

bool MColorEditor::IsPresetContentNeedData()
{
    return true;
}

bool MColorEditor::GetPresetContent(MXmlItem& preset, MContent& content, MControl&)
{
    MColor const color = MColorEditorImpl::Parsed(preset.GetAttribute(MColorEditorImpl::Key("value"), MStringT<60>()));
    MStyle* const style = GetWindowStyle();
    MVector2DT<int> const size(style != nullptr ? style->ConvertStandardX(48) : 48,
                               style != nullptr ? style->ConvertStandardY(24) : 24);
    auto swatch = std::make_unique<MBitmap>(size);
    swatch->Flags.Exclude(MBaseBitmap::StandardSize);
    swatch->Fill(color);
    content = MContent();
    // The swatch moves into the fresh content, which owns it from then on; the local pointer is
    // empty afterwards.
    content.MakePrivate().SetOwnedBitmap(std::move(swatch));
    return true;
}

bool MColorEditor::SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name)
{
    // Named as every preset is (a cancelled naming window adds nothing).
    if (!MPresetBase::SavePreset(preset, number, control, silent, name))
        return false;
    preset.SetAttribute(MColorEditorImpl::Key("value"), MVariant(MColorButton::ColorText(GetValuesColor())));
    return true;
}

// Writes through ColorVariable, so loading a preset into a bound editor overwrites the owner's
// colour.
bool MColorEditor::LoadPreset(MXmlItem& preset, MControl*)
{
    MColor const color = MColorEditorImpl::Parsed(preset.GetAttribute(MColorEditorImpl::Key("value"), MStringT<60>()));
    SetColorEdited(MTypeStorage<MColor, MColor const&>(color), 1, 0);
    return true;
}

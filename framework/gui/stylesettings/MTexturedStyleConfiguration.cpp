/*
 * Builds the window that edits a textured style and turns its state into a configuration record.
 * The constructor copies the style's size, colours and flags into fields of the window, and the
 * controls are bound to those fields. UpdateStyle starts from the main style's saved
 * configuration, lays the fields over it and loads the result back. After a style or scheme change
 * the flow reverses and CopyFromStyle refills the colour and flag fields from the style. The
 * preset manager is pointed at the selected style's schemes at the end of construction and after
 * each update.
 */
#include "stylesettings/MTexturedStyleConfiguration.h"
#include "controls/MControlBuilding.h"

#include <algorithm>
#include <cmath>

#include "content/MContent.h"
#include "controls/MButton.h"
#include "coloreditor/MColorSelectButton.h"
#include "controls/MPanel.h"
#include "controls/MSelector.h"
#include "controls/MStatic.h"
#include "core/MCaptionButton.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutSide.h"
#include "styles/MTexturedStyle.h"
#include "text/MStringAndHash.h"

// Must stay in ascending order, because IndexOfResize takes the first size that is large enough.
// Entry i belongs to entry i of Names.
std::int32_t const MTexturedStyleSizes::Sizes[MTexturedStyleSizes::Count] = {60,  80,  90,  100, 120, 140,
                                                                             160, 180, 200, 250, 300};
char const* const MTexturedStyleSizes::Names[MTexturedStyleSizes::Count + 1] = {
    "60%", "80%", "90%", "100%", "120%", "140%", "160%", "180%", "200%", "250%", "300%", nullptr};

// A percentage between two sizes goes to the larger one: 1.1 gives 110, which is not below 61, 81,
// 91 or 101 but is below 121, so the result is index 4, "120%". Zero and negative factors give
// index 0. From 301 upwards, and for a NaN, no comparison holds and the default is returned.
int MTexturedStyleSizes::IndexOfResize(double resize)
{
    // nearbyint rounds halves to even in the default rounding mode.
    double const percent = std::nearbyint(resize * 100.0);
    for (int i = 0; i < Count; ++i)
        if (percent < double(Sizes[i] + 1))
            return i;
    return DefaultIndex;
}

double MTexturedStyleSizes::ResizeOfIndex(int index)
{
    // An index outside the table is pulled to its nearest end: -1 reads 60 and 11 reads 300. The
    // small error of the product does no harm on the way back, since IndexOfResize rounds: index 5
    // gives 1.4000000000000001, then 140, then index 5 again.
    return double(Sizes[std::clamp(index, 0, Count - 1)]) * 0.01;
}

namespace MTexturedStyleConfigurationParts
{
constexpr unsigned char TextFlags = MContent::SingleLineCentred;

MContent Text(char const* text)
{
    return MContent(text, MSet<char>(TextFlags));
}

// Attribute names of the configuration record. The colour and flag names are spelled as in the
// colour-scheme presets, so a change to one set has to be made in the other.
constexpr MStringKey StyleKey("Style");
constexpr MStringKey ResizeKey("Resize");
constexpr MStringKey InvertColorsKey("InvertColors");
constexpr MStringKey EnableUpperCaseKey("EnableUpperCase");
constexpr MStringKey SetDefaultColorsKey("SetDefaultColors");
constexpr MStringKey MainColorKeys[5] = {MStringKey("MainColor0"), MStringKey("MainColor1"), MStringKey("MainColor2"),
                                         MStringKey("MainColor3"), MStringKey("MainColor4")};

// Label i captions the button for MainColors[i], so the order here follows the colour numbers.
char const* const ColorLabels[5] = {"Background", "Title & border", "Text & shapes", "Highlights",
                                    "Inactive window overlay"};

char const* const ColorsHelp =
    "<name>Color settings panel</name> contains additional visual settings for the selected style, mainly colors. "
    "This way you can alter the appearance of the selected style. The presets available here are the color schemes "
    "(palettes) available for the style. You can organise them into folders, manage them, export and import them. "
    "<p>When you first look at the schemes for a particular style you will see 8 color schemes contained in the Root "
    "folder. There may be more or there may be some in sub-folders. These first 8 (remember that they run across, "
    "then down) have a special use. When the default style is selected for a plug-in then the color scheme to be "
    "used is chosen from these 8 presets, depending on the category into which the software falls (with one or two "
    "exceptions).The recommended conventions for the color schemes are:<p>Blue - dynamics<p>Green - equalization, "
    "filtering<p>Brown - reverb, delay<p>Grey/blue - modulation<p>Red - limiting, saturation, distortion<p>Cyan/yellow "
    "- stereo<p>Purple/pink - time, pitch, unison...<p>Grey - utilities, tools<p>in that order. Which color tells the "
    "schemes apart depends on the style: for some it is the Background color (the first of the 4 or 5), for example "
    "Neon, for others the Highlights color (the fourth of the 4 or 5), and for others both.";

// Columns of the style grid: min(4, trunc(sqrt(n))), at least 1.
int ColumnsFor(int count)
{
    // A negative count becomes 0 before the root is taken, which would otherwise be a NaN. 0 files
    // give 1 column, 10 give 3 (root 3.16), and 16 or more give 4.
    return std::clamp(int(std::sqrt(double(std::max(count, 0)))), 1, 4);
}
} // namespace MTexturedStyleConfigurationParts

MTexturedStyleConfiguration::MTexturedStyleConfiguration(MControl& control, MTexturedStyle& style)
    : MBaseStyleConfiguration(control, style), Style(&style),
      SizeValue(MValueStaticStringList::Storage(MTexturedStyleSizes::DefaultIndex), MTexturedStyleSizes::Names,
                MTexturedStyleSizes::Count)
{
    namespace P = MTexturedStyleConfigurationParts;
    SizeValue.SetDefaultIndex(MTexturedStyleSizes::DefaultIndex);

    // The button row takes its strip first, the body the rest.
    auto* const bottom = new MLayoutBottom(*this);
    auto* const body = new MLayoutVertical(*this);

    // The style files.
    if (MStyle* const main = GetMainStyle())
        main->GetResourceList(StyleNames);
    StyleSelector = new MSelector(*this, MStringT<60>("Styles"), nullptr, 0, 0);
    StyleSelector->GridMode = true;
    StyleSelector->ColumnCount = P::ColumnsFor(StyleNames.GetCount());
    StyleSelector->MinimalClientSize = {300, 200};
    StyleSelector->SetFont(MStdFont::Large2);
    for (int i = 0; i < StyleNames.GetCount(); ++i)
    {
        StyleSelector->AddItem(MContent(StyleNames[i], MSet<char>(P::TextFlags)));
        // A style name that is not in the list leaves Selected as it was; SelectedStyleName clamps
        // whatever it holds to the list.
        if (StyleSelector->Selected == 0 &&
            MStringCompare::CompareStrings(StyleNames[i], 0, style.StyleName, 0, MStringCompare::MaximumCount) == 0)
            StyleSelector->Selected = i;
    }
    body->Add(*StyleSelector);
    // Connected once the list is filled and the current style selected, so this setup cannot start
    // an update of a half-built window.
    StyleSelector->OnChange.Add(this, &MBaseStyleConfiguration::OnStyleChange);

    // The size, shown from the user's "Resize" (not the factor it makes
    // with the screen's, which would be written back changed).
    auto* const sizes = new MPanel(*this, MStringT<60>("size"), 1);
    sizes->SetCaption(MStringT<60>("Size"), MCaptionType::Normal);
    sizes->LayoutRatio.y = 0;
    body->Add(*sizes);
    new MLayoutGrid(*sizes, 2, 0);
    *SizeValue.GetVariable() = MTexturedStyleSizes::IndexOfResize(style.Resize);
    // SizeValue already holds the style's size when the selector is bound to it. UpdateStyle later
    // reads the choice from SizeValue, not from this control, which is why no pointer to it is
    // kept.
    auto* const resize = new MSelector(*sizes, MStringT<60>("Resize"), &SizeValue, 0, 1);
    MControlBuilding::CreateLabelForControl<MLabel>(*sizes, P::Text("Resize"), *resize);
    resize->OnChange.Add(this, &MTexturedStyleConfiguration::OnStyleResizeChange);

    // Colours, flags and the colour schemes.
    auto* const colors = new MPanel(*this, MStringT<60>("colors"), 1);
    colors->SetCaption(MStringT<60>("Color settings"), MCaptionType::Normal);
    colors->LayoutRatio.y = 0;
    colors->Help = MStringT<60>(P::ColorsHelp);
    body->Add(*colors);
    PresetManager.CreateCaptionButton(*colors, 1, 0, 1, 1);
    PresetManager.onPresetLoaded.AddAvoidDuplicates(this, &MControl::OnChangeForward);
    // Fills the fields before the buttons bound to them are made; until then the colours are the
    // white they were declared with.
    CopyFromStyle();
    new MLayoutGrid(*colors, 4, 0);
    for (int i = 0; i < 5; ++i)
    {
        // The number is appended as one character, giving "maincoloreditor0" to
        // "maincoloreditor4"; this works for numbers up to 9.
        MStringT<60> id("maincoloreditor");
        id << MChar(char16_t(u'0' + i));
        // Bound to the address of MainColors[i], so UpdateStyle finds the edited colour in the
        // field without asking the button.
        auto* const button = new MColorSelectButton(*colors, id, MTypeStorage<MColor, MColor const&>(&MainColors[i]));
        button->Help = MStringT<60>("<name>Color</name> button shows a color editor to configure particular color.");
        button->MinimalClientSize.y = 32;
        button->Set(WindowFlag::EnableSaveState, false);
        MControlBuilding::CreateLabelForControl<MLabel>(*colors, P::Text(P::ColorLabels[i]), *button);
        button->OnChange.Add(this, &MBaseStyleConfiguration::OnStyleSettingsChange);
    }
    struct Switch
    {
        char const* id;
        char const* text;
        // Address of the window's own InvertColors or UpperCase. These fields are char, not bool,
        // to match the storage type the caption buttons are given below.
        char* flag;
        char const* help;
    } const switches[] = {
        {"InvertColors", "Invert", &InvertColors,
         "<name>Invert</name> button toggles between the normal and inverted state, where bright colors become dark "
         "and vice versa."},
        {"EnableUpperCase", "Upper-case", &UpperCase,
         "<name>Upper-case</name> button enables the upper-case transformation, which makes most labels displayed in "
         "upper-case."},
    };
    for (Switch const& s : switches)
    {
        auto* const button = new MCaptionButton(MStringT<60>(s.id), 0, MTypeStorage<char, char>(s.flag));
        button->Content = P::Text(s.text);
        button->Help = MStringT<60>(s.help);
        button->OnClick.Add(this, &MBaseStyleConfiguration::OnStyleSettingsChange);
        colors->AddUserCaptionButton(button);
    }

    // Ok and Cancel.
    auto* const ok = new MButton(*this, MStringT<60>("ok"), P::Text("Ok"));
    // Ok needs no click handler: the changes are already in the style by the time it is pressed.
    // Cancel has one because those changes have to be taken back.
    ok->ModalValue = MModalValue::Ok;
    ok->Help = MStringT<60>("<name><img icon=ok> Ok</name> button accepts the settings and closes the window.");
    auto* const cancel = new MButton(*this, MStringT<60>("cancel"), P::Text("Cancel"));
    cancel->Help = MStringT<60>("<name><img icon=cancel> Cancel</name> button cancels any changes.");
    cancel->OnClick.Add(this, &MBaseStyleConfiguration::OnCancel);
    for (MButton* button : {ok, cancel})
    {
        button->MinimalClientSize.y = 24;
        bottom->Add(*button);
    }

    // The preset manager starts on the selected style.
    UpdateSelectedStyle();
}

MTexturedStyleConfiguration::~MTexturedStyleConfiguration() = default;

MStringT<60> MTexturedStyleConfiguration::SelectedStyleName() const
{
    // The count has to be tested before the clamp, because std::clamp with an upper bound of -1
    // below its lower bound of 0 is undefined.
    if (StyleSelector == nullptr || StyleNames.GetCount() == 0)
        return MStringT<60>();
    return StyleNames[std::clamp(StyleSelector->Selected, 0, StyleNames.GetCount() - 1)];
}

void MTexturedStyleConfiguration::CopyFromStyle()
{
    // Takes the configured colours, not the effective MainColors, because UpdateStyle writes these
    // fields back as configuration.
    for (int i = 0; i < 5; ++i)
        MainColors[i] = Style->ConfiguredMainColors[i];
    InvertColors = Style->InvertColors ? 1 : 0;
    UpperCase = Style->UpperCase ? 1 : 0;
}

void MTexturedStyleConfiguration::UpdateSelectedStyle()
{
    PresetManager.SetStyleName(SelectedStyleName());
}

void MTexturedStyleConfiguration::OnStyleResizeChange(MOnNotifyParams&)
{
    // Neither the style nor the scheme changed, so the record takes the size along with the
    // colours and flags as the window holds them.
    UpdateStyle(0, 0);
}

void MTexturedStyleConfiguration::UpdateStyle(char styleChanged, char presetChanged)
{
    namespace P = MTexturedStyleConfigurationParts;
    // Starting from the saved configuration keeps the settings this window does not edit; a record
    // with the window's keys alone would lose them.
    MXmlItem record;
    if (MStyle* const main = GetMainStyle())
        main->SaveConfiguration(record);
    // After a scheme was loaded the fields still hold the former colours and flags. Writing them
    // here would undo the scheme, so the record stays as the main style saved it.
    if (presetChanged == 0)
    {
        // On a style change the colour fields still belong to the former style and are left out.
        // The size and both flags carry over to the new style.
        record.SetAttribute(P::StyleKey, MVariant(SelectedStyleName()));
        if (styleChanged == 0)
            for (int i = 0; i < 5; ++i)
                record.SetAttribute(P::MainColorKeys[i], MVariant(MainColors[i].GetString()));
        record.SetAttribute(P::ResizeKey, MVariant(MTexturedStyleSizes::ResizeOfIndex(SizeValue.GetIndex())));
        record.SetAttribute(P::InvertColorsKey, MVariant(InvertColors != 0));
        record.SetAttribute(P::EnableUpperCaseKey, MVariant(UpperCase != 0));
        // The new style's own colours: its colour scheme of the record's
        // number, folded in when the record is loaded.
        if (styleChanged != 0)
            record.SetAttribute(P::SetDefaultColorsKey, MVariant("1"));
    }
    // The main style is fetched again after this call, so no pointer obtained before it is used
    // for loading.
    PrepareModuleStyle();
    if (MStyle* const main = GetMainStyle())
        main->LoadConfiguration(record);
    UpdateChange(0);
    if (styleChanged != 0 || presetChanged != 0)
    {
        // Has to follow LoadConfiguration, which is what gives the style its new colours and
        // flags. After a plain colour, flag or size edit this is skipped, since the fields were
        // the source.
        CopyFromStyle();
        Invalidate();
    }
    // Runs last, for every kind of change. With the same style selected it sets the same owner
    // name again.
    UpdateSelectedStyle();
}

MControl* MTexturedStyle::ShowConfiguration(MControl& parent)
{
    auto* const window = new MTexturedStyleConfiguration(parent, *this);
    // Cleared so that the window stays open when another window becomes the active one.
    window->Set(MControl::WindowFlag::CloseOnDeactivation, false);
    return window;
}

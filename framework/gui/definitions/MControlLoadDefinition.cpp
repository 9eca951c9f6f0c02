// The common attributes of every control element of a GUI definition.
#include "core/MControl.h"

#include "color/MColor.h"
#include "definitions/MControlXmlLoader.h"
#include "layouts/MLayoutArithmetic.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

namespace MControlLoadDefinition
{
// The keys in reading order.
constexpr MStringKey Id("id");
constexpr MStringKey Visible("visible");
constexpr MStringKey ControlType("controltype");
constexpr MStringKey Enabled("enabled");
constexpr MStringKey TabStop("tabstop");
constexpr MStringKey Font("font");
constexpr MStringKey Colorize("colorize");
constexpr MStringKey PosX("posx");
constexpr MStringKey PosY("posy");
constexpr MStringKey SizeX("sizex");
constexpr MStringKey SizeY("sizey");
constexpr MStringKey MinClientSizeX("minclientsizex");
constexpr MStringKey MinClientSizeY("minclientsizey");
constexpr MStringKey AutoDetectMinimalSize("autodetectminimalsize");
constexpr MStringKey OverlayControl("overlaycontrol");
constexpr MStringKey Plastic("plastic");
constexpr MStringKey PlasticAdaptSize("plasticadaptsize");
constexpr MStringKey Collapsable("collapsable");
constexpr MStringKey Collapsed("collapsed");
constexpr MStringKey LayoutRatioX("layoutratiox");
constexpr MStringKey LayoutRatioY("layoutratioy");
constexpr MStringKey LayoutBorderX("layoutborderx");
constexpr MStringKey LayoutBorderY("layoutbordery");
constexpr MStringKey ClientLayout("clientlayout");
constexpr MStringKey LayoutPlacement("layoutplacement");
constexpr MStringKey LayoutSaveRatioX("layoutsaveratiox");
constexpr MStringKey LayoutSaveRatioY("layoutsaveratioy");
constexpr MStringKey Caption("caption");
constexpr MStringKey CaptionType("captiontype");
constexpr MStringKey ShowHelp("showhelp");
constexpr MStringKey Help("help");
constexpr MStringKey UseParentHelp("useparenthelp");
constexpr MStringKey CloseOnEscape("closeonescape");
constexpr MStringKey MoveToScreenCenter("movetoscreencenter");
constexpr MStringKey AutoSaveState("autosavestate");
constexpr MStringKey SaveWindowPos("savewindowpos");
constexpr MStringKey SaveWindowSize("savewindowsize");
constexpr MStringKey EnableSaveState("enablesavestate");
constexpr MStringKey SaveSubControlState("savesubcontrolstate");

// The help button of the caption-button set.
constexpr std::uint8_t HelpButton = 1u << 3;

} // namespace MControlLoadDefinition

void MControl::LoadDefinition(MXmlItem& element)
{
    namespace K = MControlLoadDefinition;
    MControlXmlLoader::LoadScope load;
    // The creators check before they build; this holds for a control built
    // any other way.
    if (Parent != nullptr)
        MControlXmlLoader::CheckNesting(*Parent);

    // Each attribute by itself, in this order; a missing one changes nothing.
    auto has = [&element](MStringKey const& key)
    {
        return element.HasAttribute(key);
    };
    auto int8 = [&element]
    {
        return element.GetAttribute().GetInt8();
    };
    auto int32 = [&element]
    {
        return element.GetAttribute().GetInt32();
    };
    // Lengths are held within the layouts' bound for definitions.
    auto length = [&element]
    {
        return MLayoutArithmetic::DefinitionLength(element.GetAttribute().GetInt32());
    };
    auto text = [&element]
    {
        return element.GetAttribute().GetString();
    };
    // Yes/no attributes: only bit 0 counts, so "2" is no.
    auto bit0 = [&element]
    {
        return (element.GetAttribute().GetInt8() & 1) != 0;
    };

    ID = element.GetAttribute(K::Id, ID);
    if (has(K::Visible))
        SetVisible(int8());
    if (has(K::ControlType))
        ControlType = MControlType::ParseString(text());
    if (has(K::Enabled))
        SetEnabled(int8());
    if (has(K::TabStop))
        Set(ControlFlag::TabStop, bit0());
    if (has(K::Font))
        SetFont(MStdFont::ParseString(text()));
    if (has(K::Colorize))
    {
        MColor color;
        color.ParseString(text());
        Colorize = static_cast<std::int32_t>(color.GetWord());
    }
    if (has(K::PosX))
        Position.x = length();
    if (has(K::PosY))
        Position.y = length();
    if (has(K::SizeX))
        Size.x = length();
    if (has(K::SizeY))
        Size.y = length();
    if (has(K::MinClientSizeX))
        MinimalClientSize.x = length();
    if (has(K::MinClientSizeY))
        MinimalClientSize.y = length();
    if (has(K::AutoDetectMinimalSize))
    {
        bool const on = bit0();
        Set(ControlFlag::AutoDetectMinimalWidth, on);
        Set(ControlFlag::AutoDetectMinimalHeight, on);
    }
    if (has(K::OverlayControl))
        Set(ControlFlag::OverlayControl, bit0());
    if (has(K::Plastic))
        Set(ControlFlag::Plastic, bit0());
    if (has(K::PlasticAdaptSize))
        Set(ControlFlag::AdaptPlasticSize, bit0());
    if (has(K::Collapsable))
        Set(ControlFlag::Collapsable, bit0());
    if (has(K::Collapsed))
        SetCollapsed(MTypeStorage<char, char>(static_cast<char>(int8())));
    if (has(K::LayoutRatioX))
        LayoutRatio.x = int32();
    if (has(K::LayoutRatioY))
        LayoutRatio.y = int32();
    if (has(K::LayoutBorderX))
        LayoutBorder.x = length();
    if (has(K::LayoutBorderY))
        LayoutBorder.y = length();
    // The whole value counts here: "2" makes the control its parent's client
    // control. A control without a parent (a window) has no one to fill.
    if (has(K::ClientLayout) && int32() != 0 && Parent != nullptr)
        Parent->SetClientLayout(this);
    if (has(K::LayoutPlacement))
        LayoutPlacement = MAlignment::ParseString(text());
    if (has(K::LayoutSaveRatioX))
        Set(ControlFlag::KeepRatioX, bit0());
    if (has(K::LayoutSaveRatioY))
        Set(ControlFlag::KeepRatioY, bit0());
    // "caption" comes first, so a "captiontype" beside it has the last word.
    if (has(K::Caption))
        SetCaption(text(), MCaptionType::Normal);
    if (has(K::CaptionType))
        SetCaptionType(MCaptionType::ParseString(text()));
    // A missing "showhelp" counts as 1; 0 leaves the set as it is.
    if (!has(K::ShowHelp) || int32() != 0)
        CaptionButtons |= K::HelpButton;
    if (has(K::Help))
        Help = text();
    if (has(K::UseParentHelp))
        Set(ControlFlag::UseParentHelp, bit0());
    if (has(K::CloseOnEscape))
        Set(ControlFlag::CloseOnEscape, bit0());
    if (has(K::MoveToScreenCenter))
        Set(WindowFlag::MoveToScreenCenter, bit0());
    if (has(K::AutoSaveState))
        Set(WindowFlag::AutoSaveState, bit0());
    if (has(K::SaveWindowPos))
        Set(WindowFlag::SaveWindowPos, bit0());
    if (has(K::SaveWindowSize))
        Set(WindowFlag::SaveWindowSize, bit0());
    if (has(K::EnableSaveState))
        Set(WindowFlag::EnableSaveState, bit0());
    if (has(K::SaveSubControlState))
        Set(WindowFlag::SaveSubControlState, bit0());

    // The children through the registry; those it does not know are left to
    // the control's own class (values) or skipped.
    MControlXmlLoader::CreateChildren(*this, element, 0);
}

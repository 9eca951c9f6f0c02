/*
 * Writes a control and everything below it as an XML tree and saves it under the log path.
 * GenerateControlStructure owns the root item and the file; GenerateControlStructure_ fills the
 * item it is given and calls itself with a new item for each subcontrol. Flags are written just
 * when they differ from the usual state, so a missing attribute is information too, while the ID,
 * sizes and positions are always there. MakeSafeFileName serves this file name and the screenshot
 * names alike, and it can throw, so its callers keep it inside their try block.
 */
#include "core/MControl.h"

#include "core/MControlPrivate.h"
#include "core/MDialogPresenter.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "core/MLayoutBase.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

namespace MControlStructureKeys
{
constexpr MStringKey Id("ID");
constexpr MStringKey SubControls("SUBCONTROLS");
constexpr MStringKey Visible("Visible");
constexpr MStringKey VisibleControl("VisibleControl");
constexpr MStringKey Enabled("Enabled");
constexpr MStringKey Plastic("Plastic");
constexpr MStringKey UseParentHelp("UseParentHelp");
constexpr MStringKey HelpRoot("HelpRoot");
constexpr MStringKey ShowSubControlHelp("ShowSubControlHelp");
constexpr MStringKey EnabledSubControls("EnabledSubControls");
constexpr MStringKey Collapsed("Collapsed");
constexpr MStringKey ResizableX("ResizableX");
constexpr MStringKey ResizableY("ResizableY");
constexpr MStringKey Pos("Pos");
constexpr MStringKey MinSize("MinSize");
constexpr MStringKey Size("Size");
constexpr MStringKey TotalPos("TotalPos");
constexpr MStringKey LayoutRatio("LayoutRatio");
constexpr MStringKey ClientLayout("ClientLayout");

MVariant PairOf(MVector2DT<int> const& v)
{
    return MVariant(MStringT<60>(MStringFormatter(MStringT<60>("{0.6},{1.6}")).arg(v.x).arg(v.y)));
}
} // namespace MControlStructureKeys

void MControl::GenerateControlStructure_(MXmlItem& element)
{
    namespace K = MControlStructureKeys;
    MVariant const zero("0");
    MVariant const one("1");
    element.SetAttribute(MStringAndHashT<24>(K::Id), MVariant(ID));
    element.SetAttribute(MStringAndHashT<24>(K::SubControls), MVariant(int(GetSubControlTotalCount())));

    // The effective size decides about hidden and is also what the Size attribute reports, so a
    // collapsed control shows its collapsed height there.
    MVector2DT<int> const shown = GetEffectiveSize();
    bool hidden = shown.x <= 0 || shown.y <= 0;
    // Starts at the control itself and climbs to the root; one ancestor without the Visible flag
    // is enough to hide it.
    for (MControl const* c = this; !hidden && c != nullptr; c = c->Parent)
        hidden = !c->Has(ControlFlag::Visible);
    if (hidden)
        element.SetAttribute(MStringAndHashT<24>(K::Visible), zero);
    // This looks at the control's own flag alone: a visible control inside a hidden parent gets
    // Visible 0 but no VisibleControl.
    if (!Has(ControlFlag::Visible))
        element.SetAttribute(MStringAndHashT<24>(K::VisibleControl), zero);
    // IsEnabled also takes the parents into account, unlike the plain flags tested below.
    if (!IsEnabled())
        element.SetAttribute(MStringAndHashT<24>(K::Enabled), zero);
    if (Has(ControlFlag::Plastic))
        element.SetAttribute(MStringAndHashT<24>(K::Plastic), one);
    if (Has(ControlFlag::UseParentHelp))
        element.SetAttribute(MStringAndHashT<24>(K::UseParentHelp), one);
    if (Has(ControlFlag::HelpRoot))
        element.SetAttribute(MStringAndHashT<24>(K::HelpRoot), one);
    if (!Has(ControlFlag::ShowSubControlHelp))
        element.SetAttribute(MStringAndHashT<24>(K::ShowSubControlHelp), zero);
    if (!Has(WindowFlag::EnableSubControls))
        element.SetAttribute(MStringAndHashT<24>(K::EnabledSubControls), zero);
    if (IsCollapsed())
        element.SetAttribute(MStringAndHashT<24>(K::Collapsed), one);
    // Bit 1 stands for x and bit 2 for y, so a result of 1 writes just ResizableY as 0.
    int const resizable = DetectResizability();
    if ((resizable & 1) == 0)
        element.SetAttribute(MStringAndHashT<24>(K::ResizableX), zero);
    if ((resizable & 2) == 0)
        element.SetAttribute(MStringAndHashT<24>(K::ResizableY), zero);
    element.SetAttribute(MStringAndHashT<24>(K::Pos), K::PairOf(Position));
    element.SetAttribute(MStringAndHashT<24>(K::MinSize), K::PairOf(MinimalSize));
    element.SetAttribute(MStringAndHashT<24>(K::Size), K::PairOf(shown));
    element.SetAttribute(MStringAndHashT<24>(K::TotalPos), K::PairOf(WindowPosition));
    element.SetAttribute(MStringAndHashT<24>(K::LayoutRatio), K::PairOf(LayoutRatio));
    if (ClientControl != nullptr)
        element.SetAttribute(MStringAndHashT<24>(K::ClientLayout), MVariant(ClientControl->ID));

    for (int i = 0; i < Layouts.GetCount(); ++i)
    {
        MLayoutBase const& layout = *Layouts[i];
        MStringT<60> text;
        // Each ID is followed by the separator, the last one too: two controls A and B give "A, B,
        // ".
        for (int j = 0; j < layout.controls.GetCount(); ++j)
            text << layout.controls[j]->ID << ", ";
        element.AddSubItem(MStringT<60>("layout"))->SetValue(MVariant(text));
    }
    for (int i = 0; i < SubControls.GetCount(); ++i)
        SubControls[i]->GenerateControlStructure_(*element.AddSubItem(MStringT<60>("control")));
}

// Replaces each character other than ASCII letters, digits, '-', '_' and '.' with '_', which also
// removes path separators: "Mix/Bus 1" becomes "Mix_Bus_1". The length stays the same, and
// different names can end up equal.
MStringT<60> MControl::MakeSafeFileName(MStringT<60> const& name)
{
    MStringT<60> result;
    bool onlyDots = true;
    for (int i = 0; i < name.GetLength(); ++i)
    {
        MChar const c = name[i];
        bool const keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        onlyDots = onlyDots && c == '.';
        result << (keep ? c : MChar('_'));
    }
    // Names such as "." and ".." mean directories, so a name of dots alone is refused. onlyDots is
    // still true for an empty name, hence the second test, which lets that pass as an empty
    // result.
    if (onlyDots && !name.IsEmpty())
        throw MException(MStringT<60>("The name \"") << name << "\" cannot be used as a file name.");
    return result;
}

void MControl::GenerateControlStructure()
{
    MControlPrivate::WaitCursor const wait;
    try
    {
        MXmlItem root(MStringT<60>("ControlStructure"));
        GenerateControlStructure_(root);
        MStringT<60> name("ControlStructure_");
        name << ID << ".xml";
        // The name is cleaned as a whole, and the dot before the extension survives because dots
        // are kept.
        MStringT<60> const path = MFile::GetLogPath(MakeSafeFileName(name));
        MFile::CreatePath(MPathFormat<0>::ExtractPath(path));
        root.SaveXML(path, 0);
    }
    catch (MException const& e)
    {
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

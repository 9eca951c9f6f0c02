/*
 * Wraps a folder tree in a window and carries the tree's root and chosen folder through the
 * window's stored state. The constructor makes the window first, then the tree, the custom
 * container and the optional buttons inside it. SaveState and LoadState then pass two attributes
 * between the tree and the XML item. The tree's EnableSaveState flag decides whether LoadState
 * applies them, and applying them clears the flag, so a later load leaves the tree alone.
 */
#include "files/MDirectoryDialog.h"
#include "controls/MControlBuilding.h"

#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "core/MWindowsModule.h"
#include "files/MDirectoryTreeControl.h"
#include "layouts/MLayoutSide.h"
#include "xml/MXmlItem.h"

namespace MDirectoryDialogParts
{
// The GUI module's root control of control; control itself outside a
// module.
MControl& RootOf(MControl& control)
{
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}

MStringAndHashT<24> const& RootKey()
{
    // Built on the first call and then reused, so saving and loading look up the very same key.
    static MStringAndHashT<24> const key{MStringT<60>("Root")};
    return key;
}

MStringAndHashT<24> const& PathKey()
{
    static MStringAndHashT<24> const key{MStringT<60>("Path")};
    return key;
}

MStringT<60> ControlName(MStringT<60> const& name)
{
    MStringT<60> id("Directory_");
    id << name;
    return id;
}
} // namespace MDirectoryDialogParts

MDirectoryDialog::MDirectoryDialog(MControl& control, MStringT<60> const& name, MStringT<60> const& caption,
                                   MStringT<60> const& rootPath, char withButtons)
    : MWindow(MDirectoryDialogParts::RootOf(control), MDirectoryDialogParts::ControlName(name))
{
    // A root control gets a null owner; any other control passes on the window it sits in.
    MControl* const owner = control.Has(ControlFlag::Root) ? nullptr : control.Window;
    MakeWindow(owner, caption, 1, {0, 0}, {0, 0}, 0);

    Tree = new MDirectoryTreeControl(*this, MStringT<60>("tree"), rootPath, 0, 1);
    Tree->MinimalClientSize = {300, 300};
    Tree->CreateButtons(nullptr, 0);
    SetClientLayout(Tree);

    Custom = new MContainer(*this, MStringT<60>("custom"));
    if (withButtons != 0)
        MControlBuilding::CreateOkCancelButtons(*this, 0, nullptr, MContent(), MContent());
    // Above the buttons, which take the bottom edge first.
    (new MLayoutBottom(*this))->Add(*Custom);
}

MDirectoryDialog::~MDirectoryDialog() = default;

char MDirectoryDialog::SaveState(MXmlItem& item)
{
    namespace P = MDirectoryDialogParts;
    MWindow::SaveState(item);
    // Both attributes are written whatever the tree's EnableSaveState says. The flag governs only
    // the reading, so a window opened on the caller's own folder still stores the final choice.
    item.SetAttribute(P::RootKey(), MVariant(Tree->GetRootPath()));
    item.SetAttribute(P::PathKey(), MVariant(GetPath()));
    return 1;
}

void MDirectoryDialog::LoadState(MXmlItem& item)
{
    namespace P = MDirectoryDialogParts;
    MWindow::LoadState(item);
    if (!Tree->Has(WindowFlag::EnableSaveState))
        return;
    // The root is set before the path, so the folder is selected in the tree it was stored with. A
    // missing attribute leaves the tree's current setting in place.
    if (item.HasAttribute(P::RootKey()))
        Tree->SetRootPath(item.GetAttribute(P::RootKey(), MStringT<60>()), 0, 0);
    if (item.HasAttribute(P::PathKey()))
        Tree->SetSelectedPath(item.GetAttribute(P::PathKey(), MStringT<60>()), 0);
    Tree->Set(WindowFlag::EnableSaveState, false);
}

MStringT<60> MDirectoryDialog::GetPath() const
{
    return Tree->GetPath(Tree->GetSelectedItem());
}

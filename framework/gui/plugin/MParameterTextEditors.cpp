/*
 * Provides the controls that edit text parameters: a file selector with favourites and a custom
 * path switch, a directory field and a plain text field. CreateEditor picks one by the parameter's
 * kind and connects its OnChange to the matching handler of the parameter. ReadEditor and
 * RefreshEditor later recognise the control by its type and move the value out of it or back into
 * it. Each control keeps a pointer to its parameter and fills itself from there, so the parameter
 * must outlive its editor. The Editors object exposes these functions to the core and is installed
 * during static initialisation.
 */
#include "plugin/MParameterTextEditors.h"

#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MCheckBox.h"
#include "controls/MScrollBar.h"
#include "core/MModalRun.h"
#include "core/MWindowsModule.h"
#include "dialogs/MDialogs.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MFileListBox.h"
#include "files/MPathFormat.h"
#include "layouts/MLayoutSide.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "parameters/MParameterText.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "values/MTypeStorage.h"
#include "xml/MXmlItem.h"

#include <memory>
#include <vector>

namespace MParameterTextEditorsParts
{
char const* const FavouritesHelp =
    "<name>Favourites</name> button lets you manage your personal favourites. Since you may have several file "
    "libraries installed on your system, it may be clumsy to search for them every time. Instead you can simply "
    "store them in favourites and then quickly go to the particular location without exploring the whole system.";

// Whether path is root or lies inside it, by whole path components: a path
// beside the root whose folder only begins with the root's name
// ("/Lib/Sounds" beside "/Lib/Sound") is not inside it, and would be lost
// as a "../" path the selector cannot show. File names on this system
// differ by case and accents, so every code unit counts.
bool SharesRoot(MStringT<60> const& root, MStringT<60> const& path)
{
    // Trailing slashes do not count, so "/Lib/Sound/" is compared as "/Lib/Sound", but a lone "/"
    // stays.
    int length = root.GetLength();
    while (length > 1 && root[length - 1] == u'/')
        --length;
    if (length > path.GetLength())
        return false;
    for (int i = 0; i < length; ++i)
        if (root[i] != path[i])
            return false;
    // The characters match up to length; what follows decides. With root "/Lib/Sound" (length 10),
    // "/Lib/Sound/a.wav" has "/" at index 10 and is inside, while "/Lib/Sounds/a.wav" has "s"
    // there and is not. Equal lengths are tested before path[length], which would otherwise be
    // read past the text. The last test covers the root "/", whose slash is already part of the
    // match, and an empty root contains every path.
    return length == 0 || length == path.GetLength() || path[length] == u'/' || root[length - 1] == u'/';
}

bool SameText(MStringT<60> const& a, MStringT<60> const& b)
{
    return a.GetLength() == b.GetLength() &&
           MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}

void ShowFavouritesFailure(MControl& control, MException const& error)
{
    MContent const message(error.GetMessage(), MSet<char>(MContent::SingleLineCentred));
    MShowError(control, message, MStringT<60>());
}

// One stored location. A non-zero global means that path belongs to the custom path mode, where
// the root is "/"; zero means that it is relative to the parameter's base folder. The path cannot
// be interpreted without it.
struct Favourite
{
    MStringT<60> path;
    char global = 0;
};

// The favourites of the file's root element, in order.
std::vector<Favourite> ReadFavourites(MXmlItem& root)
{
    std::vector<Favourite> list;
    MStringAndHashT<24> const pathKey(MStringT<60>("Path"));
    MStringAndHashT<24> const globalKey(MStringT<60>("Global"));
    for (MXmlItem* item = root.GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (item->GetName() != MStringT<60>("Dir"))
            continue;
        Favourite favourite;
        // An entry without a "Path" attribute carries its path as the element's value. A missing
        // "Global" leaves the flag at 0, the base folder.
        favourite.path = item->HasAttribute(pathKey) ? item->GetAttribute().GetString() : item->GetValue().GetString();
        if (item->HasAttribute(globalKey))
            favourite.global = static_cast<char>(item->GetAttribute().GetInt32());
        list.push_back(favourite);
    }
    return list;
}

// Appends one entry in the form ReadFavourites expects, with the flag reduced to 0 or 1.
void AddFavourite(MXmlItem& root, Favourite const& favourite)
{
    MXmlItem* const item = root.AddSubItem(MStringT<60>("Dir"));
    item->SetAttribute(MStringAndHashT<24>(MStringT<60>("Path")), MVariant(favourite.path));
    item->SetAttribute(MStringAndHashT<24>(MStringT<60>("Global")),
                       MVariant(static_cast<signed char>(favourite.global != 0 ? 1 : 0)));
}
} // namespace MParameterTextEditorsParts

// ---- File path ---------------------------------------------------------------------

ParameterEditCustomFileSelector::ParameterEditCustomFileSelector(MControl& parent, MStringT<60> const& name,
                                                                 MParameterText& text)
    : MFileSelector(parent, name, text.GetBaseFolder(), text.GetFileFilter(), 0x38), Parameter(&text)
{
    // Dropped files have to be accepted by the whole chain, so the flag is set on this control and
    // on each parent up to and including the first top-level one.
    for (MControl* control = this; control != nullptr; control = control->Parent)
    {
        control->Set(WindowFlag::AcceptsFiles, true);
        if (control->IsTopLevel())
            break;
    }
    MinimalClientSize.x = 400;
    SetMinVisibleRows(text.minVisibleRows);

    MContent const label(MStringT<60>("Custom path"), MSet<char>(MContent::SingleLineCentred));
    // The check box works on the parameter's own storage, so HasCustomPath already gives the new
    // state when OnCustomPathChange runs.
    CustomPath =
        new MCheckBox(*this, MStringT<60>("CustomPath"), label, MTypeStorage<char, char>(text.GetCustomPathStorage()));
    auto* const bottom = new MLayoutBottom(*this);
    bottom->Add(*CustomPath);
    CustomPath->OnChange.Add(this, &ParameterEditCustomFileSelector::OnCustomPathChange);

    Favourites =
        new MButton(*this, MStringT<60>("Favourites"), MContent("Favourites", MStdIcon::HeartFull, MSide::Right));
    Favourites->Help = MStringT<60>(MParameterTextEditorsParts::FavouritesHelp);
    Favourites->OnClick.Add(this, &ParameterEditCustomFileSelector::OnFileFavorites);
    // The button joins the last layout, which then moves to the front of the list. The pointer is
    // saved before Delete drops the entry, and the layout itself has to survive that call because
    // the same object is inserted again.
    int const last = Layouts.GetCount() - 1;
    Layouts[last]->Add(*Favourites);
    MLayoutBase* const moved = Layouts[last];
    Layouts.Delete(last, true);
    Layouts.Insert(0, moved);
}

ParameterEditCustomFileSelector::~ParameterEditCustomFileSelector() = default;

void ParameterEditCustomFileSelector::InitializeControl()
{
    // The text is a path below this root, so the root is chosen and set before the value is
    // resolved against it. The custom path mode opens the whole file system.
    MStringT<60> const root = Parameter->HasCustomPath() ? MStringT<60>("/") : Parameter->GetBaseFolder();
    SetRootPath(root, 0);
    MStringT<60> const value = Parameter->GetText();
    // A value that names a folder selects just the folder. Anything else, including a file that no
    // longer exists, is treated as a file's path.
    if (MFile::IsDirectory(MPathFormat<0>::AppendPath(root, value)) != 0)
        SetSubPath(value, MStringT<60>());
    else
        SetFileSubPath(value);
    MFileSelector::InitializeControl();
}

// Gives the selected folder's path below the current root, with the file name appended if a file
// is selected. With folder "Kits" and file "a.wav" it is "Kits/a.wav", with no file "Kits".
MStringT<60> ParameterEditCustomFileSelector::GetSelectedValue() const
{
    MStringT<60> const folder = DirectoryTree->GetSubPath(DirectoryTree->GetSelectedItem());
    MStringT<60> const name = FileList->GetSelectedFileName();
    return name.IsEmpty() ? folder : MPathFormat<0>::AppendPath(folder, name);
}

// Takes the first dropped file and ignores the others. A missing file, or one that the parameter's
// filter refuses, returns false before anything has changed.
bool ParameterEditCustomFileSelector::AcceptFiles(MStringList& files)
{
    if (files.GetCount() == 0)
        return false;
    MStringT<60> const path = files[0];
    if (MFile::Exists(path) == 0)
        return false;
    MFileFilter const* const filter = Parameter->GetFileFilter();
    if (filter != nullptr && filter->Is(path) == 0)
        return false;
    MStringT<60> const root = Parameter->GetBaseFolder();
    // The flag and the text have to change together, since the flag says which root the text
    // belongs to. With base folder "/Lib/Sound", dropping "/Lib/Sound/Kits/a.wav" stores
    // "Kits/a.wav" with the custom path off, while "/Other/a.wav" is stored in full with it on.
    if (MParameterTextEditorsParts::SharesRoot(root, path))
    {
        Parameter->SetCustomPath(false);
        Parameter->SetText(MPathFormat<0>::GetRelativePath(path, root));
    }
    else
    {
        Parameter->SetCustomPath(true);
        Parameter->SetText(path);
    }
    ExecuteOnChange();
    Initialize();
    return true;
}

void ParameterEditCustomFileSelector::OnCustomPathChange(MOnNotifyParams&)
{
    // The selector is rebuilt under the new root first, so that a handler reading the selection
    // does not get one from the old root.
    Initialize();
    ExecuteOnChangeImmediately();
}

void ParameterEditCustomFileSelector::OnFileFavorites(MOnNotifyParams&)
{
    using namespace MParameterTextEditorsParts;
    try
    {
        MStringT<60> const path =
            Module != nullptr ? Module->GetDataPath_File_User(MStringT<60>(MParameterTextEditorFavourites::FileName))
                              : MStringT<60>();
        MStringT<60> const current = Parameter->GetText();
        // Shared with the menu's callback, which runs after this function has returned and still
        // needs the document.
        auto const document = std::make_shared<MXmlItem>(MStringT<60>("FavoriteDirectories"));
        MXmlItem& root = *document;
        try
        {
            root.Load(path);
        }
        catch (MException const&)
        {
            // No file yet, or one that cannot be read: no favourites.
            root.DeleteAllSubItems();
        }
        std::vector<Favourite> const list = ReadFavourites(root);
        // Stays -1 when the current value is not a favourite, which makes the last menu entry
        // create one instead of deleting it. Among duplicates the last match wins. Only the path
        // is compared, not the global flag.
        int currentIndex = -1;
        for (int i = 0; i < int(list.size()); ++i)
            if (SameText(list[size_t(i)].path, current))
                currentIndex = i;

        auto menu = std::make_unique<MMenu>(*this, MStringT<60>("FavoriteDirectoriesMenu"));
        for (int i = 0; i < int(list.size()); ++i)
        {
            // The entry's identifier is its index in list, which the callback uses to look the
            // favourite up. An empty path would give a blank entry, so it is shown as "default".
            MStringT<60> const& entry = list[size_t(i)].path;
            menu->AddItem(new MMenuItem(entry.IsEmpty() ? MStringT<60>("default") : entry, MStdIcon::Enum(-1), i, 0));
        }
        menu->AddSeparator();
        menu->AddItem(new MMenuItem(MStringT<60>(currentIndex >= 0 ? "Delete this favorite" : "Create new favorite"),
                                    MStdIcon::Enum(-1), MParameterTextEditorFavourites::EditEntry, 0));
        // The choice is carried out when the menu closes.
        MModalRun::Open(
            *this, std::move(menu),
            [this, document, list, currentIndex, current, path](MMenu& closed)
            {
                // Works on copies of the list, the value and the path taken when the menu opened,
                // so the indices still fit the entries that were shown.
                MXmlItem& root = *document;
                long long const chosen = closed.Result;
                // The outer try block has been left by the time this runs, so failures must be
                // caught and shown here as well.
                try
                {
                    // A negative result means that no entry was chosen.
                    if (chosen < 0)
                        return;
                    // Indices are tested first, so EditEntry must never be smaller than the number
                    // of favourites, or it would be taken for one of them.
                    if (chosen < static_cast<long long>(list.size()))
                    {
                        Favourite const& favourite = list[size_t(chosen)];
                        Parameter->SetCustomPath(favourite.global != 0);
                        Parameter->SetText(favourite.path);
                        ExecuteOnChange();
                        Initialize();
                        return;
                    }
                    if (currentIndex >= 0)
                    {
                        // All "Dir" elements are removed and written again from list without the
                        // current one. With entries A, B, C and currentIndex 1, A and C remain in
                        // their order. Other elements of the document are not touched.
                        root.DeleteSubItems(MStringT<60>("Dir"));
                        for (int i = 0; i < int(list.size()); ++i)
                            if (i != currentIndex)
                                AddFavourite(root, list[size_t(i)]);
                    }
                    else
                        AddFavourite(root, Favourite{current, static_cast<char>(Parameter->HasCustomPath() ? 1 : 0)});
                    // The folder may not exist before the first favourite is saved.
                    MFile::CreatePath(MPathFormat<0>::ExtractPath(path));
                    // Written beside the old file and moved over it in one
                    // step: a failed write keeps every favourite.
                    root.SaveXML(path, 0);
                }
                catch (MException const& error)
                {
                    ShowFavouritesFailure(*this, error);
                }
            });
    }
    catch (MException const& error)
    {
        ShowFavouritesFailure(*this, error);
    }
}

// ---- Directory ---------------------------------------------------------------------

ParameterEditCustomDirectoryEdit::ParameterEditCustomDirectoryEdit(MControl& parent, MStringT<60> const& name,
                                                                   MParameterText& text)
    : MDirectoryEdit(parent, name, MStringT<60>("/")), Parameter(&text)
{
    ShowValue();
}

ParameterEditCustomDirectoryEdit::~ParameterEditCustomDirectoryEdit() = default;

void ParameterEditCustomDirectoryEdit::ShowValue()
{
    // Shown relative to "/", the root that the constructor gave to the base class.
    Field->SetText(MPathFormat<0>::GetRelativePath(Parameter->GetText(), MStringT<60>("/")));
}

void ParameterEditCustomDirectoryEdit::InitializeControl()
{
    ShowValue();
    MControl::InitializeControl();
}

// ---- Plain text --------------------------------------------------------------------

ParameterEditCustomEdit::ParameterEditCustomEdit(MControl& parent, MStringT<60> const& name, MParameterText& text)
    : MEdit(parent, name, text.GetText(), 1), Parameter(&text)
{
    if ((text.kindFlags & MParameterText::KindMultiLine) != 0)
    {
        Options |= MultiLine;
        VScrollBar->Set(ControlFlag::Visible, true);
        // Wrapped lines do not run past the width, so the horizontal bar is needed only without
        // word wrap.
        HScrollBar->Set(ControlFlag::Visible, (Options & WordWrap) == 0);
        LayoutRatio.y = 100;
        MinimalLineCount = 5;
    }
}

ParameterEditCustomEdit::~ParameterEditCustomEdit() = default;

void ParameterEditCustomEdit::InitializeControl()
{
    // The text is read again because the parameter may have changed since the constructor copied
    // it.
    SetText(Parameter->GetText());
    MEdit::InitializeControl();
}

// ---- The installed MParameterTextEditors ---------------------------------------------

namespace MParameterTextEditorsParts
{
// File kinds are tested before folder kinds, and whatever is neither gets the plain text field.
// The handler is connected after construction, so filling the new control does not report a change
// to the parameter. The last two arguments are left unused, and the control is returned only as
// the result.
MControl* CreateEditor(MParameterText& parameter, MControl& parent, MPtr<MControl, false>&,
                       MParameterControlType::Enum*)
{
    MStringT<60> const name(parameter.GetName());
    if (parameter.IsFileKind())
    {
        auto* const editor = new ParameterEditCustomFileSelector(parent, name, parameter);
        editor->OnChange.Add(&parameter, &MParameterText::OnChangeFilePath);
        return editor;
    }
    if (parameter.IsFolderKind())
    {
        auto* const editor = new ParameterEditCustomDirectoryEdit(parent, name, parameter);
        editor->OnChange.Add(&parameter, &MParameterText::OnChangeDirectoryPath);
        return editor;
    }
    auto* const editor = new ParameterEditCustomEdit(parent, name, parameter);
    editor->OnChange.Add(&parameter, &MParameterText::OnChangeNormal);
    return editor;
}

// The types tested here must match those that CreateEditor makes. Any other control reads as an
// empty text, which a caller cannot tell from an empty value.
MStringT<60> ReadEditor(MParameterText&, MControl& editor)
{
    if (auto* const files = dynamic_cast<ParameterEditCustomFileSelector*>(&editor))
        return files->GetSelectedValue();
    if (auto* const folder = dynamic_cast<ParameterEditCustomDirectoryEdit*>(&editor))
        return folder->GetSelectedPath();
    if (auto* const edit = dynamic_cast<ParameterEditCustomEdit*>(&editor))
        return edit->GetText();
    return MStringT<60>();
}

void RefreshEditor(MParameterText& parameter, MControl& editor)
{
    // The selector is initialised again as a whole, since its root may have changed along with the
    // value. The other two only need their text replaced, and an unknown control is ignored.
    if (auto* const files = dynamic_cast<ParameterEditCustomFileSelector*>(&editor))
        files->Initialize();
    else if (auto* const folder = dynamic_cast<ParameterEditCustomDirectoryEdit*>(&editor))
        folder->ShowValue();
    else if (auto* const edit = dynamic_cast<ParameterEditCustomEdit*>(&editor))
        edit->SetText(parameter.GetText());
}

// The editors above, for the plug-in core's text parameters.
struct Editors final : MParameterTextEditors
{
    MControl* CreateEditor(MParameterText& parameter, MControl& parent, MPtr<MControl, false>& editor,
                           MParameterControlType::Enum* type) override
    {
        // Qualified, since the plain name would find this member instead of the free function.
        return MParameterTextEditorsParts::CreateEditor(parameter, parent, editor, type);
    }
    MStringT<60> ReadEditor(MParameterText& parameter, MControl& editor) override
    {
        return MParameterTextEditorsParts::ReadEditor(parameter, editor);
    }
    void RefreshEditor(MParameterText& parameter, MControl& editor) override
    {
        MParameterTextEditorsParts::RefreshEditor(parameter, editor);
    }
};

// Installed as the GUI library starts, so that any text parameter of a
// loaded editor gets its control.
bool const Installed = (InstallParameterTextEditors(), true);
} // namespace MParameterTextEditorsParts

void InstallParameterTextEditors()
{
    // First run by the initialiser of Installed above. The order in which globals of different
    // source files are initialised is not fixed, so nothing added here may count on another file's
    // globals being ready.
    MParameterTextEditors::Installed.Install(&MProcessService<MParameterTextEditorsParts::Editors>());
}

#pragma once

#include "files/MDirectoryEdit.h"
#include "files/MFileSelector.h"
#include "text/MEdit.h"
#include "text/MString.h"

class MButton;
class MCheckBox;
class MParameterText;
class MStringList;
struct MOnNotifyParams;

// The editor of a file-path text parameter: a file selector under the
// parameter's root folder (or under "/" while its custom-path flag is set),
// with the check box "CustomPath" bound to that flag and the button
// "Favourites" in a row at the bottom. Files dropped on it are taken as the
// parameter's value. The parameter is borrowed and outlives the editor.
// GUI thread.
class ParameterEditCustomFileSelector : public MFileSelector
{
public:
    ParameterEditCustomFileSelector(MControl& parent, MStringT<60> const& name, MParameterText& text);
    ~ParameterEditCustomFileSelector() override;

    // Moves the selector to the parameter's root and selects its value:
    // the folder it names, or else the file.
    void InitializeControl() override;
    // Takes the first path when it exists and passes the filter: under the
    // root folder it is stored relative to it with the custom path off,
    // else whole with the custom path on; then the change event is queued
    // and the editor shows the value. False and nothing changed otherwise.
    bool AcceptFiles(MStringList& files) override;

    void OnCustomPathChange(MOnNotifyParams& params);
    // Runs the favourites menu: restores a favourite, or adds the current
    // value as one, or deletes the one equal to it.
    void OnFileFavorites(MOnNotifyParams& params);

    // The value the selection names: the file (or folder) relative to the
    // selector's root.
    MStringT<60> GetSelectedValue() const;

    MParameterText* Parameter = nullptr;
    MCheckBox* CustomPath = nullptr;
    MButton* Favourites = nullptr;
};

// The editor of a folder text parameter: a directory field under "/"
// showing the parameter's full path. GUI thread.
class ParameterEditCustomDirectoryEdit : public MDirectoryEdit
{
public:
    ParameterEditCustomDirectoryEdit(MControl& parent, MStringT<60> const& name, MParameterText& text);
    ~ParameterEditCustomDirectoryEdit() override;

    void InitializeControl() override;
    // The field's text for the parameter's value.
    void ShowValue();

    MParameterText* Parameter = nullptr;
};

// The editor of a plain text parameter: an edit with the on-screen
// keyboard button, multi-line for a multi-line parameter. GUI thread.
class ParameterEditCustomEdit : public MEdit
{
public:
    ParameterEditCustomEdit(MControl& parent, MStringT<60> const& name, MParameterText& text);
    ~ParameterEditCustomEdit() override;

    void InitializeControl() override;

    MParameterText* Parameter = nullptr;
};

namespace MParameterTextEditorFavourites
{
// The favourites file's name in the module's user data folder.
inline constexpr char const* FileName = "FavoriteDirectories.xml";
// The text value of the entry that deletes or creates a favourite.
inline constexpr long long EditEntry = 10000;
} // namespace MParameterTextEditorFavourites

// Installs the text parameters' editors (also done once at start-up).
void InstallParameterTextEditors();

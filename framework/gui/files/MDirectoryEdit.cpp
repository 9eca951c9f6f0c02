/*
 * Joins a path field with a button that opens the directory window. A click builds that window,
 * points its tree at the field's folder and hands it to MModalRun; closing with ok writes the path
 * back relative to Root. Typing and picking both end in ExecuteOnChange, so listeners hear of
 * either.
 */
#include "files/MDirectoryEdit.h"

#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MNormalCursor.h"
#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "files/MDirectoryDialog.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MPathFormat.h"
#include "layouts/MLayoutSide.h"
#include "text/MEdit.h"

#include <memory>

MDirectoryEdit::MDirectoryEdit(MControl& parent, MStringT<60> const& id, MStringT<60> const& rootPath)
    : MPanel(parent, id, 0), Root(rootPath)
{
    Field = new MEdit(*this, MStringT<60>("path"), MStringT<60>(), 1);
    Field->Set(ControlFlag::UseParentHelp, true);
    Field->OnChange.Add(this, &MDirectoryEdit::OnFieldChange);
    SetClientLayout(Field);

    Select = new MButton(*this, MStringT<60>("select"), MContent(MStdIcon::Search, MSet<unsigned char>()));
    Select->Set(ControlFlag::UseParentHelp, true);
    Select->LayoutRatio.x = 0;
    Select->MinimalClientSize.x = 50;
    Select->OnClick.Add(this, &MDirectoryEdit::OnSelect);
    (new MLayoutRight(*this))->Add(*Select);
}

MDirectoryEdit::~MDirectoryEdit() = default;

void MDirectoryEdit::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    // Raised after the inherited load and before this method returns, so handlers already find the
    // restored state.
    MOnNotifyParams params(nullptr, this);
    OnStateRestored.ExecuteImmediately(params);
}

MStringT<60> MDirectoryEdit::GetSelectedPath() const
{
    return MPathFormat<0>::AppendPath(Root, Field->GetText());
}

void MDirectoryEdit::OnFieldChange(MOnNotifyParams&)
{
    ExecuteOnChange();
}

void MDirectoryEdit::OnSelect(MOnClickParams&)
{
    auto window = std::make_unique<MDirectoryDialog>(*this, ID, MStringT<60>("Select path"), Root, 1);
    // The field's folder, not the window's stored one, is shown.
    window->Tree->Set(WindowFlag::EnableSaveState, false);
    MStringT<60> const text = Field->GetText();
    // The length is tested first, so an empty text is never indexed. It counts as relative and
    // goes through AppendPath with Root, while a text starting with "/" is used as it stands.
    bool const absolute = text.GetLength() > 0 && text[0] == u'/';
    window->Tree->SetSelectedPath(absolute ? text : MPathFormat<0>::AppendPath(Root, text), 0);
    window->Tree->Set(WindowFlag::EnableSaveState, false);
    MNormalCursor cursor(*window);
    // The folder is taken when the window closes with ok (inside a host
    // after this returns); nothing runs once this field is gone.
    MModalRun::Open(*this, std::move(window),
                    [this](MDirectoryDialog& closed)
                    {
                        // Any other ending leaves the field's text as it was and raises no change.
                        if (closed.ModalResult != MModalValue::Ok)
                            return;
                        // The window was moved into Open, so the local pointer is empty by now and
                        // the folder has to be read through closed.
                        Field->SetText(MPathFormat<0>::GetRelativePath(closed.GetPath(), Root));
                        Field->Invalidate();
                        ExecuteOnChange();
                    });
}

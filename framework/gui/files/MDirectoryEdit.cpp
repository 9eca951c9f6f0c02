#include "files/MDirectoryEdit.h"

#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MNormalCursor.h"
#include "core/MModalValue.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "files/MDirectoryDialog.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MPathFormat.h"
#include "layouts/MLayoutSide.h"
#include "text/MEdit.h"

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
    MDirectoryDialog window(*this, ID, MStringT<60>("Select path"), Root, 1);
    // The field's folder, not the window's stored one, is shown.
    window.Tree->Set(WindowFlag::EnableSaveState, false);
    MStringT<60> const text = Field->GetText();
    bool const absolute = text.GetLength() > 0 && text[0] == u'/';
    window.Tree->SetSelectedPath(absolute ? text : MPathFormat<0>::AppendPath(Root, text), 0);
    window.Tree->Set(WindowFlag::EnableSaveState, false);
    int result = 0;
    {
        MNormalCursor cursor(window);
        result = window.DoModal();
    }
    if (result != MModalValue::Ok)
        return;
    Field->SetText(MPathFormat<0>::GetRelativePath(window.GetPath(), Root));
    Field->Invalidate();
    ExecuteOnChange();
}

#pragma once

#include "controls/MPanel.h"
#include "text/MString.h"

class MButton;
class MEdit;
class MXmlItem;
struct MOnClickParams;
struct MOnNotifyParams;

// A field for a folder below a fixed root: the text field "path" (with the
// on-screen keyboard button) holds the folder relative to the root, and
// the button "select" opens the directory window (MDirectoryDialog, named
// after this control, caption "Select path") on the folder the text names.
// Ending the window with ok puts the chosen folder into the field, relative
// to the root, and raises this control's change event, also when the
// folder did not change; cancelling changes nothing. The window runs as
// MModalRun runs windows (modeless inside a host, the folder taken when it
// closes). The field's own changes are told as this control's. Main
// thread.
class MDirectoryEdit : public MPanel
{
public:
    MDirectoryEdit(MControl& parent, MStringT<60> const& id, MStringT<60> const& rootPath);
    ~MDirectoryEdit() override;

    // MControl's state, then the state-restored event at once.
    void LoadState(MXmlItem& item) override;
    // The root joined with the field's text.
    MStringT<60> GetSelectedPath() const;
    // The selection through the directory window.
    void OnSelect(MOnClickParams& params);
    void OnFieldChange(MOnNotifyParams& params);

    MEdit* Field = nullptr;
    MStringT<60> Root;
    MButton* Select = nullptr;
};

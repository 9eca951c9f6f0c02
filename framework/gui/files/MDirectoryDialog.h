#pragma once

#include "core/MWindow.h"
#include "text/MString.h"

class MContainer;
class MDirectoryTreeControl;

// The directory window: a folder tree "tree" (folders only, with icons and
// its folder buttons) over the given root, an empty container "custom" for
// the caller's controls and, with withButtons, "Ok" (the default) and
// "Cancel". Made on the caller's stack under the GUI module's root control
// as "Directory_" + name, owned by the window of the given control; run
// with DoModal, then read GetPath after ok. Its stored state holds the
// tree's root ("Root") and the chosen folder ("Path"); they come back when
// the window opens again under the same name unless the caller switched
// the tree's EnableSaveState off first (to keep a folder of its own). Main
// thread.
class MDirectoryDialog : public MWindow
{
public:
    MDirectoryDialog(MControl& control, MStringT<60> const& name, MStringT<60> const& caption,
                     MStringT<60> const& rootPath, char withButtons);
    ~MDirectoryDialog() override;

    // The inherited state, then "Root" and "Path"; always 1.
    char SaveState(MXmlItem& item) override;
    // The inherited state; then, while the tree takes part in the state,
    // the stored root and folder (without notification), after which the
    // tree no longer does.
    void LoadState(MXmlItem& item) override;

    // The chosen folder: the tree's selected folder, else its root.
    MStringT<60> GetPath() const;

    MDirectoryTreeControl* Tree = nullptr;
    MContainer* Custom = nullptr;
};

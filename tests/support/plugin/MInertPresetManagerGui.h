#pragma once

#include "presets/MPresetManager.h"

// A preset managers' GUI that does what a missing GUI does: no name shown,
// no window or menu (the menu answers 0), no buttons down, no clipboard.
// Tests derive from it, override what they watch and install it for a
// scope.
class MInertPresetManagerGui : public MPresetManagerGui
{
public:
    void UpdatePresetName(MPresetManager&) override {}
    void DestroyPresetWindow(MPresetManager::MPresetWindow*) override {}
    void ShowPresetWindow(MPresetManager&, MControl&, char) override {}
    char ShowRootMenu(MPresetManager&, MControl&, char) override { return 0; }
    int GetButtons(MControl&) override { return 0; }
    bool SetClipboardText(MStringT<60> const&) override { return false; }
    bool GetClipboardText(MStringT<60>&) override { return false; }
};

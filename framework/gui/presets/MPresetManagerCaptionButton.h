#pragma once

#include "content/MContent.h"
#include "core/MCaptionButton.h"
#include "events/MEvent.h"
#include "presets/MPresetManager.h"
#include "text/MString.h"

class MControl;

// The "Presets" caption button of a preset manager: a plain caption button
// (owned by the caption it is added to) that tells the manager when it goes.
// Its destructor raises OnDestroy at once, the owner as the control and the
// button as the item, before anything of the button goes; the manager's
// OnPresetButtonDestroy then forgets it and its other caption buttons.
// GUI thread.
class MPresetManager::MPresetManagerCaptionButton : public MCaptionButton
{
public:
    // The caption button with that name and content, without a linked switch
    // value.
    MPresetManagerCaptionButton(MPresetManager& manager, MStringT<60> name, MContent const& content);
    ~MPresetManagerCaptionButton() override;

    MPresetManager* GetManager() const { return manager; }

    MEvent<MOnItemParams<MCaptionButton*>, MHandlerNoAdditionals> OnDestroy;

private:
    MPresetManager* manager;
};

// What the GUI library does for a preset manager, installed from the
// library's static initialisation wherever the preset caption buttons or
// the preset window are linked in; the window's steps are the preset
// window's own (MPresetWindowInstaller).
class MPresetGui : public MPresetManagerGui
{
public:
    // Installs the library's one instance (tests put back what they
    // replaced it with).
    static void Install();

    // Refreshes the "Presets" button: nothing without the button or when it
    // shows no name. Its text content becomes the current preset's name
    // with the presets icon (single line), or the caption text with the
    // icon when there is no name; every caption button of the manager is
    // enabled exactly when the manager is bound; the caption's control of
    // the button, when the caption made it, takes the content and is
    // initialised again.
    void UpdatePresetName(MPresetManager& manager) override;
    // The root menu over control: 0 for an unbound manager. After LoadXML,
    // one entry per top-level preset (at most 100, the entry's value its
    // position), then "Add", "Presets" and, with withEdit, "Edit". A preset
    // chosen is loaded (0), "Add" adds a preset with the owner's naming
    // window (0), "Presets" answers 1, "Edit" 255, nothing chosen 0. The
    // menu runs as MModalRun runs windows: inside a host it is modeless, the
    // call answers 0 at once, and "Presets" or "Edit" open the preset window
    // when the menu closes.
    char ShowRootMenu(MPresetManager& manager, MControl& control, char withEdit) override;
    // The mouse buttons and modifiers of control's window (MControl::
    // GetButtons: 0x10 Ctrl, 0x20 Alt).
    int GetButtons(MControl& control) override;
    // The clipboard as text (MClipboard): false when it cannot be reached;
    // a clipboard without text reads as the empty text.
    bool SetClipboardText(MStringT<60> const& text) override;
    bool GetClipboardText(MStringT<60>& text) override;
    // The preset window's: MPresetWindowInstaller.
    void ShowPresetWindow(MPresetManager& manager, MControl& control, char modal) override;
    void DestroyPresetWindow(MPresetManager::MPresetWindow* window) override;

    // The value of the root menu's commands.
    static constexpr long long AddValue = 100000;
    static constexpr long long PresetsValue = 100001;
    static constexpr long long EditValue = 100002;
    // The most top-level presets the root menu offers.
    static constexpr int MenuPresets = 100;
};

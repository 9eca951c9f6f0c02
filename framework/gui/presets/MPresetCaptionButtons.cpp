// The preset manager's caption buttons ("Presets", the arrows, random,
// copy and paste, random settings), the refreshing of the name shown on
// "Presets", the root menu and the rest of what the GUI library does for a
// preset manager.
#include "presets/MPresetManagerCaptionButton.h"

#include "clipboard/MClipboard.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MControl.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "presets/MPresetManager.h"
#include "presets/MPresetWindow.h"
#include "runtime/MException.h"
#include "text/MStringCompare.h"

#include <memory>

namespace
{
namespace PresetCaption
{

// Flags of MCaptionButton::Flags.
constexpr std::uint32_t EnabledFlag = 0x2;
constexpr std::uint32_t GroupEndFlag = 0x400;
constexpr std::uint32_t TextContentFlag = 0x2000;
// The single-line text option of the name shown on "Presets".
constexpr char NameTextFlag = 0x10;

// The order keys: the caption shows its user buttons sorted by them.
constexpr std::uint8_t PresetsOrder = 156;
constexpr std::uint8_t PreviousOrder = 157;
constexpr std::uint8_t NextOrder = 158;
constexpr std::uint8_t RandomOrder = 159;
constexpr std::uint8_t SaveOrder = 160;
constexpr std::uint8_t CreateOrder = 161;
constexpr std::uint8_t ClipboardOrder = 165;
constexpr std::uint8_t RandomSettingsOrder = 166;

// The widths handed to the button control of a "Presets" button that shows
// the name: its minimal client width and its maximal width.
constexpr std::int32_t NameMinimalWidth = 100;
constexpr std::int32_t NameWidthLimit = 320;

char const* const PresetsHelp =
    "<name><img icon=presets /> Presets</name> button displays a window where you can load and manage available "
    "presets. Hold <control>Ctrl</control> when clicking to load a random preset instead.";
char const* const PreviousHelp = "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset.";
char const* const NextHelp = "<name><img icon=righttriangle> Right arrow</name> button loads the next preset.";
char const* const RandomHelp = "<name><img icon=randomize> Randomize</name> button loads a random preset.";
char const* const SaveHelp = "<name><img icon=save> Save</name> button replaces the current preset.";
char const* const CopyHelp =
    "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system clipboard.";
char const* const PasteHelp =
    "<name><img icon=clipboardpaste> Paste</name> button loads the settings from the system clipboard.";
char const* const RandomSettingsHelp =
    "<name><img icon=randomize> Random</name> button generates random settings using the existing presets.";

MContent Icon(MStdIcon::Enum icon)
{
    return MContent(icon, MSet<unsigned char>());
}

// What "Presets" shows as its text: the current preset's name (single
// line) or, without one, the manager's caption text, with the icon.
MContent NameContent(MPresetManager& manager)
{
    MStringT<60> const& name = manager.GetCurrentPreset().currentPresetName;
    if (name.IsEmpty())
        return MContent(manager.GetCaptionText(), MStdIcon::Presets, MSide::Right);
    MContent content(name, MStdIcon::Presets, MSide::Right);
    MContentData& data = content.Edit();
    data.TextFlags = MSet<char>(static_cast<char>(data.TextFlags.GetBits() | NameTextFlag));
    return content;
}

// A plain caption button of the manager: into its list, its click to the
// handler (the manager as the target, so that the handler goes with it),
// then into the window's caption.
MCaptionButton* AddButton(MPresetManager& manager, MControl& window, char const* name, MContent const& content,
                          std::uint8_t order, void (MPresetManager::*handler)(MOnNotifyParams&), char const* help)
{
    auto* const button = new MCaptionButton(MStringT<60>(name), 0);
    button->Content = content;
    button->Order = order;
    if (help != nullptr)
        button->Help = MStringT<60>(help);
    manager.GetCaptionButtons().Add(button);
    if (handler != nullptr)
        button->OnClick.Add(&manager, handler);
    window.AddUserCaptionButton(button);
    return button;
}

// MClipboard's messages for a clipboard that is there but holds no text.
bool IsEmptyClipboard(MException const& e)
{
    MStringT<60> const& message = e.GetMessage();
    return MSameUnits(message, MStringT<60>(MClipboard::SystemEmpty)) ||
           MSameUnits(message, MStringT<60>(MClipboard::Empty));
}

// Carries out a choice of the root menu (-1 for none): a preset loaded
// (read by position again: the document may have been read anew while the
// menu was open) or added; 1 for "Presets", 255 for "Edit", else 0.
char CarryOutRootChoice(MPresetManager& manager, MControl& control, long long chosen)
{
    if (chosen < 0)
        return 0;
    if (chosen < MPresetGui::AddValue)
    {
        MPresetManager::Lister lister(manager);
        MXmlItem* const preset = lister.GetItemRaw(static_cast<int>(chosen));
        manager.LoadPreset(*preset, &control);
        return 0;
    }
    if (chosen == MPresetGui::AddValue)
    {
        manager.AddPreset(control, MStringT<60>());
        return 0;
    }
    if (chosen == MPresetGui::PresetsValue)
        return 1;
    if (chosen == MPresetGui::EditValue)
        return static_cast<char>(255);
    return 0;
}
} // namespace PresetCaption
} // namespace

// ---------------------------------------------------------------------------
// The "Presets" button

MPresetManager::MPresetManagerCaptionButton::MPresetManagerCaptionButton(MPresetManager& theManager, MStringT<60> name,
                                                                         MContent const& content)
    : MCaptionButton(name, 0), manager(&theManager)
{
    Content = content;
}

MPresetManager::MPresetManagerCaptionButton::~MPresetManagerCaptionButton()
{
    MOnItemParams<MCaptionButton*> record(nullptr, Owner, 0, this);
    OnDestroy.ExecuteImmediately(record);
}

// ---------------------------------------------------------------------------
// Creating the buttons

MCaptionButton* MPresetManager::CreateCaptionButton(MControl& window, int showNameValue, char simpleMenu,
                                                    char withRandom, char withNavigation)
{
    showName = showNameValue > 0 ? 1 : 0;
    MContent const text = showName != 0 ? PresetCaption::NameContent(*this) : MContent();

    auto* const presets =
        new MPresetManagerCaptionButton(*this, MStringT<60>("Presets"), PresetCaption::Icon(MStdIcon::Presets));
    presetsButton = presets;
    captionButtons.Add(presets);
    presets->Order = PresetCaption::PresetsOrder;
    presets->OnDestroy.Add(this, &MPresetManager::OnPresetButtonDestroy);
    if (showName != 0)
    {
        presets->AdaptiveContent = text;
        presets->Flags |= PresetCaption::TextContentFlag;
        presets->MinimalWidth = PresetCaption::NameMinimalWidth;
        presets->WidthLimit = PresetCaption::NameWidthLimit;
    }
    presets->OnClick.Add(this,
                         simpleMenu != 0 ? &MPresetManager::OnSelectPresetSimple : &MPresetManager::OnSelectPreset);
    window.AddUserCaptionButton(presets);
    presets->Help = MStringT<60>(PresetCaption::PresetsHelp);

    MCaptionButton* last = presets;
    if (withNavigation != 0)
    {
        PresetCaption::AddButton(*this, window, "Previous", PresetCaption::Icon(MStdIcon::LeftTriangle),
                                 PresetCaption::PreviousOrder, &MPresetManager::OnLoadPreviousPreset,
                                 PresetCaption::PreviousHelp);
        last = PresetCaption::AddButton(*this, window, "Next", PresetCaption::Icon(MStdIcon::RightTriangle),
                                        PresetCaption::NextOrder, &MPresetManager::OnLoadNextPreset,
                                        PresetCaption::NextHelp);
    }
    if (withRandom != 0)
        last = PresetCaption::AddButton(*this, window, "Random", PresetCaption::Icon(MStdIcon::Randomize),
                                        PresetCaption::RandomOrder, &MPresetManager::OnSelectRandomPreset,
                                        PresetCaption::RandomHelp);
    if (withNavigation != 0 && showName != 0 && MWindows::EnableSecretFeatures)
    {
        PresetCaption::AddButton(*this, window, "Save", PresetCaption::Icon(MStdIcon::Save), PresetCaption::SaveOrder,
                                 &MPresetManager::OnReplaceCurrentPreset, PresetCaption::SaveHelp);
        last = PresetCaption::AddButton(*this, window, "Create", PresetCaption::Icon(MStdIcon::Add),
                                        PresetCaption::CreateOrder, &MPresetManager::OnCreatePreset, nullptr);
    }
    last->Flags |= PresetCaption::GroupEndFlag;
    return presets;
}

void MPresetManager::CreateCaptionButtonsCopyPaste(MControl& window)
{
    PresetCaption::AddButton(*this, window, "Copy", PresetCaption::Icon(MStdIcon::ClipboardCopy),
                             PresetCaption::ClipboardOrder, &MPresetManager::OnClipboardCopy, PresetCaption::CopyHelp);
    MCaptionButton* const paste = PresetCaption::AddButton(
        *this, window, "Paste", PresetCaption::Icon(MStdIcon::ClipboardPaste), PresetCaption::ClipboardOrder,
        &MPresetManager::OnClipboardPaste, PresetCaption::PasteHelp);
    paste->Flags |= PresetCaption::GroupEndFlag;
}

MCaptionButton* MPresetManager::CreateCaptionButtonRandom(MControl& window, char asText, char connect)
{
    MContent const content = asText != 0 ? MContent("Random", MSet<char>(MContent::SingleLineCentred))
                                         : PresetCaption::Icon(MStdIcon::Randomize);
    MCaptionButton* const button = PresetCaption::AddButton(
        *this, window, "Random", content, PresetCaption::RandomSettingsOrder,
        connect != 0 ? &MPresetManager::OnRandomizeHandler : nullptr, PresetCaption::RandomSettingsHelp);
    button->Flags |= PresetCaption::GroupEndFlag;
    return button;
}

// ---------------------------------------------------------------------------
// What the GUI library does for a manager

void MPresetGui::UpdatePresetName(MPresetManager& manager)
{
    MPresetManager::MPresetManagerCaptionButton* const presets = manager.GetPresetsButton();
    if (presets == nullptr || manager.GetShowName() == 0)
        return;
    MContent const content = PresetCaption::NameContent(manager);
    presets->AdaptiveContent = content;
    bool const enabled = manager.IsBound();
    auto enable = [enabled](MCaptionButton& button)
    {
        if (enabled)
            button.Flags |= PresetCaption::EnabledFlag;
        else
            button.Flags &= ~PresetCaption::EnabledFlag;
    };
    MPointerList<MCaptionButton, 8>& buttons = manager.GetCaptionButtons();
    for (int i = 0; i < buttons.GetCount(); ++i)
        enable(*buttons[i]);
    enable(*presets);
    if (auto* const control = dynamic_cast<MButton*>(presets->Control))
    {
        control->SetAdaptiveContent(content);
        control->Initialize();
    }
}

char MPresetGui::ShowRootMenu(MPresetManager& manager, MControl& control, char withEdit)
{
    if (!manager.IsBound())
        return 0;
    manager.LoadXML();
    MPresetManager::Lister lister(manager);
    MStaticListC<MContent, 0> contents;
    lister.GetContents(control, contents, MenuPresets);

    auto menu = std::make_unique<MMenu>(control, MStringT<60>());
    {
        for (int i = 0; i < contents.GetCount(); ++i)
        {
            auto* const item = new MMenuItem(contents[i].GetText(), MStdIcon::Enum(-1), i, 0);
            item->Content = contents[i];
            menu->AddItem(item);
        }
        menu->AddItem(new MMenuItem(MStringT<60>("Add"), MStringT<60>("Creates a new preset using current settings."),
                                    MStdIcon::Add, AddValue));
        menu->AddItem(new MMenuItem(MStringT<60>("Presets"), MStringT<60>("Displays a full presets window."),
                                    MStdIcon::Presets, PresetsValue));
        if (withEdit != 0)
            menu->AddItem(new MMenuItem(MStringT<60>("Edit"), MStringT<60>("Displays an editor for current settings."),
                                        MStdIcon::Pencil, EditValue));
    }
    // The choice is carried out when the menu closes. Run blocking, the
    // answer goes back to the caller; inside a host the call has answered 0
    // long before, and a choice that asks for the preset window opens it
    // here, as the caller would have.
    bool const modeless = MModalRun::IsModeless(control);
    auto const answer = std::make_shared<char>(0);
    MModalRun::Open(control, std::move(menu),
                    [&manager, &control, answer, modeless](MMenu& closed)
                    {
                        *answer = PresetCaption::CarryOutRootChoice(manager, control, closed.Result);
                        if (modeless && *answer != 0)
                            manager.ShowPresetWindow(control, 0);
                    });
    return *answer;
}

int MPresetGui::GetButtons(MControl& control)
{
    return control.GetButtons();
}

bool MPresetGui::SetClipboardText(MStringT<60> const& text)
{
    try
    {
        MClipboard::Set(text);
        return true;
    }
    catch (MException const&)
    {
        return false;
    }
}

bool MPresetGui::GetClipboardText(MStringT<60>& text)
{
    try
    {
        text = MClipboard::Get();
        return true;
    }
    catch (MException const& e)
    {
        text = MStringT<60>();
        return PresetCaption::IsEmptyClipboard(e);
    }
}

void MPresetGui::ShowPresetWindow(MPresetManager& manager, MControl& control, char modal)
{
    MPresetWindowInstaller::ShowPresetWindow(manager, control, modal);
}

void MPresetGui::DestroyPresetWindow(MPresetManager::MPresetWindow* window)
{
    MPresetWindowInstaller::DestroyPresetWindow(window);
}

void MPresetGui::Install()
{
    MPresetManagerGui::Installed.Install(&MProcessService<MPresetGui>());
}

namespace
{
namespace PresetCaption
{
// In place as soon as the caption buttons are linked in: a manager with
// buttons in a caption always has its GUI.
struct HookInstaller
{
    HookInstaller() { MPresetGui::Install(); }
} const PresetGuiInstaller;
} // namespace PresetCaption
} // namespace

#pragma once

#include "events/MEvent.h"
#include "containers/MTagSet.h"

// The record of the keyboard-shortcut event: the key pressed, and the
// attachment of the handler being called (copied in before each call).
struct MOnKeyboardShortcutParams : MEventParams
{
    MControl* Control = nullptr;
    long long Value = 0;
    int KeyCode = 0;
    unsigned char Modifiers = 0;
    unsigned char Extra = 0;
    int AttachmentKind = 0;
    MTagObject* Attachment = nullptr;

    MOnKeyboardShortcutParams() = default;
    MOnKeyboardShortcutParams(MControl* control, int keyCode, unsigned char modifiers, unsigned char extra = 0)
        : Control(control), KeyCode(keyCode), Modifiers(modifiers), Extra(extra)
    {
    }
};

// The shortcut kept in front of each handler of the keyboard-shortcut event
// (MEvent<MOnKeyboardShortcutParams, MKeyboardShortcut>): a handler runs
// only for its key code, its modifiers (exactly, or at least these with
// AllowExtraModifiers) and its extra byte. A shortcut may carry an attached
// object; an owned one is deleted when the shortcut, and so the handler,
// goes. Moving a shortcut moves the ownership; shortcuts are not copied.
// Used under the event lock like every handler.
class MKeyboardShortcut
{
public:
    enum AttachmentKind
    {
        NoAttachment = 0,
        Borrowed = 1,
        Owned = 2
    };

    static constexpr bool Filters = true;

    int KeyCode = 0;
    unsigned char Modifiers = 0;
    unsigned char AllowExtraModifiers = 0;
    unsigned char Extra = 0;

    MKeyboardShortcut() = default;
    MKeyboardShortcut(int keyCode, unsigned char modifiers, bool allowExtraModifiers = false, unsigned char extra = 0)
        : KeyCode(keyCode), Modifiers(modifiers), AllowExtraModifiers(allowExtraModifiers ? 1 : 0), Extra(extra)
    {
    }
    MKeyboardShortcut(MKeyboardShortcut&& other) noexcept;
    MKeyboardShortcut& operator=(MKeyboardShortcut&& other) noexcept;
    MKeyboardShortcut(MKeyboardShortcut const&) = delete;
    MKeyboardShortcut& operator=(MKeyboardShortcut const&) = delete;
    ~MKeyboardShortcut();

    // Attaches object, owned or borrowed; a previous owned attachment is
    // deleted.
    void Attach(MTagObject* object, bool owned);
    int GetAttachmentKind() const { return m_AttachmentKind; }
    MTagObject* GetAttachment() const { return m_Attachment; }

    // Execute clears the three lowest modifier bits of a record before
    // looking for a matching handler.
    static void Normalize(MOnKeyboardShortcutParams& record) { record.Modifiers &= static_cast<unsigned char>(~7u); }
    bool Matches(MOnKeyboardShortcutParams const& record) const;
    // Hands this shortcut's attachment to the record before the call.
    void Prepare(MOnKeyboardShortcutParams& record) const
    {
        record.AttachmentKind = m_AttachmentKind;
        record.Attachment = m_Attachment;
    }

private:
    void Release() noexcept;

    int m_AttachmentKind = NoAttachment;
    MTagObject* m_Attachment = nullptr;
};

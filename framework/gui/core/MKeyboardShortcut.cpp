#include "core/MKeyboardShortcut.h"

#include <utility>

MKeyboardShortcut::MKeyboardShortcut(MKeyboardShortcut&& other) noexcept
    : KeyCode(other.KeyCode), Modifiers(other.Modifiers), AllowExtraModifiers(other.AllowExtraModifiers),
      Extra(other.Extra), m_AttachmentKind(std::exchange(other.m_AttachmentKind, NoAttachment)),
      m_Attachment(std::exchange(other.m_Attachment, nullptr))
{
}

MKeyboardShortcut& MKeyboardShortcut::operator=(MKeyboardShortcut&& other) noexcept
{
    if (this != &other)
    {
        Release();
        KeyCode = other.KeyCode;
        Modifiers = other.Modifiers;
        AllowExtraModifiers = other.AllowExtraModifiers;
        Extra = other.Extra;
        m_AttachmentKind = std::exchange(other.m_AttachmentKind, NoAttachment);
        m_Attachment = std::exchange(other.m_Attachment, nullptr);
    }
    return *this;
}

MKeyboardShortcut::~MKeyboardShortcut()
{
    Release();
}

void MKeyboardShortcut::Attach(MTagObject* object, bool owned)
{
    if (object == m_Attachment)
    {
        m_AttachmentKind = object == nullptr ? NoAttachment : (owned ? Owned : Borrowed);
        return;
    }
    Release();
    m_Attachment = object;
    m_AttachmentKind = object == nullptr ? NoAttachment : (owned ? Owned : Borrowed);
}

bool MKeyboardShortcut::Matches(MOnKeyboardShortcutParams const& record) const
{
    if (record.Extra != Extra || record.KeyCode != KeyCode)
        return false;
    if (AllowExtraModifiers)
        return (record.Modifiers & Modifiers) == Modifiers;
    return record.Modifiers == Modifiers;
}

void MKeyboardShortcut::Release() noexcept
{
    MTagObject* const object = std::exchange(m_Attachment, nullptr);
    int const kind = std::exchange(m_AttachmentKind, NoAttachment);
    if (kind == Owned)
        delete object;
}

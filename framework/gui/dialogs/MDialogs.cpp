#include "dialogs/MDialogs.h"

#include "MPluginHooks.h"
#include "MX11MessageBox.h"
#include "content/MContent.h"
#include "text/MEncoding.h"

#include <cstdio>
#include <string>

void (*MDialogHooks::ShowInfo)(MControl*, MContent&, MStringT<60> const&) = nullptr;
void (*MDialogHooks::ShowError)(MControl*, MContent&, MStringT<60> const&) = nullptr;
MStringT<60> (*MFileDialog::Run)(MControl&, char, MStringT<60> const&, MFileFilter*) = nullptr;

void MShowInfo(MControl* window, MContent& content, MStringT<60> const& title)
{
    if (MDialogHooks::ShowInfo != nullptr)
        MDialogHooks::ShowInfo(window, content, title);
}

void MShowError(MControl* control, MContent& content, MStringT<60> const& caption)
{
    if (MDialogHooks::ShowError != nullptr)
        MDialogHooks::ShowError(control, content, caption);
    else
        MPluginShowMessage(content.GetText());
}

void MShowError(MControl* control, MStringT<60> const& message, MStringT<60> const& caption)
{
    MContent content(message, MSet<char>(0x18));
    MShowError(control, content, caption);
}

namespace MDialogsDetail
{
void ShowBox(char const* kind, MStringT<60> const& text, MStringT<60> const& title)
{
    if (MX11MessageBox::Show(text, title))
        return;
    std::u16string units;
    for (int i = 0; i < text.GetLength(); ++i)
        units.push_back(char16_t(text[i]));
    std::string bytes(units.size() * 3, '\0');
    bytes.resize(std::size_t(MEncoding::EncodeUTF8(units.data(), std::int64_t(units.size()),
                                                   reinterpret_cast<std::uint8_t*>(bytes.data()))));
    std::fprintf(stderr, "%s: %s\n", kind, bytes.c_str());
    std::fflush(stderr);
}
} // namespace MDialogsDetail

void MShowMessageBox(MStringT<60> const& text)
{
    MDialogsDetail::ShowBox("message", text, MStringT<60>("Message"));
}

void MShowFatalError(MStringT<60> const& text)
{
    MDialogsDetail::ShowBox("error", text, MStringT<60>("Error"));
}

MStringT<60> MFileDialog::ShowSystemFileDialog(MControl& control, char save, MStringT<60> const& title,
                                               MFileFilter* filter)
{
    if (Run == nullptr)
        return MStringT<60>();
    return Run(control, save, title, filter);
}

/*
 * Sends each information or error message to one presenter, looked up anew per call: Installed,
 * then Windows, then a process-wide fallback. The base methods forward to Windows, so a presenter
 * that overrides one of them still opens the framework's windows for the other.
 */
#include "core/MDialogPresenter.h"

#include "MPluginServices.h"
#include "content/MContent.h"

constinit MServiceSlot<MDialogPresenter> MDialogPresenter::Installed;
constinit MServiceSlot<MDialogPresenter> MDialogPresenter::Windows;

void MDialogPresenter::ShowInfo(MControl* window, MContent& content, MStringT<60> const& title)
{
    // The test against this keeps a presenter that sits in Windows and inherits this default from
    // calling itself without end.
    if (MDialogPresenter* const windows = Windows.Get(); windows != nullptr && windows != this)
        windows->ShowInfo(window, content, title);
}

void MDialogPresenter::ShowError(MControl* control, MContent& content, MStringT<60> const& caption)
{
    if (MDialogPresenter* const windows = Windows.Get(); windows != nullptr && windows != this)
        windows->ShowError(control, content, caption);
    else
        MPluginShowMessage(content.GetText());
}

namespace MDialogPresenterDetail
{
// The test's presenter, else the framework's windows, else the defaults
// above.
MDialogPresenter& Presenter()
{
    // Adds nothing to the defaults; since it is reached only with both slots empty, ShowInfo does
    // nothing and ShowError passes the text on without its caption.
    struct Fallback final : MDialogPresenter
    {
    };
    if (MDialogPresenter* const presenter = MDialogPresenter::Installed.Get())
        return *presenter;
    if (MDialogPresenter* const windows = MDialogPresenter::Windows.Get())
        return *windows;
    return MProcessService<Fallback>();
}
} // namespace MDialogPresenterDetail

void MShowInfo(MControl* window, MContent& content, MStringT<60> const& title)
{
    MDialogPresenterDetail::Presenter().ShowInfo(window, content, title);
}

void MShowError(MControl* control, MContent& content, MStringT<60> const& caption)
{
    MDialogPresenterDetail::Presenter().ShowError(control, content, caption);
}

void MShowError(MControl* control, MStringT<60> const& message, MStringT<60> const& caption)
{
    // Lives only until the call returns, so a presenter must not keep a reference to it.
    MContent content(message, MSet<char>(0x18));
    MShowError(control, content, caption);
}

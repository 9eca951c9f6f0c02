#pragma once

#include "dialogs/MDialogs.h"

// Installs itself as the dialog presenter for its lifetime and hands what
// would be shown to the given functions instead of opening the windows; a
// kind without a function still opens its window.
class MDialogRecorder : public MDialogPresenter
{
public:
    using Show = void (*)(MControl* control, MContent& content, MStringT<60> const& title);

    MDialogRecorder(Show info, Show error) : info(info), error(error), scope(MDialogPresenter::Installed, *this) {}

    void ShowInfo(MControl* window, MContent& content, MStringT<60> const& title) override
    {
        if (info != nullptr)
            info(window, content, title);
        else
            MDialogPresenter::ShowInfo(window, content, title);
    }
    void ShowError(MControl* control, MContent& content, MStringT<60> const& caption) override
    {
        if (error != nullptr)
            error(control, content, caption);
        else
            MDialogPresenter::ShowError(control, content, caption);
    }

private:
    Show info;
    Show error;
    MScopedService<MDialogPresenter> scope;
};

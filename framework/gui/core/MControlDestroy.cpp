// Closing windows and destroying controls: sub-controls go first, then the
// control leaves its window, its parent and the registry, and a window's
// system window goes last.
#include "core/MControl.h"

#include "core/MCaptionButton.h"
#include "core/MControlPrivate.h"
#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "core/MLayoutBase.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

using MControlPrivate::IndexOf;

namespace MControlDestroy
{
// Every control of the tree under root (root included), depth first.
template <class F>
void ForEachInTree(MControl& root, F&& f)
{
    f(root);
    for (int i = 0; i < root.SubControls.GetCount(); ++i)
        ForEachInTree(*root.SubControls[i], f);
}

bool Contains(MControl const& root, MControl const* control)
{
    for (MControl const* c = control; c != nullptr; c = c->Parent)
        if (c == &root)
            return true;
    return false;
}

// Marks the window modal (modeless: ShowModal's kind, which runs no loop of
// its own), clears its result and shows it; a window that closes when it
// loses the focus does not close while it is being shown.
void ShowAsModal(MControl& window, bool modeless)
{
    window.Set(MControl::ControlFlag::Modal, true);
    window.Set(MControl::WindowFlag::ModelessModal, modeless);
    bool const closeOnDeactivation = window.Has(MControl::WindowFlag::CloseOnDeactivation);
    window.Set(MControl::WindowFlag::CloseOnDeactivation, false);
    window.ModalResult = MModalValue::None;
    window.Show();
    if (closeOnDeactivation)
        window.Set(MControl::WindowFlag::CloseOnDeactivation, true);
}
} // namespace MControlDestroy

void MControl::Close()
{
    for (int i = 0; i < OwnedWindows.GetCount(); ++i)
        OwnedWindows[i]->Close();
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (!Has(ControlFlag::Modal))
        CloseWindow();
    else if (Has(WindowFlag::ModelessModal))
    {
        if (Has(ControlFlag::HasSystemWindow))
        {
            ModalResult = MModalValue::Cancel;
            CloseWindow();
        }
    }
    else if (Has(ControlFlag::HasSystemWindow) && system != nullptr)
        system->EndModal(*this, MModalValue::Cancel);
}

void MControl::CloseWindow()
{
    for (int i = 0; i < OwnedWindows.GetCount(); ++i)
        OwnedWindows[i]->CloseWindow();
    if (!Has(ControlFlag::Visible))
        return;
    Hide();
    Set(WindowFlag::Shown, false);
    if (OwnerWindow != nullptr)
        OwnerWindow->Activate();
    ExecuteOnClose();
}

void MControl::ExecuteOnClose()
{
    OnClose.Execute(&MEventProcessor::Global, MOnNotifyParams(nullptr, this));
}

int MControl::DoModal()
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (!Has(ControlFlag::HasSystemWindow) || system == nullptr)
        return MModalValue::Cancel;
    // A host callback inside the nested loop may open the same dialog
    // again: the loop under way stays the only one of the window.
    if (Has(ControlFlag::Modal) && !Has(WindowFlag::ModelessModal))
        return MModalValue::Cancel;
    MControlDestroy::ShowAsModal(*this, false);
    system->DoModal(*this);
    Set(ControlFlag::Modal, false);
    Set(WindowFlag::Shown, false);
    Hide();
    if (OwnerWindow != nullptr)
    {
        OwnerWindow->ModalResult = MModalValue::None;
        OwnerWindow->Activate();
    }
    return ModalResult;
}

void MControl::ShowModal()
{
    MControlDestroy::ShowAsModal(*this, true);
}

void MControl::EndModal(MModalValue::Enum value)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (!Has(ControlFlag::HasSystemWindow))
        return;
    if (Has(ControlFlag::Modal) && !Has(WindowFlag::ModelessModal))
    {
        if (system != nullptr)
            system->EndModal(*this, value);
        return;
    }
    ModalResult = value;
    CloseWindow();
}

void MControl::DestroySystemWindow()
{
    if (!Has(ControlFlag::HasSystemWindow))
        return;
    Set(ControlFlag::HasSystemWindow, false);
    if (MWindows* registry = MWindows::Instance)
        if (int const i = IndexOf(registry->Windows, this); i >= 0)
            registry->Windows.Delete(i);
    if (OwnerWindow != nullptr)
        if (int const i = IndexOf(OwnerWindow->OwnedWindows, this); i >= 0)
            OwnerWindow->OwnedWindows.Delete(i);
    if (MWindowSystem* system = MWindows::GetWindowSystem())
        system->DestroyWindowControl(*this);
}

bool MControl::IsWindowVisible() const
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (system == nullptr || !Window->Has(ControlFlag::HasSystemWindow))
        return false;
    return system->IsVisible(*Window) != 0;
}

void MControl::ReleaseCapturePath()
{
    MControl* top = this;
    for (MControl* c = this; c != nullptr; c = c->Parent)
    {
        c->CaptureChild = nullptr;
        top = c;
    }
    if (MWindowSystem* system = MWindows::GetWindowSystem();
        system != nullptr && top->Has(ControlFlag::HasSystemWindow))
        system->SetMouseCapture(*top, 0);
}

bool MControl::DestroyControls(int first)
{
    if (!IsTopLevel() && CaptureChild != nullptr)
        ReleaseCapturePath();
    if (ClientControl != nullptr)
    {
        ClientControl->Set(ControlFlag::IsClientControl, false);
        ClientControl = nullptr;
    }
    Layouts.Clear();
    if (first == 0)
        DeInitializeStyle();
    MControl* const focus = Window->FocusControl;
    bool focusDeleted = false;
    int i = first < 0 ? 0 : first;
    while (i < SubControls.GetCount())
    {
        MControl* const sub = SubControls[i];
        if (first > 0 && sub->Has(ControlFlag::KeepOnPartialDestroy))
        {
            ++i;
            continue;
        }
        if (CaptureChild == sub && sub->CaptureChild == nullptr)
            sub->ReleaseCapturePath();
        // Against the focus on entry: every recursive call resets the
        // window's focus, so a later sub-control would never match it.
        if (!focusDeleted && focus != nullptr && MControlDestroy::Contains(*sub, focus))
            focusDeleted = true;
        focusDeleted = sub->DestroyControls(0) || focusDeleted;
        delete sub;
    }
    Window->FocusControl = nullptr;
    Offset = {0, 0};
    NextInChain = PrevInChain = FocusControl = FocusChild = HoverChild = CaptureChild = nullptr;
    DefaultButtons.Clear();
    return focusDeleted;
}

// Clears what window's tree keeps of this control or of a control under
// it: the focus, hover and capture paths, the chain and the default
// buttons. The chain is opened at the departing sub-tree; the next pass
// rebuilds it.
void MControl::ForgetInWindow(MControl& window)
{
    MControl* const self = this;
    if (MControlDestroy::Contains(*self, window.FocusControl))
        window.FocusControl = nullptr;
    MControlDestroy::ForEachInTree(
        window,
        [self](MControl& c)
        {
            if (c.HoverChild == self)
                c.HoverChild = nullptr;
            if (c.CaptureChild == self)
                c.CaptureChild = nullptr;
            if (c.FocusChild == self)
                c.FocusChild = nullptr;
            if (c.NextInChain != nullptr && MControlDestroy::Contains(*self, c.NextInChain) &&
                !MControlDestroy::Contains(*self, &c))
                c.NextInChain = nullptr;
            if (c.PrevInChain != nullptr && MControlDestroy::Contains(*self, c.PrevInChain) &&
                !MControlDestroy::Contains(*self, &c))
                c.PrevInChain = nullptr;
        });
    MControlDestroy::ForEachInTree(*self,
                                   [&window](MControl& c)
                                   {
                                       for (int i = window.DefaultButtons.GetCount() - 1; i >= 0; --i)
                                           if (window.DefaultButtons[i] == &c)
                                               window.DefaultButtons.Delete(i);
                                   });
}

MControl::~MControl()
{
    MControlPrivate::DispatchFrame::Forget(*this);
    if (Has(ControlFlag::Root))
        return;
    MOnNotifyParams record(nullptr, this);
    OnDestroy.ExecuteImmediately(record);
    // A drag from this control ends with it: no later move or drop may
    // ask a gone source.
    if (MWindows::Instance != nullptr && MWindows::Instance->DragSource == this)
        MWindows::Instance->DragSource = nullptr;
    if (Has(ControlFlag::QueuedForInvalidate) && MWindows::Instance != nullptr)
        MWindows::Instance->NotifyDestroyControl(*this);
    Window->FocusControl = nullptr;
    Offset = {0, 0};
    NextInChain = PrevInChain = FocusControl = FocusChild = HoverChild = CaptureChild = nullptr;
    DefaultButtons.Clear();
    if (IsTopLevel())
    {
        Set(WindowFlag::AutoSaveState, false);
        while (OwnedWindows.GetCount() > 0)
        {
            MControl* const owned = OwnedWindows[0];
            OwnedWindows.Delete(0);
            owned->OwnerWindow = nullptr;
            owned->Close();
        }
        if (Has(ControlFlag::HasSystemWindow) && IsWindowVisible())
            CloseWindow();
    }
    if (Layout != nullptr)
        Layout->Delete(*this);
    Layouts.Clear();
    DeInitializeStyle();
    for (int i = 0; i < UserCaptionButtons.GetCount(); ++i)
        delete UserCaptionButtons[i];
    UserCaptionButtons.Clear();
    while (SubControls.GetCount() > 0)
        delete SubControls[0];
    if (Parent != nullptr)
    {
        if (Parent->ClientControl == this)
            Parent->ClientControl = nullptr;
        MControl& window = *Window;
        ForgetInWindow(window);
        // Linked partners forget this control; the collapse ring closes
        // over it.
        MControlDestroy::ForEachInTree(window,
                                       [this](MControl& c)
                                       {
                                           if (c.LinkedControl == this)
                                               c.LinkedControl = nullptr;
                                           if (c.LabelControl == this)
                                               c.LabelControl = nullptr;
                                           if (c.CollapseLink == this)
                                               c.CollapseLink = CollapseLink == &c ? nullptr : CollapseLink;
                                       });
        Parent->SubControls.Delete(IndexOf(Parent->SubControls, this));
    }
    if (IsTopLevel())
    {
        DestroySystemWindow();
        // A window without a system window is still listed by its owner.
        if (OwnerWindow != nullptr)
            if (int const i = IndexOf(OwnerWindow->OwnedWindows, this); i >= 0)
                OwnerWindow->OwnedWindows.Delete(i);
    }
    delete Renderer;
    Renderer = nullptr;
}

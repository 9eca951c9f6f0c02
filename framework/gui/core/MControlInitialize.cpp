// The initialisation passes of a window and its controls.
#include "core/MControl.h"

#include "core/MCaptionButton.h"
#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

// Nothing happens while the window's Initialized flag is down, so calls made before the first
// pass, or from inside the part of a pass that lowers it, are dropped. A top-level control repeats
// the whole pass; a nested one, if visible, only lays out its own subtree.
void MControl::Initialize()
{
    if (!Window->Has(ControlFlag::Initialized))
        return;
    if (IsTopLevel())
        FirstInitialize();
    else if (Has(ControlFlag::Visible))
    {
        Invalidate();
        InitializeAllControls();
    }
}

void MControl::ReInitializeAfterChange()
{
    Initialize();
}

void MControl::FirstInitialize()
{
    // Steps below can call back into SetSize, which starts this pass again for an initialized
    // window; the flag turns such nested calls into no-ops.
    if (Has(ControlFlag::Initializing))
        return;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    bool stateLoaded = false;
    for (;;)
    {
        // While this flag is down, the SetSize at the end of DetectMinimalSize stores the size
        // without starting a layout.
        Window->Set(ControlFlag::Initialized, false);
        Set(ControlFlag::Initializing, true);
        if (system != nullptr && Has(ControlFlag::HasSystemWindow))
            system->InitializeWindowControl(*this);
        if (ControlType != 1 && ControlType != 2 && ControlType != 23)
            ControlType = 2;
        if (Has(WindowFlag::AutoSaveState) && !Has(WindowFlag::StateLoaded))
        {
            LoadState();
            Set(WindowFlag::StateLoaded, true);
            // StateLoaded stops a second load, while this local survives a repeat of the loop and
            // still tells the centring step that the state came from this call.
            stateLoaded = true;
        }
        MStyle* const style = GetWindowStyle();
        if (style != nullptr && IsCollapsed())
            CollapsedSize = style->GetCollapsedControlSize(*this);
        ActualiseControlChain();
        // Measuring is skipped until ReInitialize, DPIChanged or a redetection clears
        // MinimalSizeDetected. SetupDefaultSize must come first, because measuring otherwise only
        // lets an automatic size grow.
        if ((Has(ControlFlag::AutoDetectMinimalWidth) || Has(ControlFlag::AutoDetectMinimalHeight)) &&
            !Has(ControlFlag::MinimalSizeDetected))
        {
            SetupDefaultSize();
            DetectMinimalSize();
            Set(ControlFlag::MinimalSizeDetected, true);
            if (Has(WindowFlag::AutoDetectResizability))
            {
                int const resizability = DetectResizability();
                // Bit 1 stands for X and bit 2 for Y, so a result of 1 makes the window resizable
                // in width only.
                Set(WindowFlag::ResizableX, (resizability & 1) != 0);
                Set(WindowFlag::ResizableY, (resizability & 2) != 0);
            }
        }
        Window->Set(ControlFlag::Initialized, true);
        bool const mayStayMaximized = IsTopLevel() && (CaptionButtons & 2) != 0 && !IsCollapsed() &&
                                      Has(WindowFlag::ResizableX) && Has(WindowFlag::ResizableY);
        if (!mayStayMaximized && system != nullptr && Has(ControlFlag::HasSystemWindow) && system->IsMaximized(*this) &&
            (Has(WindowFlag::ResizableX) || Has(WindowFlag::ResizableY)))
        {
            system->SetMouseCapture(*this, 0);
            system->UnMaximize(*this);
            ResizeEdges = 0;
            Set(WindowFlag::MoveRunning, false);
        }
        if (Has(WindowFlag::MoveToScreenCenter))
        {
            // A position read from the window's state file wins.
            if (!(stateLoaded && Has(WindowFlag::PositionRestored)))
                MoveToScreenCenter();
            Set(WindowFlag::MoveToScreenCenter, false);
        }
        // If a step above switched the style, sizes taken from the old one no longer fit, so the
        // pass starts over.
        if (GetWindowStyle() != style)
        {
            Set(ControlFlag::Initializing, false);
            continue;
        }
        break;
    }
    InitializeAllControls();
    Set(ControlFlag::Initializing, false);
    Invalidate();
    if (Has(ControlFlag::HasSystemWindow))
        UpdateSystemWindowPositionAndSize();
    UpdateCursor();
}

void MControl::InitializeAllControls()
{
    if (!Window->Has(ControlFlag::Initialized))
        return;
    // The parent goes first, since the children's positions and visible rectangles are computed
    // from its own.
    InitializeControl();
    for (int i = 0; i < SubControls.GetCount(); ++i)
        if (SubControls[i]->Has(ControlFlag::Visible))
            SubControls[i]->InitializeAllControls();
}

void MControl::InitializeControl()
{
    InitializeState();
    for (int i = 0; i < UserCaptionButtons.GetCount(); ++i)
        UserCaptionButtons[i]->InitializeControl();
    if (MStyle* style = GetWindowStyle())
        style->InitControl(*this);
    if (Window->Renderer != nullptr)
        Window->Renderer->InitControl(*this);
    Set(ControlFlag::StyleInitialized, true);
    ExecuteLayout();
    ComputeVisibleRect();
}

void MControl::ReInitialize()
{
    // Measuring keeps the larger of Size and the minimum: a width of 200 with a minimum of 120
    // would stay 200, but starting from 0 it becomes 120.
    if (Has(ControlFlag::AutoSize))
        Size = {0, 0};
    if (!Window->Has(ControlFlag::Initialized))
    {
        DetectMinimalSize();
        return;
    }
    Set(ControlFlag::MinimalSizeDetected, false);
    ReInitializeAfterChange();
}

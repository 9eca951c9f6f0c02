/*
 * Builds and rearranges the tree of controls and serves the plug-in core's calls on it. Each
 * control holds its parent, its sub-controls and the window at the top of its tree, and that
 * window holds the focus, hover and capture pointers for everything below it. Moving a control
 * therefore means updating the parent's list, the Window pointer of the sub-tree and the window's
 * pointers together. The control chain is a separate ring through the tree, which has to be built
 * again after such a move. Static initialisation installs the plug-in services.
 */
#include "core/MControl.h"

#include "MPluginServices.h"
#include "core/MControlPrivate.h"
#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "core/MLayoutBase.h"
#include "runtime/MException.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

using MControlPrivate::IndexOf;

bool MControl::CloseModalWindowsOnDeactivation = false;

namespace MControlDefaults
{
// The one is 64 bits wide before the shift, so that bit 63 can be formed; a plain int could not
// hold it.
constexpr std::uint64_t Bit(int n)
{
    return std::uint64_t(1) << n;
}
// Flags set at construction, and bits 0-28 of WindowFlags.
constexpr std::uint64_t InitialFlags = Bit(1) | Bit(2) | Bit(8) | Bit(11) | Bit(21) | Bit(22) | Bit(29) | Bit(30) |
                                       Bit(31) | Bit(39) | Bit(40) | Bit(44) | Bit(48) | Bit(50) | Bit(52) | Bit(53) |
                                       Bit(55) | Bit(63);
constexpr std::uint32_t InitialWindowFlags = 1u << 0 | 1u << 10 | 1u << 11 | 1u << 12 | 1u << 13 | 1u << 14 | 1u << 15 |
                                             1u << 19 | 1u << 21 | 1u << 23 | 1u << 24 | 1u << 25 | 1u << 26;
// The mask 0x1fffffff: construction replaces bits 0 to 28 and leaves bits 29 to 31 of WindowFlags
// as they were.
constexpr std::uint32_t ConstructedWindowBits = (1u << 29) - 1;
} // namespace MControlDefaults

MControl::MControl()
{
    SetupStateDefaults();
    Set(ControlFlag::Root, true);
    Window = this;
}

MControl::MControl(MControl& parent, MStringT<60> const& id)
{
    // Must come before the assignments below, since it writes defaults into ID, Colorize, Position
    // and Size as well.
    SetupStateDefaults();
    ID = id;
    Module = parent.Module;
    // Under the root a control is a window of its own and is not entered in the root's
    // SubControls. Any other parent lists it and shares its Window.
    if (parent.Has(ControlFlag::Root))
        Window = this;
    else
    {
        Parent = &parent;
        Window = parent.Window;
        parent.SubControls.Add(this);
    }
    Colorize = parent.Colorize;
    Position = {0, 0};
    Size = {0, 0};
}

void MControl::SetupStateDefaults()
{
    ID = "IDNotDefined";
    Flags = MControlDefaults::InitialFlags;
    // The static setting is read once here, so changing it later affects only controls built
    // afterwards.
    WindowFlags = (WindowFlags & ~MControlDefaults::ConstructedWindowBits) | MControlDefaults::InitialWindowFlags |
                  (CloseModalWindowsOnDeactivation ? 1u << WindowFlag::CloseOnDeactivation : 0u);
    SortIndex = 0;
    Position = Size = MinimalSize = MinimalClientSize = CollapsedSize = Offset = WindowPosition = {0, 0};
    MaximalSize = {2147483647, 2147483647};
    PlasticScale = 1.0f;
    OwnCollapsed = 0;
    // Points into this object until an outside char is put in its place.
    CollapsedChar = &OwnCollapsed;
    CollapsedValueSet = 1;
    LayoutRatio = {100, 100};
    LayoutBorder = EffectiveLayoutBorder = {0, 0};
    LayoutPlacement = 1;
    CaptionType = 0;
    ControlType = 4;
    Font = MStdFont::Normal;
    CaptionButtons = 0x1f;
    Colorize = 0x808080;
    FocusControl = FocusChild = HoverChild = CaptureChild = nullptr;
    ModalResult = 0;
    ResizeGripSize = 6;
    ResizeEdges = 0;
    ResizeRect = {};
}

// --- Virtual operations' base behaviour --------------------------------------

void MControl::PostProcessMinimalSize(MVector2DT<int>&) {}

void MControl::GetMinimalClientAreaSize(int& width, int& height)
{
    width = 0;
    height = 0;
}

void MControl::AfterChangeSize(MVector2DT<int>, MVector2DT<int>) {}

void MControl::Actualise()
{
    Invalidate();
}

void MControl::OnPerformInvalidate(MOnNotifyParams&)
{
    Invalidate();
}

bool MControl::CanClose()
{
    return true;
}

void MControl::OnCollapsedChanged() {}

MVector2DT<int> MControl::ModifyResize(MVector2DT<int> size)
{
    return size;
}

// --- The tree -----------------------------------------------------------------

void MControl::SetParent(MControl* parent)
{
    if (parent == Parent)
        return;
    // The layout and the client link are undone while Parent still names the former parent.
    if (Layout != nullptr)
        Layout->Delete(*this);
    if (Parent != nullptr && Parent->ClientControl == this)
        Parent->SetClientLayout(nullptr);
    DeInitializeStyle();
    // Kept because Window is overwritten below, and the former window must still be told to forget
    // the sub-tree.
    MControl* const formerWindow = Window;
    if (Parent != nullptr)
        Parent->SubControls.Delete(IndexOf(Parent->SubControls, this));
    // The former tree keeps no pointer to the moved sub-tree.
    if (formerWindow != nullptr && formerWindow != this)
        ForgetInWindow(*formerWindow);
    Parent = parent;
    if (parent != nullptr)
    {
        // Only windows have a renderer.
        delete Renderer;
        // Cleared after the delete so that the pointer does not dangle; from here the control uses
        // its parent's window.
        Renderer = nullptr;
        Window = parent->Window;
        parent->SubControls.Add(this);
    }
    else
        Window = this;
    // Walks down from the window, so the moved sub-tree gets the new pointer at every depth.
    Window->PropagateWindowToSubControls();
    MControl& window = *Window;
    // The window starts afresh: focus, hover and capture are dropped for the whole tree, and its
    // links in the control chain stay empty until ActualiseControlChain runs.
    window.FocusControl = window.FocusChild = window.HoverChild = window.CaptureChild = nullptr;
    window.NextInChain = window.PrevInChain = nullptr;
    window.Offset = {0, 0};
    window.DefaultButtons.Clear(false, true);
    window.DetectAcceptFiles();
}

// Counts all descendants but not the control itself: two children, one of which has three of its
// own, give 5.
int MControl::GetSubControlTotalCount() const
{
    int n = SubControls.GetCount();
    for (int i = 0; i < SubControls.GetCount(); ++i)
        n += SubControls[i]->GetSubControlTotalCount();
    return n;
}

void MControl::SortBySortIndex()
{
    using List = MPointerList<MControl, 0>;
    SubControls.MergeSort(List::ComparatorUserFunction{[](MControl const& a, MControl const& b)
                                                       {
                                                           // Subtracts as int so that the sign gives the order:
                                                           // 3 against 5 yields -2, and the lower index comes
                                                           // first.
                                                           return int(a.SortIndex) - int(b.SortIndex);
                                                       }});
}

MStringT<60> MControl::GetCompoundID(int limit) const
{
    // Climbs from the control to the top, putting each ancestor's shortened ID in front. With
    // limit 4, "OK" in "Settings" in "Main" becomes "Sett_OK" and then "Main_Sett_OK". Empty IDs
    // are skipped and leave no double underscore.
    MStringT<60> result;
    for (MControl const* c = this; c != nullptr; c = c->Parent)
    {
        if (c->ID.IsEmpty())
            continue;
        MStringT<60> part = c->ID.GetLength() > limit ? c->ID.GetSubString(0, limit) : c->ID;
        if (!result.IsEmpty())
            part << "_" << result;
        result = part;
    }
    return result;
}

// Links this control after previous, then its sub-trees in list order, and returns the last
// control linked so that the caller can go on from there.
MControl* MControl::ActualiseControlChain(MControl* previous)
{
    previous->NextInChain = this;
    PrevInChain = previous;
    MControl* last = this;
    for (int i = 0; i < SubControls.GetCount(); ++i)
        last = SubControls[i]->ActualiseControlChain(last);
    return last;
}

void MControl::ActualiseControlChain()
{
    // Starting with itself as previous makes a lone control its own neighbour. The two lines below
    // close the ring: a window W with A, which holds A1, and B gives W, A, A1, B and back to W.
    MControl* const last = ActualiseControlChain(this);
    last->NextInChain = this;
    PrevInChain = last;
}

void MControl::PropagateWindowToSubControls()
{
    // Sets descendants only; the caller must have set this control's own Window first.
    for (int i = 0; i < SubControls.GetCount(); ++i)
    {
        SubControls[i]->Window = Window;
        SubControls[i]->PropagateWindowToSubControls();
    }
}

bool MControl::DetectAcceptFiles()
{
    // Stops at the first control that accepts files, at any depth, and marks the window. When
    // there is none, the window's flag is left as it is.
    for (int i = 0; i < SubControls.GetCount(); ++i)
    {
        MControl& sub = *SubControls[i];
        if (sub.Has(WindowFlag::AcceptsFiles) || sub.DetectAcceptFiles())
        {
            Window->Set(WindowFlag::AcceptsFiles, true);
            return true;
        }
    }
    return false;
}

void MControl::PrepareStructuralChange()
{
    // Runs while HoverChild still names the hovered control; the pointers are cleared afterwards,
    // so that none survives the change to the tree.
    LetMouseLeave();
    HoverChild = nullptr;
    FocusControl = nullptr;
    FocusChild = nullptr;
}

// --- The plug-in core's calls that the control tree serves --------------------
// Set from this file's static initialisation: the file holds the
// constructors, so every program that has controls links it.
namespace MControlDefaults
{
void DeleteControl(MControl* control)
{
    delete control;
}

void InitializeControl(MControl& control)
{
    control.Initialize();
}

// The entry under key is an integer carried in the slot's value.
bool GetControlTag(MControl& control, int key, long long& value)
{
    int const slot = control.GetTagSet().Find(key);
    // A negative slot means that the key is absent; value is then left untouched.
    if (slot < 0)
        return false;
    value = static_cast<long long>(reinterpret_cast<std::intptr_t>(control.GetTagSet().GetSlot(slot).Object));
    return true;
}

// The editor window measured for its minimal size and initialised.
void InitializeWindow(MControl& window)
{
    window.DetectMinimalSize();
    window.Initialize();
}

// The zoom of the window's main style, its client size through that style
// and the main screen's visible area; false without a window system.
bool GetWindowGeometry(MControl& window, MPluginControlServices::WindowGeometry& geometry)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (system == nullptr)
        return false;
    MStyle* const style = window.GetWindowStyle();
    MVector2DT<int> const size = window.GetEffectiveSize();
    // Without a main style the zoom counts as 1.0, and without a window style the client size
    // equals the outer size. The second argument of the style's calls picks the axis, 0 for width
    // and 1 for height.
    geometry.zoom = window.GetMainStyle() != nullptr ? window.GetMainStyle()->GetResizeFactor() : 1.0;
    geometry.clientWidth = style != nullptr ? style->GetClientSizeFromSize(window, 0, size.x) : size.x;
    geometry.clientHeight = style != nullptr ? style->GetClientSizeFromSize(window, 1, size.y) : size.y;
    MRectT<int> const screen = system->GetScreenRect(nullptr);
    geometry.screenLeft = screen.x1;
    geometry.screenTop = screen.y1;
    geometry.screenRight = screen.x2;
    geometry.screenBottom = screen.y2;
    return true;
}

// The window takes the outer size of a client size and hands it to the
// window system.
void SetRequestedClientSize(MControl& window, int width, int height)
{
    MStyle* const style = window.GetWindowStyle();
    MVector2DT<int> const size{style != nullptr ? style->GetSizeFromClientSize(window, 0, width) : width,
                               style != nullptr ? style->GetSizeFromClientSize(window, 1, height) : height};
    // The control takes the new size before the system window is updated from it.
    window.AcceptResize(size);
    window.UpdateSystemWindowPositionAndSize();
}

struct ControlServices final : MPluginControlServices
{
    // The qualified name is needed: inside the method the bare name would find the method itself,
    // which would hide the function of the same name. The same holds for the methods below.
    void DeleteControl(MControl* control) override { MControlDefaults::DeleteControl(control); }
    void InitializeControl(MControl& control) override { MControlDefaults::InitializeControl(control); }
    void InitializeWindow(MControl& window) override { MControlDefaults::InitializeWindow(window); }
    bool GetControlTag(MControl& control, int key, long long& value) override
    {
        return MControlDefaults::GetControlTag(control, key, value);
    }
    bool GetWindowGeometry(MControl& window, WindowGeometry& geometry) override
    {
        return MControlDefaults::GetWindowGeometry(window, geometry);
    }
    void SetRequestedClientSize(MControl& window, int width, int height) override
    {
        MControlDefaults::SetRequestedClientSize(window, width, height);
    }
};

// Nothing reads this pointer; it exists for its initialiser, which installs the services.
[[maybe_unused]] MPluginControlServices* const Installed =
    MPluginControlServices::Installed.Install(&MProcessService<ControlServices>());
} // namespace MControlDefaults

// The state a window keeps from one use to the next: the state tree of a
// control and its sub-controls, the window's state file and the same tree
// inside presets.
#include "core/MControl.h"

#include "core/MCaptionButton.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "files/MFile.h"
#include "runtime/MException.h"
#include "core/MStyle.h"
#include "text/MStringFormatter.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <cmath>

namespace MWindowState
{
// These names are the attribute keys inside state files and presets. Renaming one makes LoadState
// treat the value in existing files as never stored.
MStringAndHashT<24> const CollapsedKey{MStringT<60>("collapsed")};
MStringAndHashT<24> const PositionKey{MStringT<60>("WindowPos")};
MStringAndHashT<24> const SizeKey{MStringT<60>("WindowSize")};
MStringAndHashT<24> const MaximizedKey{MStringT<60>("maximized")};

// Stored numbers are held here before anything is computed with them, so
// that the scaling and the screen fitting stay far inside int.
constexpr long long Limit = 1000000;

int Held(long long value)
{
    // Clamping happens while the value is still 64 bits wide and the narrowing comes after:
    // 5000000000 becomes 1000000, where a bare cast to int would give an unrelated number.
    return int(std::clamp(value, -Limit, Limit));
}

// A pair "x,y" (or "x;y"); missing numbers are 0.
void ReadPair(MStringT<60> const& text, int& first, int& second)
{
    long long a = 0, b = 0;
    MStringScanner comma(MStringT<60>("{0},{1}"), text);
    comma.arg(a).arg(b);
    // For "640;480" the comma pattern reads fewer than two fields, so both numbers are reset
    // before the semicolon pattern is tried. Nothing half read by the first attempt survives into
    // the second.
    if (comma.GetFieldsReached() < 2)
    {
        a = b = 0;
        MStringScanner(MStringT<60>("{0};{1}"), text).arg(a).arg(b);
    }
    first = Held(a);
    second = Held(b);
}

MStringT<60> Pair(int first, int second)
{
    return MStringFormatter(MStringT<60>("{0.6},{1.6}")).arg(first).arg(second);
}

double ResizeFactor(MControl const& control)
{
    MStyle* const style = control.GetWindowStyle();
    double const factor = style != nullptr ? style->GetResizeFactor() : 1.0;
    // SaveState divides by this factor, so a missing style and a zero, negative, infinite or NaN
    // factor all count as 1.
    return factor > 0.0 && std::isfinite(factor) ? factor : 1.0;
}

int Scaled(int length, double factor)
{
    // The product is held once more because the factor can carry an already held length past the
    // limit again.
    return Held(std::llround(double(length) * factor));
}

bool TakesPart(MControl const& sub)
{
    // The ID names the sub-control's item in the tree, so a control without one could not be found
    // again on loading.
    return sub.Has(MControl::WindowFlag::EnableSaveState) && !sub.ID.IsEmpty();
}

// Clears a window flag for the life of the object and puts it back.
class FlagKeeper
{
public:
    // The flag can be forced either way: presets switch sub-control state on, but position and
    // size off. The old value is read before the body changes it, and the destructor restores it
    // even when an exception passes.
    FlagKeeper(MControl& control, MControl::WindowFlag::Enum flag, bool during)
        : control(control), flag(flag), before(control.Has(flag))
    {
        control.Set(flag, during);
    }
    ~FlagKeeper() { control.Set(flag, before); }
    FlagKeeper(FlagKeeper const&) = delete;
    FlagKeeper& operator=(FlagKeeper const&) = delete;

private:
    MControl& control;
    MControl::WindowFlag::Enum flag;
    bool before;
};
} // namespace MWindowState

// Writes this control's state into item and recurses into its sub-controls. The result is 1 when
// this control or a sub-control wrote something, which the parent uses to decide whether the child
// item stays.
char MControl::SaveState(MXmlItem& item)
{
    using namespace MWindowState;
    bool wrote = false;
    if (Has(ControlFlag::Collapsable))
    {
        item.SetAttribute(CollapsedKey, MVariant(static_cast<signed char>(*CollapsedChar)));
        wrote = true;
    }
    if (IsTopLevel())
    {
        if (Has(WindowFlag::SaveWindowPos))
        {
            item.SetAttribute(PositionKey, MVariant(Pair(Position.x, Position.y)));
            wrote = true;
        }
        if (Has(WindowFlag::SaveWindowSize))
        {
            double const factor = ResizeFactor(*this);
            MVector2DT<int> const size = GetEffectiveSize();
            // Sizes are stored without the style's resize factor, so they follow the factor in use
            // at loading: 800 pixels at factor 1.5 are stored as 533 and come back as 1066 at
            // factor 2. Positions are stored as plain pixels.
            item.SetAttribute(SizeKey, MVariant(Pair(int(std::lround(double(size.x) / factor)),
                                                     int(std::lround(double(size.y) / factor)))));
            wrote = true;
            // The attribute is deleted rather than left out, because item may still hold one from
            // an earlier save.
            if (IsMaximized())
                item.SetAttribute(MaximizedKey, MVariant(std::int32_t(1)));
            else
                item.DeleteAttribute(MaximizedKey);
        }
    }
    if (Has(WindowFlag::SaveSubControlState))
    {
        // Caption buttons write into the window's own item, not into a child, so their attribute
        // names share one space with the keys above.
        for (int i = 0; i < UserCaptionButtons.GetCount(); ++i)
            UserCaptionButtons[i]->SaveState(item);
        for (int i = 0; i < SubControls.GetCount(); ++i)
        {
            MControl& sub = *SubControls[i];
            if (!TakesPart(sub))
                continue;
            MXmlItem* const child = item.GetSubItem(sub.ID);
            // An item whose sub-control wrote nothing is taken out again. On loading, its absence
            // sends that sub-control to SetDefaultState.
            if (sub.SaveState(*child))
                wrote = true;
            else
                item.DeleteSubItem(*child);
        }
    }
    return wrote ? 1 : 0;
}

// Applies the tree in a fixed order: collapsed state, caption buttons, window placement, then
// sub-controls. Placement depends on the collapsed state, both for the permission to maximize and
// for the collapsed size.
void MControl::LoadState(MXmlItem& item)
{
    using namespace MWindowState;
    if (Has(ControlFlag::Collapsable))
    {
        // GetAttribute refers to the attribute that HasAttribute has just found, so no other
        // lookup may come between the two. A missing attribute means not collapsed.
        char const collapsed = item.HasAttribute(CollapsedKey) ? char(item.GetAttribute().GetInt32() & 0xff) : 0;
        SetCollapsed(MTypeStorage<char, char>(collapsed));
    }
    if (Has(WindowFlag::SaveSubControlState))
        for (int i = 0; i < UserCaptionButtons.GetCount(); ++i)
            UserCaptionButtons[i]->LoadState(item);
    if (IsTopLevel() && (Has(WindowFlag::SaveWindowPos) || Has(WindowFlag::SaveWindowSize)))
    {
        bool const mayMaximize =
            (CaptionButtons & 2) != 0 && !IsCollapsed() && Has(WindowFlag::ResizableX) && Has(WindowFlag::ResizableY);
        // A window restored as maximized skips the stored position and size altogether. If the
        // window may no longer be maximized, the flag is ignored and the stored position is used.
        if (mayMaximize && item.HasAttribute(MaximizedKey) && item.GetAttribute().GetInt32() != 0)
        {
            MWindowSystem* const system = MWindows::GetWindowSystem();
            if (system != nullptr && Has(ControlFlag::HasSystemWindow))
            {
                system->SetMouseCapture(*this, 0);
                system->Maximize(*this);
                ResizeEdges = 0;
                Set(WindowFlag::MoveRunning, false);
            }
            Set(WindowFlag::PositionRestored, true);
        }
        else if (item.HasAttribute(PositionKey))
        {
            int x = 0, y = 0;
            ReadPair(item.GetAttribute().GetString(), x, y);
            // Has to come before Size is read below: without a stored size, the current one is
            // what gets fitted to the screen.
            if (!Has(ControlFlag::MinimalSizeDetected))
                DetectMinimalSize();
            // The far corner is inclusive, hence the -1: x 100 with a width of 400 ends at 499.
            int x2 = x + Size.x - 1;
            int y2 = y + Size.y - 1;
            if (item.HasAttribute(SizeKey))
            {
                int w = 0, h = 0;
                ReadPair(item.GetAttribute().GetString(), w, h);
                double const factor = ResizeFactor(*this);
                x2 = x + Scaled(w, factor) - 1;
                y2 = y + Scaled(h, factor) - 1;
            }
            MVector2DT<int> size{x2 - x + 1, y2 - y + 1};
            if (MWindowSystem* system = MWindows::GetWindowSystem())
            {
                MVector2DT<int> const at{x, y};
                MRectT<int> const screen = system->GetScreenRect(&at);
                // The window is shifted before it is cut. On a screen from 0 to 1919, x 1800 with
                // a width of 400 ends at 2199, so x moves back by 280 to 1520. The near edge is
                // tested last, so a window wider than the screen starts at the screen's left edge;
                // the same goes for the height.
                if (x2 > screen.x2)
                {
                    x -= x2 - screen.x2;
                    x2 = screen.x2;
                }
                if (x < screen.x1)
                    x = screen.x1;
                if (y2 > screen.y2)
                {
                    y -= y2 - screen.y2;
                    y2 = screen.y2;
                }
                if (y < screen.y1)
                    y = screen.y1;
                size = {std::min(size.x, screen.GetWidth()), std::min(size.y, screen.GetHeight())};
            }
            Position = {x, y};
            Size = size;
            // The collapsed size is worked out again from the new Size, before GetEffectiveSize is
            // asked for the size to apply.
            if (IsCollapsed())
                if (MStyle* style = GetWindowStyle())
                    CollapsedSize = style->GetCollapsedControlSize(*this);
            AcceptResize(GetEffectiveSize());
            UpdateSystemWindowPositionAndSize();
            Set(WindowFlag::PositionRestored, true);
        }
    }
    if (Has(WindowFlag::SaveSubControlState))
        for (int i = 0; i < SubControls.GetCount(); ++i)
        {
            MControl& sub = *SubControls[i];
            if (!TakesPart(sub))
                continue;
            // A sub-control without a stored item is reset instead of keeping its present state,
            // so the result does not depend on what was shown before loading.
            if (MXmlItem* child = item.GetExistingSubItem(sub.ID))
                sub.LoadState(*child);
            else
                sub.SetDefaultState();
        }
}

// Only passes the call on to the sub-controls that take part in saving; this control's own
// collapsed state and placement stay as they are.
void MControl::SetDefaultState()
{
    for (int i = 0; i < SubControls.GetCount(); ++i)
        if (MWindowState::TakesPart(*SubControls[i]))
            SubControls[i]->SetDefaultState();
}

MStringT<60> MControl::GetStateFileName() const
{
    // The empty path tells both file functions below that this control has no state file.
    if (Module == nullptr || ID.IsEmpty())
        return MStringT<60>();
    return Module->GetDataPath_File_User(MStringFormatter(MStringT<60>("Window_{0}.winstate")).arg(ID));
}

// Returns 0 for success and 1 for an MException, unlike the overload with an item, where 1 means
// that something was written. A control without a state file also counts as success.
char MControl::SaveState()
{
    try
    {
        MStringT<60> const path = GetStateFileName();
        if (path.IsEmpty())
            return 0;
        MXmlItem state(MStringT<60>("ControlState"));
        SaveState(state);
        state.SaveMBX(path, 0);
        return 0;
    }
    catch (MException const&)
    {
        return 1;
    }
}

// Returns 0 only when a state was applied; a missing path or file gives 1, as an MException does.
char MControl::LoadState()
{
    try
    {
        MStringT<60> const path = GetStateFileName();
        if (path.IsEmpty() || !MFile::Exists(path))
            return 1;
        MXmlItem state;
        // The whole file is read before any control is touched, so a file that fails to load
        // changes nothing in the window.
        state.Load(path);
        LoadState(state);
        return 0;
    }
    catch (MException const&)
    {
        return 1;
    }
}

bool MControl::SavePreset(MXmlItem& preset, int index, MControl& parent, char silent, MStringT<60> const& name)
{
    if (!MPresetBase::SavePreset(preset, index, parent, silent, name))
        return false;
    // A preset covers the sub-controls even when the control does not keep their state in its own
    // file.
    MWindowState::FlagKeeper const subControls(*this, WindowFlag::SaveSubControlState, true);
    SaveState(*preset.GetSubItem(MStringT<60>("state")));
    return true;
}

// Loads a preset's state without moving, resizing or collapsing this control: position and size
// are masked by flags, and the collapsed state is noted first and set again afterwards.
bool MControl::LoadPreset(MXmlItem& preset, MControl*)
{
    MControl& window = *Window;
    bool const initialized = window.Has(ControlFlag::Initialized);
    char const collapsed = *CollapsedChar;
    {
        struct InitializedKeeper
        {
            MControl& window;
            bool before;
            ~InitializedKeeper() { window.Set(ControlFlag::Initialized, before); }
        } const keeper{window, initialized};
        // The window counts as uninitialised while the state is applied. The keeper puts the flag
        // back at the end of the block, so the test after the block sees the value from before the
        // call.
        window.Set(ControlFlag::Initialized, false);
        {
            MWindowState::FlagKeeper const position(*this, WindowFlag::SaveWindowPos, false);
            MWindowState::FlagKeeper const size(*this, WindowFlag::SaveWindowSize, false);
            MWindowState::FlagKeeper const subControls(*this, WindowFlag::SaveSubControlState, true);
            LoadState(*preset.GetSubItem(MStringT<60>("state")));
        }
        SetCollapsed(MTypeStorage<char, char>(collapsed));
        Actualise();
    }
    // An uninitialised window needs nothing more here. Otherwise a top-level window is initialised
    // as a whole, a visible sub-control only with its own controls, and a hidden one not at all.
    if (window.Has(ControlFlag::Initialized))
    {
        if (IsTopLevel())
            FirstInitialize();
        else if (Has(ControlFlag::Visible))
        {
            Invalidate();
            InitializeAllControls();
        }
    }
    return true;
}

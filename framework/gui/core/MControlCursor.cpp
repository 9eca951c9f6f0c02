// The cursor a window shows, the pointer's position, internal drag and drop
// between controls, and files dropped onto a window.
#include "core/MControl.h"

#include "core/MWindows.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "runtime/MException.h"
#include "core/MCursor.h"
#include "core/MStyle.h"
#include "text/MStringList.h"
#include "windowsystem/MWindowSystem.h"

namespace MControlCursor
{
// The resize cursor of an edge set (1 left, 2 right, 4 top, 8 bottom).
int ResizeCursor(int edges)
{
    static constexpr int Table[4] = {MStdCursor::Arrow, MStdCursor::ArrowLR, MStdCursor::ArrowUD, MStdCursor::Size};
    // The index adds 1 for a horizontal edge and 2 for a vertical one. Left alone (1) gives index
    // 1, ArrowLR; left and top (5) give 1 + 2 = 3, Size; no edge gives 0, the plain Arrow.
    return Table[((edges & 3) != 0 ? 1 : 0) + ((edges & 12) != 0 ? 2 : 0)];
}

bool Holds(MRectT<int> const& rect, MVector2DT<int> pos)
{
    // All four borders belong to the rectangle: with x1 = 0 and x2 = 9 ten columns match.
    return pos.x >= rect.x1 && pos.x <= rect.x2 && pos.y >= rect.y1 && pos.y <= rect.y2;
}

// Whether a control is still there after a call that may destroy it: a
// drop's handler may run a modal question during which the window of the
// source or of the target is closed.
class Living : public MEventTarget
{
public:
    // The control's destructor runs OnDestroy immediately, so the flag is already set when the
    // call that destroyed the control returns.
    explicit Living(MControl& control) { control.OnDestroy.Add(this, &Living::OnGone); }
    bool Still() const { return !gone; }

private:
    void OnGone(MOnNotifyParams&) { gone = true; }
    bool gone = false;
};
} // namespace MControlCursor

MCursor* MControl::StyleCursor(int id)
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr ? &style->GetCursor(MStdCursor::Enum(id), this, GetControlState()) : nullptr;
}

void MControl::UpdateCursor(MVector2DT<int> const& pos)
{
    MControl& root = *Window;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (!root.Has(ControlFlag::HasSystemWindow) || system == nullptr)
        return;
    MWindows& registry = *MWindows::Instance;
    MCursor* cursor = nullptr;
    int id;
    // The cases are ranked: a running drag beats the override, the override (-1 means none) beats
    // the arrow of an inactive window, and the controls are asked last.
    if (registry.DragSource != nullptr)
        id = CanDrop(*registry.DragSource, registry.DragName, pos) ? MStdCursor::DropAllowed : MStdCursor::DropRefused;
    else if (registry.CursorOverride != -1)
        id = registry.CursorOverride;
    else if (!root.Has(ControlFlag::Active) && (!root.Has(WindowFlag::ViewOnly) || MWindows::EnablePluginKeyboardInput))
        id = MStdCursor::Arrow;
    else
    {
        // A control without opinion leaves the cursor to the next sibling
        // under the pointer.
        MVector2DT<int> const windowPos{pos.x + WindowPosition.x, pos.y + WindowPosition.y};
        MControl* asked = this;
        id = GetCursor(pos, &cursor);
        while (id == -1 && cursor == nullptr)
        {
            // NextControlAtPos expects window coordinates while GetCursor expects coordinates of
            // the asked control, hence the conversion on each round.
            asked = asked->NextControlAtPos(windowPos, 1);
            if (asked == nullptr)
                break;
            id = asked->GetCursor({windowPos.x - asked->WindowPosition.x, windowPos.y - asked->WindowPosition.y},
                                  &cursor);
        }
        // Reached with -1 also when a control supplied its own cursor object; that cursor is kept
        // and merely reported under the Arrow id.
        if (id == -1)
            id = MStdCursor::Arrow;
    }
    // The style is consulted only if no control handed out a cursor object of its own.
    if (cursor == nullptr)
        cursor = StyleCursor(id);
    if (cursor != nullptr)
        system->SetMouseCursor(root, *cursor, MStdCursor::Enum(id));
}

void MControl::UpdateCursor()
{
    MControl& root = *Window;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    bool const shown = system != nullptr && root.Has(ControlFlag::HasSystemWindow);
    MVector2DT<int> const p = shown ? system->GetWindowMouseCursorPos(root) : MVector2DT<int>{0, 0};
    // VisibleRect is relative to the control. With the pointer at (50, 30) and WindowPosition (40,
    // 20) the tested point is (10, 10). Without a system window the point (0, 0) may pass too, but
    // the call below then returns without effect.
    if (MControlCursor::Holds(VisibleRect, {p.x - WindowPosition.x, p.y - WindowPosition.y}))
    {
        MControl* c = this;
        while (MControl* hit = c->ControlAtPos(p, 1))
            c = hit;
        c->UpdateCursor({p.x - c->WindowPosition.x, p.y - c->WindowPosition.y});
        return;
    }
    if (!shown)
        return;
    // The pointer is outside the control here: the resize cursor stays while edges are being
    // dragged, otherwise the window falls back to the default cursor.
    if (ResizeEdges == 0)
    {
        system->SetDefaultMouseCursor(root);
        return;
    }
    int const id = MControlCursor::ResizeCursor(ResizeEdges);
    if (MCursor* cursor = StyleCursor(id))
        system->SetMouseCursor(root, *cursor, MStdCursor::Enum(id));
}

int MControl::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    if (IsTopLevel())
        return MControlCursor::ResizeCursor(IsResizePoint(position).GetBits());
    if (Has(ControlFlag::FiresPress))
        return MStdCursor::Link;
    // A passive control has no cursor of its own and asks its parent; the position goes through
    // window coordinates to become relative to the parent.
    if (Has(ControlFlag::Passive) && Parent != nullptr)
        return Parent->GetCursor({position.x + WindowPosition.x - Parent->WindowPosition.x,
                                  position.y + WindowPosition.y - Parent->WindowPosition.y},
                                 cursor);
    return MStdCursor::Arrow;
}

MVector2DT<int> MControl::GetGlobalCursorPos() const
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    // The result (0, 0) also stands for "no position", so a caller cannot tell it from a pointer
    // really at the origin.
    if (system == nullptr || !Window->Has(ControlFlag::HasSystemWindow))
        return {0, 0};
    return system->GetMouseCursorPos();
}

MVector2DT<int> MControl::GetLocalCursorPos() const
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (system == nullptr || !Window->Has(ControlFlag::HasSystemWindow))
        return {0, 0};
    MVector2DT<int> const p = system->GetWindowMouseCursorPos(*Window);
    return {p.x - WindowPosition.x, p.y - WindowPosition.y};
}

MVector2DT<int> MControl::SetCursorPos(MVector2DT<int> pos, MVector2DT<int> const& fallback, char keep)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    // The operands are tested in order, so the pointer is moved only when nothing forbids it. The
    // caller gets pos back if the move succeeded, and fallback if it was held back or refused.
    if (!keep && !MWindows::EnableTabletMode && system != nullptr && Window->Has(ControlFlag::HasSystemWindow) &&
        system->SetWindowMouseCursorPos(*Window, {pos.x + WindowPosition.x, pos.y + WindowPosition.y}))
        return pos;
    return fallback;
}

void MControl::StartDragDrop(MStringT<60> const& name)
{
    MCatchAll("MControl::StartDragDrop",
              [this, &name]
              {
                  if (MWindows::Instance == nullptr)
                      return;
                  MWindows::Instance->DragName = name;
                  // A non-null DragSource is what marks a drag as running, for the cursor as well
                  // as for the event routing.
                  MWindows::Instance->DragSource = this;
                  // While a capture path stands, pointer events follow it to the source. Releasing
                  // it lets moves and the final release reach the control under the pointer.
                  ReleaseCapturePath();
              });
}

void MControl::FinishDragDrop(MSystemEventParams const& event)
{
    MCatchAll("MControl::FinishDragDrop",
              [this, &event]
              {
                  if (MWindows::Instance == nullptr)
                      return;
                  MWindows& registry = *MWindows::Instance;
                  MControl* const source = registry.DragSource;
                  // Cleared before any handler runs: events handled in a nested loop would
                  // otherwise still see a running drag and could finish it a second time.
                  registry.DragSource = nullptr;
                  MControlCursor::Living const target(*this);
                  if (source != nullptr)
                  {
                      MControlCursor::Living const from(*source);
                      MVector2DT<int> const pos{event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y};
                      // A copy, because a handler may start another drag, and StartDragDrop
                      // overwrites DragName.
                      MStringT<60> const name = registry.DragName;
                      bool const accepted = ProcessDrop(*source, name, pos);
                      // The source hears of the drop only while both are
                      // there; a gone control is not touched again.
                      if (from.Still() && target.Still())
                          source->AfterDragDrop(*this, name, pos, accepted ? 1 : 0);
                      // Asked again, since AfterDragDrop may itself have destroyed the source.
                      if (from.Still())
                      {
                          // The release went to the target, so the source never cleared the state
                          // from its own press; this is done for it here.
                          source->Set(ControlFlag::LeftPressed, false);
                          source->ReleaseCaptureAbove();
                          source->Invalidate();
                      }
                  }
                  // The target is this control, so once it is gone no member may be touched.
                  if (!target.Still())
                      return;
                  Set(ControlFlag::LeftPressed, false);
                  ReleaseCaptureAbove();
              });
}

bool MControl::CanDrop(MControl& source, MStringT<60> const& format, MVector2DT<int> position)
{
    // The question climbs from parent to parent, and a control without a parent refuses.
    return Parent != nullptr && Parent->CanDrop(source, format, position);
}

bool MControl::ProcessDrop(MControl& source, MStringT<60> const& format, MVector2DT<int> position)
{
    return Parent != nullptr && Parent->ProcessDrop(source, format, position);
}

void MControl::AfterDragDrop(MControl&, MStringT<60> const&, MVector2DT<int>, char) {}

bool MControl::AcceptFiles(MStringList& files)
{
    return Parent != nullptr && Parent->AcceptFiles(files);
}

bool MControl::PerformAcceptFiles(MStringList& files)
{
    MControl* const deepest = GetTopLevelModalChild();
    // While another window is the deepest modal one, this window takes no files.
    if (deepest != nullptr && deepest != this)
        return false;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    MVector2DT<int> const p = system != nullptr && Has(ControlFlag::HasSystemWindow)
                                  ? system->GetWindowMouseCursorPos(*this)
                                  : MVector2DT<int>{0, 0};
    MControl* target = ControlDirectlyAtPos(p, 1);
    // The search starts at the deepest enabled control under the pointer and climbs to the nearest
    // one flagged AcceptsFiles. If none has the flag, target ends as null and the files are
    // refused.
    while (target != nullptr && !target->Has(WindowFlag::AcceptsFiles))
        target = target->Parent;
    return target != nullptr && target->AcceptFiles(files);
}

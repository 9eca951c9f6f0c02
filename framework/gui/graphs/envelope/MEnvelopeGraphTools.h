#pragma once

#include <cstdint>

#include "controls/MButton.h"
#include "envelopes/MEnvelope.h"
#include "events/MEvent.h"
#include "runtime/MException.h"
#include "text/MString.h"

#include <functional>
#include <memory>

class MControl;
class MLayout;

// The four tools of the envelope context window that rebuild or save the
// whole curve: "Export CSV", "Import CSV", "Expression evaluator" and
// "Analyse audio", in that order, and the point swap they share. GUI
// thread.
namespace MEnvelopeGraphTools
{
// The content alignment of the buttons and of the error windows.
inline constexpr char TextFlags = 24;
// The documentation text appended to the evaluator's help.
inline constexpr char const* DocumentationKey = "F_Expressions";

struct ButtonText
{
    char const* caption;
    char const* help;
};
inline constexpr int ButtonCount = 4;
// The captions and help gists in button order.
extern ButtonText const Buttons[ButtonCount];

// The help of button index: its gist, for the evaluator followed by the
// documentation text under DocumentationKey (nothing when there is none).
MStringT<60> ButtonHelp(int index);

// Makes the four buttons under parent, each with an empty id, its caption
// (alignment TextFlags, default font) and help, adds them to layout in
// order and stores them in made.
void MakeButtons(MControl& parent, MLayout& layout, MButton* (&made)[ButtonCount]);

// The same with the click handlers bound: the context window passes its
// four handlers (a handler may take MOnNotifyParams&, a base of the click
// record).
template <class Owner, class P1, class P2, class P3, class P4>
void AddButtons(MControl& parent, MLayout& layout, Owner* owner, void (Owner::*exportCSV)(P1&),
                void (Owner::*importCSV)(P2&), void (Owner::*expression)(P3&), void (Owner::*analyseAudio)(P4&))
{
    MButton* made[ButtonCount] = {};
    MakeButtons(parent, layout, made);
    made[0]->OnClick.Add(owner, exportCSV);
    made[1]->OnClick.Add(owner, importCSV);
    made[2]->OnClick.Add(owner, expression);
    made[3]->OnClick.Add(owner, analyseAudio);
}

// Puts fresh (points made outside the lock) into the envelope under its
// synchronizer (exclusive, waiting), the old points first removed when
// replace is set, then sorts, repairs (RepairFull) and advances the change
// counter. The old points are destroyed after the lock is left; fresh is
// left empty. Fires no event. Throws MException when the lock cannot be
// taken, with the envelope unchanged.
void SwapInPoints(MEnvelope& envelope, MEnvelope::PointList& fresh, bool replace);

// Appends a point (x, y, curvature 0) to a list being built.
void AppendPoint(MEnvelope::PointList& list, double x, double y);

// The change report after a tool: the counter advanced, the envelope's
// change event fired with item -1 and sender, editor repainted when given.
void Report(MEnvelope& envelope, MControl* sender, MControl* editor);
// A tool's failure over parent: the message with alignment TextFlags and no
// title.
void ShowError(MControl& parent, MException const& exception);
// What a caller does once a tool window closed having changed the points:
// take anew the pointers it holds into them.
using Changed = std::function<void()>;
// Runs window, made for parent, as a modal run (MModalRun: blocking
// stand-alone, modeless inside a host); when it closes with changed (the
// window's own flag) set, onChanged runs, the window off the screen. An
// MException from running it is shown with ShowError. True when the
// points changed before the call answered (stand-alone); inside a host
// false, the change reported to onChanged at the close. The run ends with
// parent: a parent destroyed first leaves onChanged never called.
bool RunWindow(MControl& parent, std::unique_ptr<MControl> window, bool const& changed, Changed onChanged);
// The same for the tool window make() builds, an MException from building
// it shown with ShowError (false, nothing run).
template <class Window, class Make>
bool RunModal(MControl& parent, Make const& make, Changed onChanged)
{
    std::unique_ptr<Window> window;
    try
    {
        window = make();
    }
    catch (MException const& exception)
    {
        ShowError(parent, exception);
        return false;
    }
    bool const& changed = window->changed;
    return RunWindow(parent, std::move(window), changed, std::move(onChanged));
}
} // namespace MEnvelopeGraphTools

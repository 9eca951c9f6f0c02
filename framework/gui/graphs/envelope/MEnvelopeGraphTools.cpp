/*
 * Builds the tool buttons from one table and carries what the tools behind them share: building
 * point lists, swapping them into the envelope, reporting the change and running a tool window.
 * New points are gathered and sorted without the envelope's lock, which SwapInPoints then holds
 * for the exchange. Report takes that same lock again, so it belongs after the swap has returned.
 */
#include "graphs/envelope/MEnvelopeGraphTools.h"

#include "content/MContent.h"
#include "core/MControl.h"
#include "core/MModalRun.h"
#include "dialogs/MDialogs.h"
#include "graphs/envelope/MEnvelopePointOperations.h"
#include "layouts/MLayout.h"
#include "runtime/MGlobals.h"
#include "threads/MLock.h"

#include <memory>
#include <utility>

namespace MEnvelopeGraphTools
{
// The position in this table is a contract: ButtonHelp singles out index 2, and AddButtons binds
// its handlers by index.
ButtonText const Buttons[ButtonCount] = {
    {"Export CSV", "<name>Export CSV</name> button saves the points into a CSV file: a text file with one point per "
                   "line, X and Y delimited by \";\", for example\n0.275;0.2\n0.438;0.5\n0.775;0.67"},
    {"Import CSV", "<name>Import CSV</name> button reads points from a CSV file: a text file with one point per line, "
                   "X and Y delimited by \";\", for example\n0.275;0.2\n0.438;0.5\n0.775;0.67"},
    {"Expression evaluator", "<name>Expression evaluator</name> button generates the points from a formula in the "
                             "single variable x, for example\nln(x^3 + 1) - sin(x*x)\n"},
    {"Analyse audio", "<name>Analyse audio</name> button analyses a portion of an audio file at regular intervals "
                      "and builds the curve from its level envelope."},
};

MStringT<60> ButtonHelp(int index)
{
    // index is used unchecked and must lie in 0 .. ButtonCount - 1.
    MStringT<60> help(Buttons[index].help);
    if (index == 2)
        help << MGlobalsInstance.LoadDocumentation(MStringT<60>(DocumentationKey));
    return help;
}

void MakeButtons(MControl& parent, MLayout& layout, MButton* (&made)[ButtonCount])
{
    for (int i = 0; i < ButtonCount; ++i)
    {
        auto* const button = new MButton(parent, MStringT<60>(), MContent(Buttons[i].caption, MSet<char>(TextFlags)));
        button->Help = ButtonHelp(i);
        layout.Add(*button);
        made[i] = button;
    }
}

void SwapInPoints(MEnvelope& envelope, MEnvelope::PointList& fresh, bool replace)
{
    // Sorted before the lock: a replacement is then in point order already
    // and the hold is the swap and the repair alone.
    fresh.SortPoints();
    // Declared outside the locked block so that its destructor, which frees the replaced points,
    // runs after the locker's.
    MEnvelope::PointList old;
    {
        MLockerT<1> const locker(envelope.synchronizer);
        if (replace)
        {
            // The old points must leave first: MoveTo adds to what the target holds, as the other
            // branch relies on.
            envelope.items.MoveTo(old);
            envelope.AdvanceChangeCounter();
            fresh.MoveTo(envelope.items);
        }
        else
        {
            fresh.MoveTo(envelope.items);
            // Two sorted runs joined end to end are not in order yet, so the whole list is sorted
            // here.
            envelope.Sort();
        }
        envelope.RepairFull();
    }
    // old goes here, outside the lock.
}

void AppendPoint(MEnvelope::PointList& list, double x, double y)
{
    auto* const point = new MEnvelopeItem(x, y, 0.0);
    try
    {
        // The list owns the point only once Add has succeeded; until then a throw would leak it,
        // hence the delete and rethrow.
        list.Add(point);
    }
    catch (...)
    {
        delete point;
        throw;
    }
}

void Report(MEnvelope& envelope, MControl* sender, MControl* editor)
{
    MEnvelopePointOperations::Commit(&envelope, sender, editor);
}
} // namespace MEnvelopeGraphTools

void MEnvelopeGraphTools::ShowError(MControl& parent, MException const& exception)
{
    MShowError(parent, MContent(exception.GetMessage(), MSet<char>(TextFlags)), MStringT<60>());
}

// The result sits in a shared_ptr because a modeless window closes after this function has
// returned, and the close callback still writes to it.
bool MEnvelopeGraphTools::RunWindow(MControl& parent, std::unique_ptr<MControl> window, bool const& changed,
                                    Changed onChanged)
{
    // The flag belongs to the window, which lives until done has returned.
    auto const answered = std::make_shared<bool>(false);
    try
    {
        // Moving the unique_ptr does not move the window itself, so the reference to its changed
        // flag stays valid.
        MModalRun::OpenWindow(parent, std::move(window),
                              [&changed, answered, onChanged = std::move(onChanged)](MControl&)
                              {
                                  *answered = changed;
                                  if (changed && onChanged)
                                      onChanged();
                              });
    }
    catch (MException const& exception)
    {
        ShowError(parent, exception);
    }
    // A blocking run has already been through the callback here; a modeless one has not, so this
    // is still the initial false.
    return *answered;
}

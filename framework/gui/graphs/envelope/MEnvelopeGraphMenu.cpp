/*
 * Builds the window opened from an envelope graph and carries out the two commands that take
 * effect once it closes. A constructor runs Make, which lays out the caption, switches and command
 * buttons, then adds the curvature and smoothing panels if there are points to show. Most controls
 * call a handler while the window is open, whereas inserting and clearing points end it with a
 * modal result. ExecuteMenu and Open both hand that result to ApplyClosing, one straight after a
 * modal call, the other from a closing callback. Changes made on closing are reported through
 * Commit.
 */
#include "graphs/envelope/MEnvelopeGraphMenu.h"
#include "controls/MControlBuilding.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "containers/MSet.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MButtonWithInfo.h"
#include "controls/MCheckBoxWithInfo.h"
#include "controls/MPanel.h"
#include "controls/MSelector.h"
#include "core/MCaptionButton.h"
#include "core/MControlType.h"
#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "drawer/MStyleEnums.h"
#include "envelopes/MEnvelope.h"
#include "events/MEvent.h"
#include "geometry/MSide.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeCurvatureIcons.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MEnvelopePointOperations.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MException.h"
#include "core/MStyleEnums.h"
#include "text/MStringFormatter.h"
#include "threads/MLock.h"

namespace MEnvelopeGraphMenuBuild
{
// One vertically centred line of text.
constexpr char LineFlags = MContent::SingleLineCentred;
// Label given to MCatchAll by both build steps of Make, so a failure in either carries the same
// name, that of the constructor.
constexpr char const* Place = "MEnvelopeGraphMenu::MEnvelopeGraphMenu";
constexpr char const* SnapInfo = "In snap to grid mode most operations are moved to the nearest grid.";

MContent Line(char const* text)
{
    return MContent(text, MSet<char>(LineFlags));
}

// A command button of text in its group, with help.
MButton* Command(MControl& window, MLayout& group, char const* id, char const* text, char const* help,
                 MStdFont::Enum font)
{
    MContent content = Line(text);
    content.Edit().Font = font;
    auto* const button = new MButton(window, MStringT<60>(id), content);
    button->Help = help;
    group.Add(*button);
    return button;
}

// A caption switch of the window's panels.
MCaptionButton* Switch(char const* id, char const* text, bool on, char const* help)
{
    auto* const button =
        new MCaptionButton(MStringT<60>(id), Line(text), 1, MTypeStorage<char, char>(char(on ? 1 : 0)));
    button->Help = help;
    return button;
}
} // namespace MEnvelopeGraphMenuBuild

// Works on the item list of the caller, so that list has to stay alive as long as the menu. The
// list-owning form below serves Open.
MEnvelopeGraphMenu::MEnvelopeGraphMenu(MGraphEditor& theEditor, MEnvelopeGraph& theGraph,
                                       MVector2DT<int> const& thePosition, Items& theItems, char insertAllowed)
    : MWindowMenu(theEditor, MStringT<60>("EnvelopeMenu")), editor(theEditor), envelope(theGraph.GetEnvelope()),
      graph(theGraph), items(theItems), position(thePosition)
{
    Make(insertAllowed);
}

// Moves the list into heldItems and then points items at that member, so the menu no longer
// depends on the caller's variable. heldItems has to be initialised before items for this to hold.
MEnvelopeGraphMenu::MEnvelopeGraphMenu(HeldItems, MGraphEditor& theEditor, MEnvelopeGraph& theGraph,
                                       MVector2DT<int> const& thePosition, Items&& theItems, char insertAllowed)
    : MWindowMenu(theEditor, MStringT<60>("EnvelopeMenu")), heldItems(std::move(theItems)), editor(theEditor),
      envelope(theGraph.GetEnvelope()), graph(theGraph), items(heldItems), position(thePosition)
{
    Make(insertAllowed);
}

MEnvelopeGraphMenu::~MEnvelopeGraphMenu() = default;

// Builds in two guarded steps, so an exception does not leave the constructor. If the first step
// fails the panels are not attempted; if the second fails, the switches and commands already built
// remain.
void MEnvelopeGraphMenu::Make(char insertAllowed)
{
    namespace B = MEnvelopeGraphMenuBuild;
    if (!MCatchAll(B::Place, [&] { Build(insertAllowed); }))
        return;
    // The panels read items[0], so an empty list must not get there. The test on the first icon
    // keeps them from being built again once the pictures have been drawn.
    if (items.GetCount() > 0 && icons[0].Coverage == nullptr)
        MCatchAll(B::Place, [&] { BuildPanels(); });
}

void MEnvelopeGraphMenu::Build(char insertAllowed)
{
    // The window's own help.
    Help = "<name>Envelope graph menu</name> opens with the right mouse button in the graph. When points are "
           "selected, or the click was on a point or a segment, its settings and commands concern only those "
           "points; otherwise all of them.";

    // The envelope presets, bound to the graph and shown in the caption; a
    // preset taken from them refreshes the window.
    presetManager.Initialize(graph, this);
    presetManager.CreateCaptionButtonRandom(*this, 1, 1);
    presetManager.CreateCaptionButton(*this, 1, 0, 1, 1);
    presetManager.CreateCaptionButtonsCopyPaste(*this);
    // A loaded preset takes the same route as a change of the drawing mode or a snap box: all of
    // them end in OnGlobalChange.
    presetManager.onPresetLoaded.Add(this, &MEnvelopeGraphMenu::OnGlobalChange);

    // Counted before BuildSwitches runs, because the Locked box takes its initial state from this
    // number.
    lockedCount = 0;
    for (int i = 0; i < items.GetCount(); ++i)
        if (items[i]->HasFlag(MEnvelopeItem::Locked))
            ++lockedCount;

    int const total = envelope != nullptr ? envelope->items.GetCount() : 0;
    // The test for the whole envelope comes first, so it wins when both fit. With 5 points in the
    // envelope, 5 items give "all points", 1 gives "Point properties" and 3 give "Properties of 3
    // points"; with 1 point in total, 1 item gives "all points".
    if (items.GetCount() == total)
        SetCaption(MStringT<60>("Properties of all points"), MCaptionType::Normal);
    else if (items.GetCount() == 1)
        SetCaption(MStringT<60>("Point properties"), MCaptionType::Normal);
    else
        SetCaption(MStringFormatter("Properties of {0} points").arg(items.GetCount()), MCaptionType::Normal);

    // Painted as a window, not as a menu, with a way to close it that
    // applies nothing.
    ControlType = MControlType::Window;
    MControlBuilding::CreateCloseButton(*this, MContent());

    BuildSwitches();
    BuildPointCommands(insertAllowed);
    BuildCurveCommands();
}

void MEnvelopeGraphMenu::BuildSwitches()
{
    namespace B = MEnvelopeGraphMenuBuild;
    // Reads one switch of the envelope through a pointer to member and reduces it to 0 or 1.
    // Without an envelope the box starts switched off.
    auto state = [&](unsigned char MEnvelope::*field)
    {
        return MTypeStorage<char, char>(char(envelope != nullptr && envelope->*field != 0 ? 1 : 0));
    };

    // Group 1: the drawing mode and the lock of the points.
    auto* const first = new MLayoutTop(*this);
    drawingModeBox =
        new MCheckBoxWithInfo(*this, MStringT<60>("DrawingMode"), MStringT<60>("Drawing mode"),
                              MStringT<60>("Drawing mode hides smoothing and curvatures and lets you draw the shape."),
                              state(&MEnvelope::drawingMode));
    drawingModeBox->OnChange.Add(this, &MEnvelopeGraphMenu::OnGlobalChange);
    first->Add(*drawingModeBox);
    // Starts checked when the locked points make up the whole list: 3 locked out of 3 check it, 2
    // out of 3 leave it unchecked.
    lockedBox = new MCheckBoxWithInfo(*this, MStringT<60>("Locked"), MStringT<60>("Locked"),
                                      MStringT<60>("Locked points cannot be moved or changed."),
                                      MTypeStorage<char, char>(char(lockedCount == items.GetCount() ? 1 : 0)));
    lockedBox->OnChange.Add(this, &MEnvelopeGraphMenu::OnLockChange);
    first->Add(*lockedBox);

    // Group 2: snapping, each box with the button of its axis' units.
    auto* const second = new MLayoutTop(*this);
    struct Snap
    {
        char const* id;
        char const* caption;
        char const* help;
        unsigned char MEnvelope::*field;
        char const* buttonId;
        MStdIcon::Enum icon;
        // Address of the menu's own pointer for this box, through which the loop below fills
        // snapXBox or snapYBox.
        MCheckBoxWithInfo** box;
    };
    // The row order matters: the index of a row is the axis number stored on its button, 0 for X
    // and 1 for Y.
    Snap const snaps[2] = {
        {"SnaptogridX", "Snap to grid X",
         "<name>Snap to grid X</name> makes the points snap to the grid of the X axis. Holding <control>Alt</control> "
         "while dragging a point or a selection does the same.",
         &MEnvelope::snapToGridX, "SnapX", MStdIcon::SnapHorizontal, &snapXBox},
        {"SnaptogridY", "Snap to grid Y",
         "<name>Snap to grid Y</name> makes the points snap to the grid of the Y axis. Holding <control>Alt</control> "
         "while dragging a point or a selection does the same.",
         &MEnvelope::snapToGridY, "SnapY", MStdIcon::SnapVertical, &snapYBox},
    };
    for (int axis = 0; axis < 2; ++axis)
    {
        Snap const& snap = snaps[axis];
        auto* const box = new MCheckBoxWithInfo(*this, MStringT<60>(snap.id), MStringT<60>(snap.caption),
                                                MStringT<60>(B::SnapInfo), state(snap.field));
        box->Help = snap.help;
        box->OnChange.Add(this, &MEnvelopeGraphMenu::OnGlobalChange);
        *snap.box = box;
        second->Add(*box);
        // The units button is a child of its check box, not of the window, and is laid out at the
        // right inside it.
        auto* const button = new MButton(*box, MStringT<60>(snap.buttonId), MContent(snap.icon, MSet<unsigned char>()));
        // The axis as a plain value (not an object) under tag 0.
        button->GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(axis)), false);
        button->OnClick.Add(this, &MEnvelopeGraphMenu::OnUnitsOverride);
        (new MLayoutRight(*box))->Add(*button);
    }
}

void MEnvelopeGraphMenu::BuildPointCommands(char insertAllowed)
{
    namespace B = MEnvelopeGraphMenuBuild;
    int const total = envelope != nullptr ? envelope->items.GetCount() : 0;
    auto* const group = new MLayoutTop(*this);
    if (insertAllowed)
    {
        MButton* const insert =
            B::Command(*this, *group, "Insert", "Insert points",
                       "<name>Insert point</name> button creates a point at mouse position.", MStdFont::Large1);
        // Uses a modal value instead of a click handler, so the insertion is left to ApplyClosing
        // after the window has closed.
        insert->ModalValue = MModalValue::Enum(InsertPoints);
        // Enabled while there is room for one more point: with a maxPoints of 8, a total of 7
        // enables it and 8 disables it.
        insert->SetEnabled(char(total < graph.maxPoints ? 1 : 0));
    }
    MButton* const steps =
        B::Command(*this, *group, "StepSequencer", "Step sequencer",
                   "<name>Step sequencer</name> button generates the envelope from step sequencer.", MStdFont::Large1);
    // Unlike its two neighbours, this command is attached to a click handler and sets no modal
    // value here.
    steps->OnClick.Add(this, &MEnvelopeGraphMenu::OnStepSequencer);
    if (items.GetCount() > 0)
    {
        MButton* const clear = B::Command(*this, *group, "", "Clear points",
                                          "<name>Clear points</name> button deletes all points.", MStdFont::Large1);
        clear->ModalValue = MModalValue::Enum(ClearPoints);
        // Compares the size of the whole envelope, not of the item list, with the minimum. With a
        // minPoints of 2, a total of 2 disables the button and 3 enables it.
        clear->SetEnabled(char(total > graph.minPoints ? 1 : 0));
    }
}

void MEnvelopeGraphMenu::BuildCurveCommands()
{
    namespace B = MEnvelopeGraphMenuBuild;
    auto* const group = new MLayoutTop(*this);
    MStdFont::Enum const font = MStdFont::ControlFont;
    // Two points have nothing between them to space out, so the command appears from three items
    // on.
    if (items.GetCount() > 2)
        B::Command(*this, *group, "", "Distribute points",
                   "<name>Distribute points</name> button makes all points equally spaced.", font)
            ->OnClick.Add(this, &MEnvelopeGraphMenu::OnDistribute);
    if (items.GetCount() > 0)
    {
        B::Command(*this, *group, "", "Randomize", "<name>Randomize</name> button slightly modifies the Y coordinates.",
                   font)
            ->OnClick.Add(this, &MEnvelopeGraphMenu::OnRandomize);
        B::Command(*this, *group, "", "Mirror X",
                   "<name>Mirror X</name> button inverts the X coordinates of all points.", font)
            ->OnClick.Add(this, &MEnvelopeGraphMenu::OnInvertX);
        B::Command(*this, *group, "", "Mirror Y",
                   "<name>Mirror Y</name> button inverts the Y coordinates of all points.", font)
            ->OnClick.Add(this, &MEnvelopeGraphMenu::OnInvertY);
    }
    AddToolButtons(*group);
}

// Needs at least one item, which Make checks beforehand. With several items the controls start
// from the values of the first one, even where the others differ.
void MEnvelopeGraphMenu::BuildPanels()
{
    namespace B = MEnvelopeGraphMenuBuild;
    // The pictures have to be drawn before the selector is filled, since its entries use them.
    MEnvelopeCurvatureIcons::Draw(icons);
    MEnvelopeItem const& first = *items[0];

    // "Curvature": the segment kind with its picture, and its reset.
    auto* const curvature = new MPanel(*this, MStringT<60>("Curvature"), 1);
    curvature->SetCaption(MStringT<60>("Curvature"), MCaptionType::Normal);
    (new MLayoutTop(*this))->Add(*curvature);
    curvatureSelector = new MSelector(*curvature, MStringT<60>("Value"), nullptr, 0, 0);
    for (int type = 0; type < MEnvelopeItemType::Count; ++type)
    {
        // The loop index picks both the name and the picture, and it is also the number compared
        // with the point's type, so both arrays must follow the order of the segment kinds.
        MContent content(MEnvelopeItemType::Names[type], icons[type], MStdColor::Shape, MSide::Bottom);
        content.Edit().Alignment = 9;
        curvatureSelector->AddItem(content);
    }
    // Keeps an out-of-range type from selecting an entry that does not exist: -1 becomes 0, and
    // Count becomes Count - 1.
    curvatureSelector->Selected = std::clamp(int(first.type), 0, MEnvelopeItemType::Count - 1);
    curvatureSelector->Initialize();
    // Attached after the initial selection and Initialize, so setting up the selector cannot reach
    // OnCurvatureChange and alter the points.
    curvatureSelector->OnChange.Add(this, &MEnvelopeGraphMenu::OnCurvatureChange);
    (new MLayoutTop(*curvature))->Add(*curvatureSelector);
    auto* const clearCurvature =
        new MButtonWithInfo(*curvature, MStringT<60>("Clear"), MStringT<60>("Clear curvature"),
                            MStringT<60>("Sets the curvature to the default value, a straight line."));
    clearCurvature->OnClick.Add(this, &MEnvelopeGraphMenu::OnClearCurvature);
    (new MLayoutTop(*curvature))->Add(*clearCurvature);
    integralCurvatureButton =
        B::Switch("IntegralCurvature", "Integral curvature", first.HasFlag(MEnvelopeItem::WholeRepetitions),
                  "<name>Integral curvature</name> makes the modes of several curvatures always use a whole "
                  "number of items (1, 2, 3 rectangles). Without it fractional counts such as 2.3 are possible, at "
                  "the cost of a discontinuity.");
    integralCurvatureButton->OnClick.Add(this, &MEnvelopeGraphMenu::OnIntegralCurvature);
    curvature->AddUserCaptionButton(integralCurvatureButton);

    // "Smoothing": its three switches in the caption, and its reset.
    auto* const smoothing = new MPanel(*this, MStringT<60>("Smoothing"), 1);
    smoothing->SetCaption(MStringT<60>("Smoothing"), MCaptionType::Normal);
    (new MLayoutTop(*this))->Add(*smoothing);
    lockSidesButton = B::Switch("LockSides", "Lock sides", first.HasFlag(MEnvelopeItem::SymmetricSmoothing),
                                "<name>Lock sides</name> makes the smoothing factor equal on both sides.");
    lockSidesButton->OnClick.Add(this, &MEnvelopeGraphMenu::OnLockSidesChange);
    smoothing->AddUserCaptionButton(lockSidesButton);
    proportionalButton =
        B::Switch("Proportional", "Proportional", first.HasFlag(MEnvelopeItem::SymmetricWidthLimits),
                  "<name>Proportional</name> makes the smoothing area size defined by the smaller side.");
    proportionalButton->OnClick.Add(this, &MEnvelopeGraphMenu::OnProportionalChange);
    smoothing->AddUserCaptionButton(proportionalButton);
    // Shown as on for any smoothing type other than Mode1, not for one particular type.
    fasterSmoothingButton =
        B::Switch("FasterSmoothness", "Faster smoothing", first.smoothingType != MEnvelopeSmoothingType::Mode1,
                  "<name>Faster smoothing</name> enables slightly faster algorithm, which can "
                  "however often cause unnecessary curving.");
    fasterSmoothingButton->OnClick.Add(this, &MEnvelopeGraphMenu::OnSmoothnessCheckChange);
    smoothing->AddUserCaptionButton(fasterSmoothingButton);
    auto* const clearSmoothing =
        new MButtonWithInfo(*smoothing, MStringT<60>("Clear"), MStringT<60>("Clear smoothing"),
                            MStringT<60>("Sets the smoothing length to zero, thus smoothing is disabled."));
    clearSmoothing->OnClick.Add(this, &MEnvelopeGraphMenu::OnClearSmoothing);
    (new MLayoutTop(*smoothing))->Add(*clearSmoothing);
}

// Runs the window modally and applies its result in the same guarded call, so an exception from
// either part is caught here.
void MEnvelopeGraphMenu::ExecuteMenu()
{
    MCatchAll("MEnvelopeGraphMenu::ExecuteMenu", [&] { ApplyClosing(ExecuteModal()); });
}

// Takes the list by value and moves it into the menu, because this parameter is gone once the
// function returns. The editor and the graph are used again when the window closes, so both have
// to live until then.
void MEnvelopeGraphMenu::Open(MGraphEditor& editor, MEnvelopeGraph& graph, MVector2DT<int> const& position, Items items,
                              char insertAllowed)
{
    MCatchAll("MEnvelopeGraphMenu::Open",
              [&]
              {
                  // Held by a unique_ptr from the start, so the menu is freed if placing it throws
                  // before it is handed over to MModalRun.
                  std::unique_ptr<MEnvelopeGraphMenu> menu(
                      new MEnvelopeGraphMenu(HeldItems{}, editor, graph, position, std::move(items), insertAllowed));
                  menu->PlaceAtPointer();
                  MModalRun::Open(
                      editor, std::move(menu),
                      [](MEnvelopeGraphMenu& closed)
                      { MCatchAll("MEnvelopeGraphMenu::Open", [&] { closed.ApplyClosing(closed.ModalResult); }); });
              });
}

// Acts on two results, InsertPoints and ClearPoints. Any other value, or a menu without an
// envelope, leaves the points as they are.
void MEnvelopeGraphMenu::ApplyClosing(int result)
{
    if (envelope == nullptr)
        return;
    if (result == InsertPoints)
    {
        // Inserts at the position stored when the menu was created, not at the place where the
        // pointer pressed the button.
        graph.PutPoint(editor, 0, position.x, position.y, 0, 0);
        // The contact is not dragging the new point; the change it still
        // owes is reported here.
        bool const owed = graph.contacts[0].changed != 0;
        graph.contacts[0].Reset();
        if (owed)
            Commit();
    }
    else if (result == ClearPoints)
    {
        MEnvelopePointOperations::ClearPoints(*envelope, items);
        Commit();
    }
}

// Replaces the list with the graph's present selection, or empties it when there is no envelope.
void MEnvelopeGraphMenu::RefillItems()
{
    if (envelope == nullptr)
    {
        items.Clear();
        return;
    }
    // Held until the function returns, so the selection is gathered under the envelope's lock.
    MLockerT<0> const locker(envelope->synchronizer);
    graph.GetSelectedItems(items);
}

// Single place through which both outcomes of ApplyClosing report a change, with the editor passed
// for both control arguments.
void MEnvelopeGraphMenu::Commit()
{
    MEnvelopePointOperations::Commit(envelope, &editor, &editor);
}

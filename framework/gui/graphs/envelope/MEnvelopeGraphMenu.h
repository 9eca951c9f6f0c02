#pragma once

#include <cstdint>

#include "containers/MArray.h"
#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "core/MWindow.h"
#include "envelopes/MEnvelopeItem.h"
#include "graphs/envelope/MEnvelopePresetBase.h"
#include "mask/MAlphaMask.h"
#include "text/MString.h"

class MCaptionButton;
class MCheckBoxWithInfo;
class MEnvelope;
class MEnvelopeGraph;
class MGraphEditor;
class MLayout;
class MSelector;
struct MOnNotifyParams;

// The small modal window that a right click in an envelope graph opens at
// the pointer: the envelope's global switches, the properties of the points
// the click concerns (items) and the commands on them. Built afresh for
// every click from the graph's state at that moment, run once (Open, or
// ExecuteMenu for one on the caller's stack) and destroyed; its controls
// show the state at construction and are not rebuilt while it is open
// (only items is refreshed in place). The windows it opens in turn (the
// units menu, the step editor, the tools) hand their answers over when
// they close and end with it. Every change to the points is made under the
// envelope's lock and reported after it is left. Main thread.
class MEnvelopeGraphMenu : public MWindowMenu
{
public:
    using Items = MPointerList<MEnvelopeItem, 0>;

    // The modal values of the two commands that close the window.
    static constexpr int InsertPoints = 10;
    static constexpr int ClearPoints = 12;

    // items (borrowed pointers into the graph's envelope, in list order)
    // must outlive the window; position is the click in editor pixels.
    MEnvelopeGraphMenu(MGraphEditor& editor, MEnvelopeGraph& graph, MVector2DT<int> const& position, Items& items,
                       char insertAllowed);
    ~MEnvelopeGraphMenu() override;

    // Runs the window at the pointer and applies the command that closed
    // it: "Insert points" puts a point at the click, "Clear points" deletes
    // every listed point fixed in neither axis; anything else nothing.
    void ExecuteMenu();
    // The same for a window that holds items itself, run for editor
    // (MModalRun): blocking stand-alone, modeless inside a host with the
    // closing command applied when it closes; the run ends with editor.
    static void Open(MGraphEditor& editor, MEnvelopeGraph& graph, MVector2DT<int> const& position, Items items,
                     char insertAllowed);

    // items again from the graph: the selected points, or all of them when
    // none is selected, in the envelope's order.
    void RefillItems();

    MGraphEditor& GetEditor() const { return editor; }
    MEnvelopeGraph& GetGraph() const { return graph; }
    MEnvelope* GetEnvelope() const { return envelope; }
    Items& GetItems() const { return items; }
    MVector2DT<int> GetPosition() const { return position; }
    int GetLockedCount() const { return lockedCount; }

    // The controls' handlers.
    void OnGlobalChange(MOnNotifyParams& params);
    void OnLockChange(MOnNotifyParams& params);
    void OnUnitsOverride(MOnNotifyParams& params);
    void OnStepSequencer(MOnNotifyParams& params);
    void OnDistribute(MOnNotifyParams& params);
    void OnRandomize(MOnNotifyParams& params);
    void OnInvertX(MOnNotifyParams& params);
    void OnInvertY(MOnNotifyParams& params);
    void OnExportCSV(MOnNotifyParams& params);
    void OnImportCSV(MOnNotifyParams& params);
    void OnExpression(MOnNotifyParams& params);
    void OnAnalyseAudio(MOnNotifyParams& params);
    void OnCurvatureChange(MOnNotifyParams& params);
    void OnClearCurvature(MOnNotifyParams& params);
    void OnIntegralCurvature(MOnNotifyParams& params);
    void OnLockSidesChange(MOnNotifyParams& params);
    void OnProportionalChange(MOnNotifyParams& params);
    void OnSmoothnessCheckChange(MOnNotifyParams& params);
    void OnClearSmoothing(MOnNotifyParams& params);

    MCheckBoxWithInfo* GetDrawingModeBox() const { return drawingModeBox; }
    MCheckBoxWithInfo* GetSnapXBox() const { return snapXBox; }
    MCheckBoxWithInfo* GetSnapYBox() const { return snapYBox; }
    MCheckBoxWithInfo* GetLockedBox() const { return lockedBox; }
    MSelector* GetCurvatureSelector() const { return curvatureSelector; }
    MCaptionButton* GetIntegralCurvatureButton() const { return integralCurvatureButton; }
    MCaptionButton* GetProportionalButton() const { return proportionalButton; }
    MCaptionButton* GetLockSidesButton() const { return lockSidesButton; }
    MCaptionButton* GetFasterSmoothingButton() const { return fasterSmoothingButton; }
    MAlphaMask const& GetIcon(int type) const { return icons[type]; }
    MEnvelopeGraphPresetManager& GetPresetManager() { return presetManager; }

private:
    struct HeldItems
    {
    };
    // A window that holds the points it concerns (Open).
    MEnvelopeGraphMenu(HeldItems, MGraphEditor& editor, MEnvelopeGraph& graph, MVector2DT<int> const& position,
                       Items&& items, char insertAllowed);
    // The step editor's values taken on its Ok: the points rebuilt as
    // steps, the window ended with Ok.
    void TakeSteps(MArray<double, 32, 0> const& values);
    // The command that closed the window (its modal result) applied.
    void ApplyClosing(int result);
    // The construction: Build, then the panels when there are points.
    void Make(char insertAllowed);
    // The window's help, its presets, the count of locked points, the
    // caption, and the groups of switches and commands.
    void Build(char insertAllowed);
    void BuildSwitches();
    void BuildPointCommands(char insertAllowed);
    void BuildCurveCommands();
    // The curve commands that open windows of their own ("Export CSV",
    // "Import CSV", "Expression evaluator", "Analyse audio") into group,
    // after "Mirror Y" (MEnvelopeGraphMenuCSV.cpp).
    void AddToolButtons(MLayout& group);
    // items anew and the editor repainted after a tool rebuilt the points.
    void TakeRebuiltPoints();
    // The icons, then the "Curvature" and "Smoothing" panels.
    void BuildPanels();
    // The change report after a command, outside the lock.
    void Commit();
    // Runs body as the handler name with the catch-all convention.
    template <typename Body>
    void Guarded(char const* name, Body&& body);

    // The points of a window that holds them (Open); empty otherwise.
    Items heldItems;
    MGraphEditor& editor;
    MEnvelope* envelope;
    MEnvelopeGraph& graph;
    Items& items;
    MVector2DT<int> position;
    std::int32_t lockedCount = 0;
    MCheckBoxWithInfo* drawingModeBox = nullptr;
    MCheckBoxWithInfo* snapXBox = nullptr;
    MCheckBoxWithInfo* snapYBox = nullptr;
    MCheckBoxWithInfo* lockedBox = nullptr;
    MSelector* curvatureSelector = nullptr;
    MCaptionButton* integralCurvatureButton = nullptr;
    MCaptionButton* proportionalButton = nullptr;
    MCaptionButton* lockSidesButton = nullptr;
    MCaptionButton* fasterSmoothingButton = nullptr;
    MAlphaMask icons[MEnvelopeItemType::Count];
    MEnvelopeGraphPresetManager presetManager;
};

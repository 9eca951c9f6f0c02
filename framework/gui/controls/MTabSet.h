#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "containers/MList.h"
#include "content/MContent.h"
#include "core/MControl.h"
#include "core/MShowControlAsWindow.h"
#include "events/MEvent.h"
#include "values/MTypeStorage.h"

class MButton;
class MLayout;
class MRepeaterButton;

// A row of tabs of which exactly one is selected; the selection is an int
// in the tab set's own storage or in an owner's variable, and the owner
// hears of every change the user makes through the queued change event
// (ExecuteOnChange). A tab may carry a page (an attached control, not
// owned) that the tab set shows while the tab is selected and hides
// otherwise, and that Command + press pops out into a window of its own;
// and an enable flag (an owner's char) shown as an "Enable" switch at the
// tab's right end. The tabs either share the whole width (fit all tabs,
// optionally of equal widths or stacked vertically) or keep their natural
// widths in a row that scrolls with the "Left" and "Right" repeater
// buttons. Owns its tabs, its scroll buttons and tab containers (as
// children) and the context menu shown last. Main thread.
class MTabSet : public MControl
{
public:
    // Bits of Options.
    static constexpr std::uint8_t FitAll = 0x01;
    static constexpr std::uint8_t EqualWidths = 0x02;
    static constexpr std::uint8_t PopOutAllowed = 0x04;
    static constexpr std::uint8_t Vertical = 0x08;
    // After a selection change the window's minimal size is detected again.
    static constexpr std::uint8_t FitWindow = 0x10;
    // Tabs with an enable flag get an "Enable" switch.
    static constexpr std::uint8_t EnableButtons = 0x20;

    // What tag 0 of a popped-out page and of an "Enable" switch holds: the
    // tab's display position.
    class PositionTag : public MTagObject
    {
    public:
        explicit PositionTag(int position) : Position(position) {}
        int Position;
    };

    // One tab. Destroying it first puts a popped-out page back.
    class Button
    {
    public:
        Button() = default;
        Button(Button const&) = delete;
        Button& operator=(Button const&) = delete;
        virtual ~Button();

        bool IsPoppedOut() const { return PopOut.Control != nullptr; }

        MControl* AttachedControl = nullptr;
        MContent Content;
        // Content at text and image opacity 80, shown while the enable flag
        // is 0.
        MContent DimmedContent;
        // The measured width (height for vertical tabs) of the content.
        int Width = 0;
        char* EnableFlag = nullptr;
        MShowControlAsWindow PopOut;
        // An MContainer "TabContainer", child of the tab set, over the tab's
        // right end; made on demand.
        MControl* TabContainer = nullptr;
        MLayout* ContainerLayout = nullptr;
        MPointerList<MButton, 0> ContainerButtons;
        // Queued with the tab set as sender when the enable flag is toggled.
        MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnTab;
        MButton* EnableButton = nullptr;
    };

    // A tab set without tabs; bit 0 of fitAll becomes FitAll.
    MTabSet(MControl& parent, MStringT<60> const& name, int fitAll);
    ~MTabSet() override;

    // MControl's definition, then "fitallbuttons" and the tabs of
    // "items"/"item" (content definitions, no page, no enable flag).
    void LoadDefinition(MXmlItem& item) override;
    // Measures every tab (its stored width) and answers the size of the
    // row; 0 x 0 without tabs.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // 0 with fit all tabs, else 3.
    int DetectResizability() override;
    void InitializeControl() override;
    void Paint(MDrawer& drawer) override;
    // Hides every unselected page (unless popped out), shows the selected
    // one, scrolls it into view; not re-entered. Exceptions end it: an
    // MException quietly, anything else reported as "SYSTEM EXCEPTION!".
    void Actualise() override;
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override;
    // A key down runs the selected page's keyboard shortcuts (on
    // MEventProcessor::Global, the tab set as control); a key up answers
    // whether one of them matches. Other events: MControl's answer.
    int PreEvent(MControl* control, MSystemEventParams const& event) override;
    int Event(MSystemEventParams const& event) override;
    // "link" over an unselected tab, "move" over the selected one when a
    // display order exists, else MControl's.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // "selected": the selected display position.
    char SaveState(MXmlItem& item) override;
    // Selects the stored "selected" clamped to the tabs, without
    // notification.
    void LoadState(MXmlItem& item) override;

    // Paints one tab's content (the dimmed one while its enable flag is 0)
    // with the drawer's control state set to state.
    virtual void PaintItemContent(MDrawer& drawer, int position, MRectT<int> rect, MControlState::Set state);
    // Shows the menu of all tabs at the mouse; choosing one selects it.
    virtual void ContextMenu();

    // Appends a tab showing content with page control (may be null); the int
    // has no effect.
    Button* AddButton(MContent const& content, MControl* control, int unused = 0);
    // Selects a display position, or binds the selection to an owner's
    // variable; notify queues the change event when something changed.
    void SetSelected(MTypeStorage<int, int> selection, char notify);
    // The selected display position, clamped to the tabs (0 without).
    int GetSelected() const;
    int GetCount() const { return Tabs.GetCount(); }
    // The tab at a display position.
    Button& GetTab(int position) const;
    // The tab's rectangle (inclusive, control coordinates).
    MRectT<int> GetButtonRect(int position);
    // The first display position whose rectangle holds point (control
    // coordinates), inside the client rectangle with insideClient; -1.
    int GetTabAt(MVector2DT<int> point, bool insideClient);
    // Scrolls the row so that the tab at position is in view.
    void EnsureVisible(int position);
    // Scroll buttons, enable switches and tab containers.
    void ActualiseSubControls();
    // Pops the tab's page out into a window; true when it did or brought an
    // open one up.
    bool ShowTabPopup(int position);
    // Announces a toggled enable flag (enable event, the tab's event) and
    // re-initialises the window.
    void ProcessEnableButtonClick(int position);
    void CreateTabContainer(Button& tab);
    void AddTabContainerButton(Button& tab, MButton& button, char withSpacer);

    void OnLeftButtonClick(MOnNotifyParams& params);
    void OnRightButtonClick(MOnNotifyParams& params);
    void OnEnableButton(MOnNotifyParams& params);
    void OnContextMenuHandler(MOnNotifyParams& params);
    void OnPopupCloseHandler(MOnNotifyParams& params);

    MList<Button, 0> Tabs;
    // When set, display position p shows tab (*DisplayOrder)[p] and tabs
    // can be reordered by dragging; not owned.
    std::vector<int>* DisplayOrder = nullptr;
    int OwnSelection = 0;
    int* Selection = &OwnSelection;
    int HotTab = -1;
    int ScrollOffset = 0;
    int ActualiseDepth = 0;
    int PressedTab = -1;
    MRepeaterButton* LeftButton = nullptr;
    MRepeaterButton* RightButton = nullptr;
    // The tab menu now open (a menu of the menus); owned.
    std::unique_ptr<MControl> ContextMenuObject;
    // Queued with the display position when a tab's enable flag toggles.
    MEvent<MOnItemParams<int>, MHandlerNoAdditionals> OnEnable;
    // Run at once with (from, to) when dragging moves a tab.
    MEvent<MOnItemParams<MVector2DT<int>>, MHandlerNoAdditionals> OnReorder;
    std::uint8_t Options = EnableButtons;

private:
    struct Metrics
    {
        int L = 0;
        int R = 0;
        int O = 0;
        int Gap = 0;
        int Step() const { return L + R - O; }
    };
    Metrics GetMetrics();
    int TabIndex(int position) const;
    // The stored width of the tab at a display position plus its
    // container's minimal width.
    int ItemWidth(int position) const;
    // Re-initialises the window when it has been initialised.
    void InitializeWindowAgain();
    int ClickPosition(MSystemEventParams const& event, bool insideClient);
    int LeftPress(MSystemEventParams const& event);
    void MouseMove(MSystemEventParams const& event);
};

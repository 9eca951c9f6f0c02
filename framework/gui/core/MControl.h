#pragma once

#include <cstdint>

#include "color/MColor.h"
#include "content/MContent.h"
#include "containers/MList.h"
#include "containers/MPtr.h"
#include "containers/MSet.h"
#include "containers/MTagSet.h"
#include "containers/MVector2D.h"
#include "core/MKeyboardShortcut.h"
#include "core/MModalValue.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "core/MStyleEnums.h"
#include "geometry/MRect.h"
#include "text/MString.h"
#include "threads/MLock.h"
#include "core/MPresetBase.h"
#include "values/MTypeStorage.h"

class MCaptionButton;
class MCursor;
class MDocumentationContext;
class MDrawer;
class MDrawerOpenGL;
class MFont;
class MLayoutBase;
class MRenderer;
class MStringList;
class MStyle;
class MSystemEventParams;
class MWindowSystem;
class MWindowsModule;
class MXmlItem;
class MBitmap;
class MValue;

// The base of every GUI element. A control lives in a tree: one parent, the
// sub-controls it owns, and the top-level control of its tree, its window
// (a control whose Window is itself). Windows are made under the GUI
// module's root control, which keeps none of them. Nothing is laid out
// before a window's first initialisation pass; afterwards a change of
// size, visibility, collapse, style or structure re-initialises from the
// changed control. A control is an event target, so destroying it removes
// its handlers from every event, and it carries a tag set of attached
// objects. Main thread only; nothing here locks.
class MControl : public MPresetBase
{
public:
    // Bits of Flags.
    struct ControlFlag
    {
        enum Enum : int
        {
            Root = 0,
            Enabled = 1,
            Visible = 2,
            Initialized = 4,
            Initializing = 5,
            HasSystemWindow = 6,
            QueuedForInvalidate = 7,
            TabStop = 8,
            Modal = 9,
            Active = 10,
            CloseOnEscape = 11,
            Collapsable = 12,
            AdaptWindowOnCollapse = 13,
            ShrinkWidthOnCollapse = 14,
            ShrinkHeightOnCollapse = 15,
            // Placed by a layout of the parent or as its client control.
            IsClientControl = 16,
            KeepRatioX = 17,
            KeepRatioY = 18,
            KeepOnPartialDestroy = 19,
            StyleInitialized = 20,
            AutoDetectMinimalWidth = 21,
            AutoDetectMinimalHeight = 22,
            RatioFromMinimalSize = 23,
            ConstantSize = 24,
            MinimalSizeDetected = 25,
            NoResizabilitySnap = 26,
            WidthIsMinimal = 27,
            HeightIsMinimal = 28,
            AutoSize = 29,
            SizeFromChildren = 30,
            SizeFromLayouts = 31,
            NoOffset = 32,
            OverlayControl = 33,
            // The control's contents are switched off (SetContentsEnabled):
            // its sub-controls count as disabled, the control itself not.
            ContentsDisabled = 34,
            Plastic = 35,
            AdaptPlasticSize = 36,
            IgnoreParentEnable = 37,
            // The style leaves the control's inversion as it is (caption
            // panels and their text areas).
            KeepInversion = 38,
            AllowUpperCase = 39,
            // The caption text may be drawn in upper case (the style's
            // setting), on by default.
            CaptionAllowUpperCase = 40,
            Passive = 41,
            MouseTransparent = 42,
            HoverHighlight = 43,
            ShowPressed = 44,
            Inverted = 45,
            SavedInverted = 46,
            // Set by controls while they paint an item in its selected
            // state; the style's IsInverted takes it with Inverted.
            PaintInverted = 47,
            StyleTextShadow = 48,
            FullRepaint = 49,
            HelpKeys = 50,
            UseParentHelp = 51,
            SubControlHelpItem = 52,
            DocumentSubControls = 53,
            HelpRoot = 54,
            ShowSubControlHelp = 55,
            PluginWindow = 56,
            LeftPressed = 57,
            MiddlePressed = 58,
            RightPressed = 59,
            FiresPress = 60,
            // The control raises OnClick itself (buttons: once per click,
            // at once for a modal one); a left release queues no OnClick.
            OwnClick = 61,
            // Stays enabled while the parent's contents are switched off
            // (the caption panel, which holds the caption's switches).
            KeepsEnabledWithContents = 62,
            AcceptsInput = 63
        };
    };

    // Bits of WindowFlags.
    struct WindowFlag
    {
        enum Enum : int
        {
            EnableSubControls = 0,
            IgnoreParentSubControlEnable = 1,
            MouseInside = 2,
            Moving = 3,
            NoPressCapture = 4,
            ViewOnly = 5,
            ModelessModal = 6,
            HostEmbedded = 7,
            MoveRunning = 8,
            Shown = 9,
            ResizableX = 10,
            ResizableY = 11,
            AutoDetectResizability = 12,
            Movable = 13,
            CaptionMove = 14,
            MoveToScreenCenter = 15,
            // A top-level window shows a size grip in its lower right
            // corner (the style paints it while the window is resizable).
            SizeGrip = 16,
            CloseOnDeactivation = 18,
            AcceptsFiles = 20,
            AutoSaveState = 21,
            SaveOnlyWhenAccepted = 22,
            SaveWindowPos = 23,
            SaveWindowSize = 24,
            EnableSaveState = 25,
            SaveSubControlState = 26,
            StateLoaded = 27,
            PositionRestored = 28
        };
    };

    // What painting keeps of a control. The repaint fields gather the areas
    // invalidated since the last paint pass, the paint fields the area of
    // the pass under way (both in the control's own coordinates); DirtyRect
    // and DirtyFlag are used on windows only: the area (window coordinates)
    // not yet handed to the window system. Outside a paint pass every read
    // and write happens under Lock, the one painting lock of the process
    // (recursive), always taken waiting; a lock that cannot be taken throws
    // MException "Could not acquire lock.".
    struct MPaintingInfo
    {
        MRectT<int> RepaintRect;
        MRectT<int> PaintRect;
        bool RepaintFlag = false;
        bool PaintFlag = false;
        MRectT<int> DirtyRect;
        bool DirtyFlag = false;

        static MLock Lock;
    };

    // The root control of a GUI module (Root set, identifier
    // "IDNotDefined"); a control made under it is a window.
    MControl();
    // A control under parent, appended to its sub-controls; under the root
    // control a window.
    MControl(MControl& parent, MStringT<60> const& id);
    MControl(MControl const&) = delete;
    MControl& operator=(MControl const&) = delete;
    // Deletes the sub-controls first, then takes the control out of its
    // window and its parent, and a window's system window last. Clears
    // every pointer that the tree, the window and linked controls keep to
    // it. Throws nothing.
    ~MControl() override;

    // --- Virtual operations -------------------------------------------------
    // The control's state in a preset: under the child "state" of preset,
    // with the sub-controls' states; false when the user cancelled the
    // naming (silent names nothing). Loading never moves, resizes, collapses
    // or expands the control, and lays nothing out until it is done;
    // always true.
    bool SavePreset(MXmlItem& preset, int index, MControl& parent, char silent, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& preset, MControl* parent) override;
    // Reads the common attributes of the control's GUI definition element,
    // then builds its registered child elements (layouts, controls) through
    // the definition registry; overrides call it first, then read their
    // own. Throws "The GUI definition is nested too deeply." for a control
    // more than 64 levels below its window (definitions/, with the registry).
    virtual void LoadDefinition(MXmlItem& item);
    // Only while StyleInitialized: clears it, lets the window's style forget
    // the control (DestroyControl), then the same for every sub-control.
    virtual void DeInitializeStyle();
    // EffectiveLayoutBorder = per axis the larger of LayoutBorder and the
    // window's style's default layout border for the control.
    virtual void InitializeState();
    // A last say over the detected minimal size; nothing here.
    virtual void PostProcessMinimalSize(MVector2DT<int>& size);
    // The client size the control's own content needs; (0, 0) here.
    virtual void GetMinimalClientAreaSize(int& width, int& height);
    // Bit 0 horizontally, bit 1 vertically resizable: the visible client
    // control's answer (3 at once ends the question), or-ed with every
    // layout's; 0 without either.
    virtual int DetectResizability();
    // A plastic control's client length along one axis for a client length
    // along the other (axis 0: size is a width, the result the height that
    // goes with it; axis 1 the other way round). Throws "Service \"compute
    // plastic control size\" is not implemented." (MException::NotImplemented)
    // here.
    virtual int GetPlasticClientSize(char axis, int size);
    // Prepares this control (its sub-controls are InitializeAllControls').
    virtual void InitializeControl();
    virtual void AfterChangeSize(MVector2DT<int> oldSize, MVector2DT<int> newSize);
    // 1 enabled (as IsEnabled), 2 focused (the window's FocusControl), 4
    // highlighted (MouseInside and HoverHighlight), 8 pressed (ShowPressed
    // and LeftPressed).
    virtual MControlState::Set GetControlState();
    // Paints the background: the window's style's PaintBackground, true
    // without a style. False: the foreground (Paint) is not painted.
    virtual bool PaintBackground(MDrawer& drawer);
    // Paints the foreground; nothing here.
    virtual void Paint(MDrawer& drawer);
    // Invalidate(VisibleRect); derived controls add work of their own.
    virtual void Invalidate();
    // Calls Invalidate.
    virtual void Actualise();
    // Writes the control's Help (when not empty) as the help-info element's
    // "info"; derived controls add their kind's entries after it.
    virtual void GetHelpInfo(MXmlItem& item);
    // Whether the control describes its kind in GetHelpInfo; false here.
    virtual bool HasHelpInfo() const;
    // The help-info element's names and the tag sets help texts use.
    static char const* const HelpInfoInstanceAttribute;  // "info"
    static char const* const HelpInfoControlName;        // "controlname"
    static char const* const HelpInfoControlAttribute;   // "control"
    static char const* const HelpInfoControlItemElement; // "controlitem"
    static char const* const HelpInfoTemplate;
    // Context help for control, by the GUI module of the top of this
    // control's window chain (not the control's own Module).
    void DoHelp(int reason, MControl* control);
    // Whether a sub-control at any depth has a non-empty Help.
    bool IsSubControlHelpMessage() const;
    // Readies the control for the documentation's screenshots: expanded,
    // enabled, its window flags CloseOnDeactivation and AutoSaveState
    // cleared and EnableSubControls set, then the same for every
    // sub-control. The changes stay.
    virtual void PrepareGenerateDoc();
    // A hook for controls that document more (windows of their own); nothing
    // here.
    virtual void ForwardGenerateDoc(MDocumentationContext& context);

    // --- Documentation export ----------------------------------------------
    // Writes the HTML manual of the GUI from the live tree into a
    // documentation context (help/MDocumentationContext.h): a section per
    // control that has help (heading, a picture cut out of the window's
    // screenshot, the help text as HTML) and one description per kind of
    // control. Nothing in the product starts a run; a documentation driver
    // calls these. GUI thread.

    // Documents this control's window. id names the window in the run (an
    // empty id is the control's name; "#" is never recorded): a window id
    // documented before returns at once. nesting 0 writes a page of its own,
    // a positive one nests the window in the page under way, a negative one
    // nests it only while a section is being written. Throws MException
    // "Window has been unexpectedly closed." when this control has no
    // positive size or is hidden; the context's screenshot is restored on
    // every way out.
    void GenerateDoc(MDocumentationContext& context, MStringT<60> id, int nesting);
    // Shows this window (not closing on deactivation, not saving its state),
    // documents it and closes it; an exception leaves it shown.
    void GenerateDocWindow(MDocumentationContext& context, MStringT<60> id, int nesting);
    // Writes the sections of this control (title, when it starts with a
    // capital letter, is its heading), its caption buttons, its kind's
    // description and, recursively, its shown sub-controls.
    void GenerateDoc_(MDocumentationContext& context, MStringT<60> title);
    // The picture of this control (with its label, or for an "empty"
    // control the part its sub-controls cover) cut out of the context's
    // screenshot and saved as prefix + compound id + ".png" in the images
    // folder (numbered when taken): the src and width attributes for an img
    // tag, or empty text without a screenshot.
    MStringT<60> GenerateDocScreenshot(MDocumentationContext& context, MStringT<60> prefix);
    // The picture of one of this control's caption buttons: its button
    // control's, or the button's content drawn alone; the src attribute, or
    // empty text without a screenshot.
    MStringT<60> GenerateDocScreenshot(MCaptionButton& button, MDocumentationContext& context, MStringT<60> prefix);
    // Sees an event before it goes down to target (the hit child or the
    // focus child; may be null): a press ends a running drag and drop
    // unannounced; on a window a release or move that a window move or
    // resize takes answers 1; a key down runs the "before" shortcuts (1 when
    // one matched), a key up answers 1 when one matches; both update the
    // cursor first. Otherwise 0.
    virtual int PreEvent(MControl* control, MSystemEventParams const& event);
    // On a window: sees what nothing else handled. Here a left press on a
    // window starts a resize on its border or a move of a movable window
    // (1); everything else 0.
    virtual int PostEvent(MSystemEventParams const& event);
    // Whether the control is switched on (a switchable button pressed in);
    // false here.
    virtual bool IsSwitched() const { return false; }
    // The control's own reaction; non-zero when handled. Here: the help menu
    // on a right release over a control with a Help text and no OnRClick
    // handler; Tab, Shift+Tab and the arrow keys move the focus along the
    // chain; Escape abandons a running drag and drop, else closes a window
    // with CloseOnEscape (their key ups answer 1 as well); a deactivation
    // ends a modal window that closes on deactivation; activation changes
    // reach every sub-control's Event.
    virtual int Event(MSystemEventParams const& event);
    virtual bool CanClose();
    // Called when the control's collapsed state changed; nothing here.
    virtual void OnCollapsedChanged();
    // Whether the control would take the drag at position (relative to it);
    // here the parent's answer for the same arguments, false without one.
    virtual bool CanDrop(MControl& source, MStringT<60> const& format, MVector2DT<int> position);
    // Takes the drop; true when taken. Here the parent's, false without one.
    virtual bool ProcessDrop(MControl& source, MStringT<60> const& format, MVector2DT<int> position);
    // Told to the drag source when its drag ended; nothing here.
    virtual void AfterDragDrop(MControl& target, MStringT<60> const& format, MVector2DT<int> position, char done);
    // The control's cursor at position (relative to it): an MStdCursor
    // value, or -1 for no opinion; a control may also hand a cursor object
    // back through cursor. Here: a window's resize cursor for the border
    // under position (0 elsewhere), the link cursor with FiresPress, the
    // parent's with Passive, else 0.
    virtual int GetCursor(MVector2DT<int> position, MCursor** cursor);
    // Raises OnClose (deferred).
    virtual void ExecuteOnClose();
    // Shows the window and runs it modally in the window system's nested
    // loop until EndModal (the GUI timer keeps ticking); the result. 2
    // ("cancel") at once without a system window, and for a window already
    // in DoModal (a host callback that opens the same dialog again).
    virtual int DoModal();
    // Shows the window as its owner's modal window and returns at once.
    virtual void ShowModal();
    // Begins resizing by sides (1 left, 2 right, 4 top, 8 bottom) with the
    // pointer at position (window coordinates).
    virtual void StartResize(MVector2DT<int> position, MSet<char> sides);
    // Lets a window adjust a size proposed while resizing; unchanged here.
    virtual MVector2DT<int> ModifyResize(MVector2DT<int> size);
    // Takes dropped files; true when taken. Here the parent's answer, false
    // without one.
    virtual bool AcceptFiles(MStringList& files);
    // The control's state tree (a window's root is "ControlState"): its
    // collapsed state (Collapsable), a window's "WindowPos" and
    // "WindowSize" (standard units) and "maximized", and with
    // SaveSubControlState the checked user caption buttons and one child
    // element per sub-control that has EnableSaveState and an ID. True when
    // something but caption buttons was written. Derived controls add their
    // own values.
    virtual char SaveState(MXmlItem& item);
    // Restores it: a missing "collapsed" expands; "maximized" maximizes a
    // window that may be maximized and is resizable both ways, else
    // "WindowPos" (and "WindowSize") place the window, fitted into the
    // screen that holds the position (the numbers held within
    // -1,000,000..1,000,000); a sub-control without an element gets
    // SetDefaultState.
    virtual void LoadState(MXmlItem& item);
    // Resets the sub-controls that take part in the state; derived controls
    // reset their own values first.
    virtual void SetDefaultState();

    // --- Flags ----------------------------------------------------------------
    bool Has(ControlFlag::Enum bit) const { return (Flags >> bit) & 1u; }
    void Set(ControlFlag::Enum bit, bool on)
    {
        Flags = on ? Flags | (std::uint64_t(1) << bit) : Flags & ~(std::uint64_t(1) << bit);
    }
    bool Has(WindowFlag::Enum bit) const { return (WindowFlags >> bit) & 1u; }
    void Set(WindowFlag::Enum bit, bool on)
    {
        WindowFlags = on ? WindowFlags | (std::uint32_t(1) << bit) : WindowFlags & ~(std::uint32_t(1) << bit);
    }

    // Whether modal framework windows close when the host window is
    // deactivated; read when a control's default state is set up. False until
    // the product sets it, before its first plug-in exists.
    static bool CloseModalWindowsOnDeactivation;

    MTagSet<16>& GetTagSet() { return Tags; }
    MTagSet<16> const& GetTagSet() const { return Tags; }

    // Stores the control's standard font; the next measuring or painting
    // uses it (a style-aware drawer asked for MStdFont::ControlFont asks
    // its style for this one).
    void SetFont(MStdFont::Enum font) { Font = font; }

    // Runs OnChange at once with this control as sender (value-bound
    // controls after every user step). A handler's MException is dropped,
    // anything else reported as "SYSTEM EXCEPTION! {0}".
    void ExecuteOnChangeImmediately();
    // Queues OnChange on MEventProcessor::Global with this control as sender
    // (under the global event lock); its handlers run at the next GUI tick.
    // Nothing without handlers.
    void ExecuteOnChange();
    // A handler for the events of what the control shows (a parameter's
    // refresh): calls Actualise.
    void OnPerformActualise(MOnNotifyParams& params);
    // A handler that repaints the control (Invalidate) on an event of what
    // it shows; bound with AddAvoidDuplicates, once per event and control.
    void OnPerformInvalidate(MOnNotifyParams& params);

    // A handler that reports an event of a part as a change of this control
    // (ExecuteOnChange): compound controls forward their children's changes
    // with it.
    void OnChangeForward(MOnNotifyParams& params);

    // --- The tree -----------------------------------------------------------
    // The constructors' common defaults.
    void SetupStateDefaults();
    // Moves the control under parent, or makes it a window for null.
    void SetParent(MControl* parent);
    bool IsTopLevel() const { return Window == this; }
    int GetSubControlTotalCount() const;
    // Stable sort of the sub-controls by SortIndex, ascending.
    void SortBySortIndex();
    // The identifiers of the control and its named ancestors, outermost
    // first, each cut to limit characters, joined by "_".
    MStringT<60> GetCompoundID(int limit) const;
    // Links the window's controls in a circle, parents before children.
    void ActualiseControlChain();
    // Links this control after previous and its sub-tree after it; the last
    // control linked.
    MControl* ActualiseControlChain(MControl* previous);
    void PropagateWindowToSubControls();
    bool DetectAcceptFiles();
    // Before the window's tree changes: the pointer leaves the window and
    // its hovered children, and the hover and focus paths are cleared.
    void PrepareStructuralChange();
    // The style that answers for this control's window: GetMainStyle asked
    // for the window (GetStyleForWindow); null without a style.
    MStyle* GetWindowStyle() const;

    // --- Layout and sizing ----------------------------------------------------
    // Rectangles are inclusive; Position is relative to the parent's top-left
    // corner for a control placed by a layout, a client control and an
    // overlay control, and to the top-left corner of the parent's ClientRect
    // for every other control (a window's is its place on the screen).

    // The control's rectangle in its parent's coordinates (a window's on the
    // screen), of its effective size.
    MRectT<int> GetRect() const;
    // Lays out the client area of a Visible control: the style's client
    // rectangle (FullClientRect), the layouts in order, each taking its part
    // and handing on the rest (ClientRect at the end), and the client
    // control in what is left. Layouts' exceptions pass.
    void ExecuteLayout();
    // Places the control inside rect (the parent's coordinates), keeping its
    // EffectiveLayoutBorder free: fitted to the aspect of its minimal size
    // with both KeepRatio flags, filling rect with one of them or placement
    // 16, else per axis stretched (non-zero LayoutRatio or Plastic) or
    // aligned by LayoutPlacement (1 left, 2 right, 4 top, 8 bottom, centred
    // without either, the border then ignored). A collapsed control keeps
    // its height. Sizes are not clamped: an empty rect gives an empty
    // control.
    void LayoutItself(MRectT<int> const& rect);
    // Makes control the client control (marked IsClientControl), the previous
    // one losing its mark; null removes it.
    void SetClientLayout(MControl* control);
    // Deletes every layout.
    void ClearLayouts();
    // MinimalSize (and with AutoSize the size) of the control, after that of
    // every sub-control: the layouts' needs, the client control's, the free
    // sub-controls' extents and the content's, through the style's frame,
    // capped by MaximalSize (standard units). Throws for a Plastic client or
    // an AdaptPlasticSize control whose class has no GetPlasticClientSize.
    void DetectMinimalSize();
    // With AutoSize the size becomes (0, 0); MinimalSizeDetected is cleared
    // and DetectMinimalSize runs while the window is not Initialized, so the
    // size changes it makes lay nothing out.
    void RedetectMinimalSizeAndSetSizeToMinimum();
    // A client control with AutoSize gets the size (0, 0), and the same for
    // every sub-control.
    void SetupDefaultSize();
    // Sets the size and re-lays out what depends on it once the window is
    // Initialized. A window with a system window is kept within its screen
    // unless MWindows::AllowWindowsBiggerThanScreen.
    void SetSize(MVector2DT<int> size);
    // Fixes the size: no minimal-size detection, not resizable, MinimalSize
    // the size.
    void SetConstantSize(MVector2DT<int> size);
    // Rescales the size by newFactor / oldFactor (truncated) for a new
    // display scale, after dropping the style, and re-initialises. A ratio
    // that is not a positive finite number keeps the size.
    void DPIChanged(double oldFactor, double newFactor);
    // Takes the position (and with withSize the size) from the system
    // window; nothing without one.
    void UpdateWindowPositionAndSize(char withSize);
    // Enlarges a client size to the plastic size whose proportion best
    // suits the window's screen. Plastic is clear afterwards.
    void PlasticAdaptSize(int& width, int& height);
    // The size of the window's screen in points (pixels divided by the DPI
    // factor, rounded); (0, 0) without a window system.
    MVector2DT<int> GetScreenSizeDPI();

    // --- Look -------------------------------------------------------------------
    // The style the control is painted with: its window's Style, else the
    // module's default style (null without either).
    MStyle* GetMainStyle() const;
    // Gives the control (a window) its own style and re-initialises it;
    // nothing when that style is already the one in use.
    void SetStyle(MStyle* style);
    // Gives the control the style of other's window; nothing for null or
    // when both windows have the same Style.
    void SetStyle(MControl* other);
    // Before the window's style changes: the pointer, the focus and the
    // style's resources are dropped and the sizes are to be detected again.
    void PrepareChangeStyle();
    // The window's style's font for Font, for the control in its state; null
    // without a style.
    MFont* GetFontObject();
    // The window's style's colour for the control in its state; transparent
    // black without a style.
    MColor GetColor(MStdColor::Enum color);
    // Colorize as a colour (A the strength, 0 none); A is 0 while colorizing
    // is switched off for the control's kind (MWindows::EnableColorize above
    // type 6, MWindows::EnableColorizePanels for types 0 to 6).
    MColor GetColorizeValue() const;
    // The ControlType of the nearest ancestor that is a container (window,
    // panel, control, display, edit or menu); 2 "window" without one.
    int GetContainerType() const;

    // --- Caption ----------------------------------------------------------------
    // Sets the caption type, then re-initialises (Initialize).
    void SetCaptionType(MCaptionType::Enum type);
    // Sets caption text and type and re-initialises; nothing when both are
    // the current ones (the text compared exactly). A top-level control with
    // a system window is retitled by the window system.
    void SetCaption(MStringT<60> const& text, MCaptionType::Enum type);
    MStringT<60> GetCaptionText() const { return Caption; }
    // The caption text as a vertically centred single line.
    MContent GetCaptionContent() const;
    // Appends a user caption button (the control owns it from here), its
    // owner this control; a button whose colour has alpha 0 takes the
    // control's Colorize. The style orders the buttons when it builds the
    // caption.
    void AddUserCaptionButton(MCaptionButton* button);
    // The handlers the style attaches to the caption's buttons and text.
    // Collapse toggles the collapsed state. Minimize minimizes the window
    // and, while the window is modal, the owners it blocks; nothing while
    // the window is not minimizable. Maximize maximizes or restores a
    // resizable window. Close closes the window when CanClose agrees. A user
    // caption button's click stores the clicked button control's switched
    // state in its MCaptionButton and runs the button's OnClick at once. A
    // right click on the caption text with Command and Shift held takes a
    // screenshot, with Option as well writes the control-structure dump.
    // Each does nothing without a system window.
    void OnCollapseHandler(MOnNotifyParams& params);
    void OnMinimizeHandler(MOnNotifyParams& params);
    void OnMaximizeHandler(MOnNotifyParams& params);
    void OnCloseHandler(MOnNotifyParams& params);
    void OnCaptionButtonClickHandler(MOnNotifyParams& params);
    void OnControlCaptionRHandler(MOnNotifyParams& params);
    // The developer aids of the caption's right click, under the wait
    // cursor. The screenshot of the control's window goes to
    // "SCREENSHOTS/<m>/<m>NN.png" in the user data folder, <m> the module's
    // name without the maker's name, NN the first free number of 00 to 99
    // (99 is written over when all are taken). The structure dump (root
    // "ControlStructure") goes to "ControlStructure_" + ID + ".xml" in the
    // log folder. Both show an MException through MShowError and carry on;
    // names are made file-safe (MakeSafeFileName).
    void GenerateScreenshot();
    void GenerateControlStructure();
    // The window system's screenshot of the control's window into bitmap,
    // under the wait cursor; the bitmap stays as it was when the window
    // system has no picture. Catches nothing.
    void GenerateScreenshot(MBitmap& bitmap);
    // name with the maker's name and one blank removed wherever they occur
    // (ASCII case ignored).
    static MStringT<60> StripMakerName(MStringT<60> const& name);
    // name with every character outside letters, digits, "-", "_" and "."
    // replaced by "_", so that it stays one file name inside its folder;
    // throws MException for a name of dots only.
    static MStringT<60> MakeSafeFileName(MStringT<60> const& name);
    // Describes the control, its layouts and, recursively, its sub-controls
    // in element as they are now: identifiers, flags, sizes, positions and
    // layout membership. Changes nothing in the control; exceptions of the
    // tree pass, leaving what was appended.
    void GenerateControlStructure_(MXmlItem& element);

    // --- Initialisation -------------------------------------------------------
    void Initialize();
    void FirstInitialize();
    void InitializeAllControls();
    void ReInitialize();
    // The window's state file, "Window_{0}.winstate" with the ID, in the
    // module's user data folder; empty without a module or an ID.
    MStringT<60> GetStateFileName() const;
    // Reads the state file and applies it: true when there is no file or
    // it failed (MException), false when the state was applied.
    char LoadState();
    // Writes the state file, MBX (text XML while MXmlItem::DisableMBX):
    // false on success, true when writing failed (MException). A window
    // without an ID writes nothing (every unnamed window would share one
    // file).
    char SaveState();

    // --- Visibility, enabling, collapse ---------------------------------------
    // 0 when nothing changed, else 1.
    int SetVisible(char visible);
    bool IsVisibleButMayBeEmpty() const;
    // Collapsed: the effective size (width at least CollapsedSize's).
    bool IsCollapsed() const { return *CollapsedChar != 0; }
    MVector2DT<int> GetEffectiveSize() const;
    // Effective size above 0 and the control and its ancestors visible.
    bool IsShowing() const;
    void Show();
    void NotifyHide();
    void SetEnabled(char enabled);
    bool IsEnabled() const;
    // The contents-enabled flag (on for a new control): while it is off
    // every sub-control counts as disabled, except the caption panel, and
    // so does every caption button with the owner-contents flag; the
    // control itself keeps its own enabled state.
    void SetContentsEnabled(bool on) { Set(ControlFlag::ContentsDisabled, !on); }
    bool AreContentsEnabled() const { return !Has(ControlFlag::ContentsDisabled); }
    // Binds the collapsed state to an outside char, or sets its value.
    void SetCollapsed(MTypeStorage<char, char> collapsed);
    bool IsShowCollapseButton() const;
    // Whether the control can take the keyboard focus: a tab stop that is
    // enabled, accepts input and is showing (or whose window is not on
    // the screen: no system window, or one the window system reports
    // hidden).
    bool IsFocusable() const;
    // Makes the control the window's FocusControl, with the FocusChild path
    // up to it (a window is activated first); nothing when it has the focus
    // or cannot take it. The control that had the focus gets a focus-lost
    // event, then this one a focus-gained event, through their dispatchers.
    void SetFocus();

    // --- Painting and invalidation --------------------------------------------
    // Painting runs when the window system redraws a window: it calls
    // PerformPaintDispatch on the window, which paints each shown control
    // through the window's Renderer, parents before children and later
    // sub-controls over earlier ones. Invalidation gathers the areas to
    // repaint per control and per window; the GUI timer hands each window's
    // area to the window system (PerformInvalidate) at most once a tick. A
    // window in full-repaint mode (FullRepaint: every software window, and
    // an OpenGL window whose frame buffer was not kept) repaints every
    // shown control in full and marks only its DirtyFlag. Nothing is
    // recorded for a control that is not showing or whose window has no
    // system window or is not Initialized; nothing is kept for later.

    // Requests a repaint of rect (control coordinates), cut to VisibleRect:
    // recorded in the control's and the window's repaint areas and, moved
    // into window coordinates one pixel wider at the right and the bottom,
    // in the window's DirtyRect. A rectangle outside VisibleRect records
    // nothing.
    void Invalidate(MRectT<int> rect);
    // Records rect in the control's repaint area through the window's
    // Renderer; true when something new was recorded (false for an empty
    // rect, in full-repaint mode and without a renderer).
    bool InvalidateControl(MRectT<int> const& rect);
    // InvalidateControl of the whole control in its effective size.
    void InvalidateControl();
    // On a window: with DirtyFlag set, clears it and hands the window system
    // DirtyRect (then reset), or the whole window in full-repaint mode;
    // nothing otherwise. The call is made under the painting lock.
    void PerformInvalidate();
    // Makes the control's window redraw now: PerformInvalidate and the
    // window system's Update; nothing before the window has a system window
    // and is Initialized.
    void Update();
    // The paint pass, called by the window system on a window: asks the
    // window system for the window's drawer once, then in one walk of the
    // tree gathers each control's repaint area (unless in full-repaint
    // mode) and paints the control with that drawer. An MException ends it
    // quietly, anything else is reported as "SYSTEM EXCEPTION! {0}" with
    // "MControl::PerformPaintDispatch".
    void PerformPaintDispatch();
    // Turns the repaint areas into the areas of this pass, down the tree:
    // the control's own area plus the part of rect (its parent's area for
    // it, control coordinates; null for none) it covers. A hidden
    // sub-control's area is dropped and its sub-tree left alone.
    void AcquireRepaintRectangle(MRectT<int>* rect);
    // Paints this control (its VisibleRect in full-repaint mode, else the
    // part of it in its PaintRect) and then its sub-controls in order;
    // nothing for a control that is not showing, nor for its sub-tree. The
    // style prepares the control first (PreparePainting); Inverted is
    // restored after it painted. The window's drawer is asked for once.
    void PaintDispatch();
    // Before a window's first OpenGL frame: a new renderer and full-repaint
    // mode, so that the first frame repaints everything. The drawer's own
    // preparation (its window, its queued textures and texture limits, the
    // default frame buffer) is the OpenGL drawer's.
    void InitializeOpenGL(MDrawerOpenGL& drawer);
    // Gives a window without a Renderer a new MRenderer_ToWindow (marking
    // the window) and puts it in full-repaint mode; nothing when it has one.
    // Called as the window gets its system window.
    void CreateRenderer();

    // --- Events ---------------------------------------------------------------
    // Every event of a window travels through the tree as one
    // MSystemEventParams: pointer events (types 0 to 12) by position and
    // along the capture path, keyboard events (13 to 15) along the focus
    // path, notifications (16 and above) to their control. The window's
    // style sees each event first (MStyle::Event; non-zero consumes it).
    // Presses set the pressed flags and take the mouse capture, releases
    // clear them and queue the click notifications; hover is tracked with
    // enter and leave events; unhandled key downs go to the keyboard
    // shortcuts, then on a window to its default buttons and PostEvent; F1
    // and Command+H ask for help. Main thread, inside the window system's
    // callbacks; nothing here allocates per pointer move.

    // Routes event into this control and its sub-tree; non-zero when
    // handled.
    int EventDispatcher(MSystemEventParams const& event);
    int SendEvent(MSystemEventParams const& event) { return EventDispatcher(event); }
    // Hands an event of this control's window to a control of another
    // window, a pointer position moved between the two windows.
    int ResendEvent(MControl& target, MSystemEventParams event);
    // The control processes event itself (BasicEventProcessing, Event,
    // BasicEventPostProcessing); with toWindow an unhandled one goes on to
    // the window's dispatcher.
    int PerformEvent(MSystemEventParams const& event, char toWindow);
    // Press, capture, focus and activation bookkeeping before Event.
    void BasicEventProcessing(MSystemEventParams const& event);
    // Release, capture release and click notifications after Event; result
    // unchanged.
    int BasicEventPostProcessing(MSystemEventParams const& event, int result);
    // The first sub-control, in order, that is Visible, not MouseTransparent
    // and (with enabledOnly) enabled and accepting input, whose VisibleRect
    // holds pos (window coordinates); null for none.
    MControl* ControlAtPos(MVector2DT<int> const& pos, char enabledOnly);
    // The deepest control hit at pos; this control when no sub-control is.
    MControl* ControlDirectlyAtPos(MVector2DT<int> const& pos, char enabledOnly);
    // The first later sibling hit at pos; null without a parent.
    MControl* NextControlAtPos(MVector2DT<int> const& pos, char enabledOnly);
    // Hover tracking at the start of a pointer event: the hovered child
    // changes to hit (or the child at pos), and this control enters or
    // leaves; nothing on the capture path or while the window moves.
    void ActualiseCapture(MVector2DT<int> const& pos, MControl* hit);
    // The pointer enters or leaves the control (MouseInside, the parent's
    // HoverChild, an enter or leave event through the dispatcher); leaving
    // lets the hovered descendants leave first.
    void LetMouseEnter();
    void LetMouseLeave();
    // The first shown modal window among this window's owned windows,
    // searched depth first; null for none.
    MControl* GetModalChild() const;
    // The edges whose resize border holds pos (window coordinates): 1 left,
    // 2 right, 4 top, 8 bottom; none on a collapsed, maximized or
    // non-resizable window, nor where a sub-control lies.
    MSet<char> IsResizePoint(MVector2DT<int> const& pos);
    // Follows a pointer move (pos in window coordinates), or ends at the
    // release, a window move or resize; true when one runs.
    bool ProcessMouseMoveForResizeMove(MVector2DT<int> pos);
    bool FinishResizeMove(MVector2DT<int> pos);

    // --- Cursor, pointer and drag and drop -----------------------------------
    // Shows the cursor for this control at pos (relative to it): during a
    // drag the drop cursors by CanDrop, else the registry's cursor override,
    // else the arrow in an inactive window (unless it is a view without a
    // panel of its own and plug-in keyboard input is off), else the
    // controls' answer, a control without opinion leaving it to the next
    // sibling under the pointer. Nothing without a system window.
    void UpdateCursor(MVector2DT<int> const& pos);
    // The same for the deepest control under the pointer, or the resize or
    // default cursor when the pointer is outside this control.
    void UpdateCursor();
    MVector2DT<int> GetGlobalCursorPos() const;
    MVector2DT<int> GetLocalCursorPos() const;
    // Moves the pointer to pos (relative to this control) and answers pos;
    // answers fallback without moving it with keep, in tablet mode
    // (MWindows::EnableTabletMode), without a system window or when the
    // window system cannot move it.
    MVector2DT<int> SetCursorPos(MVector2DT<int> pos, MVector2DT<int> const& fallback, char keep);
    // Starts dragging name from this control: the registry's drag source
    // and name, the mouse capture released so that the pointer events of
    // the drag go by position. No exception leaves it.
    void StartDragDrop(MStringT<60> const& name);
    // Drops the running drag on this control at the release event: the
    // control's ProcessDrop, the source's AfterDragDrop with the answer,
    // both pressed flags and capture paths cleared. No exception leaves it.
    void FinishDragDrop(MSystemEventParams const& event);
    // Delivers files dropped onto this window to the first control from the
    // one under the pointer up that has AcceptsFiles; false when none does
    // or while a modal window of the application is open over this one.
    bool PerformAcceptFiles(MStringList& files);

    // --- Windows and system windows ------------------------------------------
    // A window owns a native window of the window system (its system window)
    // once it is made; owned windows (OwnedWindows) are hidden with their
    // owner. Sizes handed to the window system are at least 16 pixels and
    // whole multiples of the display scale (the window system's DPI factor
    // for the window, rounded; its DefaultDPIFactor while the window has no
    // native counterpart).

    // Turns this control into a window of owner's window (none for no owner,
    // an owner without a system window or the root control) and creates its
    // system window. A position other than (0, 0) is taken, and with it a
    // size (standard units) whose width is 2 or more.
    void MakeWindow(MControl* owner, MStringT<60> const& caption, char resizable, MVector2DT<int> const& position,
                    MVector2DT<int> const& size, char viewOnly);
    // Creates the system window of a control that is already a window,
    // registers it (hidden) and makes owner its owner window.
    void CreateSystemWindow(MStringT<60> const& caption, char resizable, MVector2DT<int> position, MVector2DT<int> size,
                            MControl* owner, char viewOnly);
    // Creates the system window again from Caption, Position and Size (the
    // size first raised to the window system's rules); false when it exists.
    bool RestoreSystemWindow(char resizable, char viewOnly);
    // Makes owner's window the owner window (and takes its style).
    void SetParentWindow(MControl* owner);
    // Places the window into a native view of the host (HostEmbedded while a
    // view is given); such a window is neither moved by the user nor
    // minimized, and resizes only by its right and bottom edges.
    void SetSystemParent(void* view, void* window);
    // Called by SetSystemParent once the window is in its new host view (or
    // out of the last one); nothing here.
    virtual void AfterChangeSystemParent();
    // Centres the window on its owner's screen (the main screen without an
    // owner); needs a system window.
    void MoveToScreenCenter();
    // Puts the window's top-left corner at a screen position, moved so that
    // the whole window lies on the screen holding the position; needs a
    // system window.
    void SetMenuPosition(MVector2DT<int> const& position);
    // Places the window centred over anchor (below it with below), moved
    // left or up where it would leave the screen, never resized.
    void PlaceWindowOverControl(MControl& anchor, char below);
    // Hands Position and Size to the window system: a window larger than
    // its screen is moved onto it and cut; one that fits is never moved.
    // Re-initialises a window whose size changed. Not re-entered.
    void UpdateSystemWindowPositionAndSize();

    // --- Modal state ----------------------------------------------------------
    // The innermost modal window above this window's modal level (the
    // window itself when modal, else its first modal owner, else its
    // topmost owner); null when none is open.
    MControl* GetTopLevelModalChild() const;
    // False when the window, or an owner of a modal window in the chain,
    // is embedded in a host view.
    bool IsMinimizable() const;
    // The window system's state of the control's window; false and nothing
    // without a system window. Maximize and UnMaximize change only a
    // resizable window.
    bool IsMaximized() const;
    void Maximize();
    void UnMaximize();
    // The mouse buttons and modifiers held now (1 left, 2 middle, 4 right,
    // 0x10 Command, 0x20 Option, 0x40 Shift); 0 without a system window.
    int GetButtons() const;

    // --- Moving and resizing windows -------------------------------------------
    // A left press that no control took starts a resize on the window's
    // border or a move (from the caption with CaptionMove); the pointer
    // moves and the release are fed through PreEvent. Moves go to the window
    // system when it moves windows itself; resizing runs live or with an
    // outline that the window system draws (LiveMoveResize clear).

    // Resizable by the border in both directions (both) or in one; false
    // while collapsed.
    bool IsResizable(char both) const;
    // Movable and not embedded in a host view.
    bool IsMovable() const;
    // Begins moving; pos is the pointer in the window.
    void StartMove(MVector2DT<int> pos);
    // ResizeRect for the pointer at pos (window coordinates): the dragged
    // edges follow it within MinimalSize and MaximalSize, the opposite edges
    // stay; an axis that is not resizable is held at its minimal size.
    void ActualiseResizingPos(MVector2DT<int> pos);
    // Takes a new size and lays the window out again: a width or height
    // below 1 gives MinimalSize, the current size does nothing, otherwise
    // the size raised to MinimalSize (a collapsed window keeps its size).
    void AcceptResize(MVector2DT<int> size);
    // A size the host gave the view the window is embedded in (its own
    // resize, or its answer to a size the window asked for): taken as
    // AcceptResize takes it. A window that asks its host for sizes
    // overrides it to tell the host's sizes from its own.
    virtual void AcceptHostResize(MVector2DT<int> size);
    // The size a window embedded in a host's view takes when a drag on its
    // corner arrives at size: size itself here; a window that asks its host
    // for sizes answers the size the host gave for that very size.
    virtual MVector2DT<int> GrantedSize(MVector2DT<int> size);
    // Moves the system window (screen pixels); nothing without one.
    void SetWindowPosition(MVector2DT<int> const& pos);
    // Places and sizes the window (inclusive rectangle).
    void SetWindowPositionAndSize(MRectT<int> const& rect);

    // --- Closing and destruction ----------------------------------------------
    void Close();
    void CloseWindow();
    // Hides a window and first every window it owns, in order: clears
    // Modal, saves the window state (AutoSaveState; with
    // SaveOnlyWhenAccepted only after none or ok), releases the mouse and
    // sends the hide notification. Nothing without a system window.
    void Hide();
    // Makes the control's window the active window: its owner window is told
    // it is deactivated and the pointer leaves both; when a modal window is
    // open above, that one is activated instead; otherwise the window system
    // activates the window, the control's Event hears of the activation and
    // it is Active. Nothing without a system window.
    void Activate();
    void EndModal(MModalValue::Enum value);
    void DestroySystemWindow();
    bool IsWindowVisible() const;
    bool DestroyControls(int first);

    // --- Members ------------------------------------------------------------
    std::uint64_t Flags = 0;
    std::uint32_t WindowFlags = 0;
    std::int8_t SortIndex = 0;
    MTagSet<16> Tags;
    MStringT<60> ID;
    MWindowsModule* Module = nullptr;
    MStyle* Style = nullptr;
    MPointerList<MControl, 0> SubControls;
    MControl* Window = nullptr;
    // The window's default buttons (buttons that SetDefault registered):
    // a window offers them the key events its controls leave.
    MPointerList<MControl, 0> DefaultButtons;
    MControl* Parent = nullptr;
    MControl* NextInChain = nullptr;
    MControl* PrevInChain = nullptr;
    MVector2DT<int> Position;
    MVector2DT<int> Size;
    MVector2DT<int> MinimalSize;
    MVector2DT<int> MaximalSize{2147483647, 2147483647};
    MVector2DT<int> MinimalClientSize;
    MVector2DT<int> CollapsedSize;
    MVector2DT<int> Offset;
    MVector2DT<int> WindowPosition;
    MRectT<int> SensitiveRect;
    MRectT<int> ClientRect;
    MRectT<int> FullClientRect;
    MRectT<int> VisibleRect;
    float PlasticScale = 1.0f;
    // The collapsed state: the own char, the char in use (may be shared)
    // and whether a value was set.
    char OwnCollapsed = 0;
    char* CollapsedChar = &OwnCollapsed;
    char CollapsedValueSet = 1;
    std::int32_t WindowUpdateDepth = 0;
    MControl* CollapseLink = nullptr;
    MVector2DT<int> LayoutRatio{100, 100};
    MVector2DT<int> LayoutBorder;
    MVector2DT<int> EffectiveLayoutBorder;
    MControl* ClientControl = nullptr;
    MList<MLayoutBase, 0> Layouts;
    MLayoutBase* Layout = nullptr;
    // The length a side, client or corner layout leaves after the control
    // ("space"; MLayout::Add resets it); a grid keeps the control's column
    // span in its low and its row span in its high 16 bits instead.
    std::int32_t ExtraSpace = 0;
    std::uint8_t LayoutPlacement = 1;
    MStringT<60> Caption;
    std::int32_t CaptionType = 0;
    std::int32_t ControlType = 4;
    // The control's standard font, Normal at first.
    MStdFont::Enum Font = MStdFont::Normal;
    // Standard caption buttons the window may show: bit 0 close, 1
    // maximize, 2 minimize, 3 help, 4 collapse.
    std::uint8_t CaptionButtons = 0x1f;
    std::int32_t Colorize = 0x808080;
    // Buttons added to the caption (AddUserCaptionButton); owned.
    MPointerList<MCaptionButton, 0> UserCaptionButtons;
    MStringT<60> Help;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnChange;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnStateRestored;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnClose;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnDestroy;
    // Handlers that see every pointer event reaching the control, at once;
    // one that sets the copy's type to -1 consumes the event.
    MEvent<MOnSystemEventParams, MHandlerNoAdditionals> OnSystemEvent;
    MOnKeyboardShortcut OnKeyboardShortcut;
    // The click notifications, queued on MEventProcessor::Global and run on
    // the next GUI tick: left, right and middle click (a release inside the
    // SensitiveRect), left press (with FiresPress), and the double clicks.
    MEvent<MOnClickParams, MHandlerNoAdditionals> OnClick;
    MEvent<MOnClickParams, MHandlerNoAdditionals> OnRClick;
    MEvent<MOnClickParams, MHandlerNoAdditionals> OnMClick;
    MEvent<MOnClickParams, MHandlerNoAdditionals> OnPress;
    MEvent<MOnClickParams, MHandlerNoAdditionals> OnDblClick;
    MEvent<MOnClickParams, MHandlerNoAdditionals> OnRDblClick;
    MEvent<MOnClickParams, MHandlerNoAdditionals> OnMDblClick;
    MControl* FocusControl = nullptr;
    MControl* FocusChild = nullptr;
    MControl* LinkedControl = nullptr;
    // The label that MControlBuilding::CreateLabelForControl made for this control (a
    // sibling); null for none, cleared when the label goes.
    MControl* LabelControl = nullptr;
    MControl* HoverChild = nullptr;
    MControl* CaptureChild = nullptr;
    std::int32_t ModalResult = 0;
    MControl* OwnerWindow = nullptr;
    MPointerList<MControl, 0> OwnedWindows;
    // The resize border in standard units; 0 for menu windows.
    std::uint8_t ResizeGripSize = 6;
    // The edges being dragged (1 left, 2 right, 4 top, 8 bottom); 0 when no
    // resize runs.
    std::uint8_t ResizeEdges = 0;
    // While resizing the window's new place on the screen and its new size;
    // while moving, Position holds the grab point (the pointer in the window
    // when the move began).
    struct ResizeArea
    {
        MVector2DT<int> Position;
        MVector2DT<int> Size;
    } ResizeRect;
    MPaintingInfo PaintingInfo;
    // Windows only: the renderer that paints the window's controls; owned.
    MRenderer* Renderer = nullptr;

private:
    void ReInitializeAfterChange();
    void UpdateWindowPosition();
    void ComputeVisibleRect();
    void AdoptStyle(MStyle* style);
    void MoveFocusAwayFrom();
    bool IsOnFocusPath() const;
    // This control and every ancestor lose their CaptureChild, and the
    // window system releases the mouse.
    void ReleaseCapturePath();
    // The same for the ancestors only (from the parent up).
    void ReleaseCaptureAbove();
    // The capture path from the window down to this control.
    void TakeCapture();
    // The window's style's answer to event (its Event hook); 0 without one.
    int StyleHook(MSystemEventParams const& event);
    int DispatchPointerEvent(MSystemEventParams const& event);
    int DispatchKeyEvent(MSystemEventParams const& event);
    int OwnPointerProcessing(MSystemEventParams const& event);
    // The shortcuts, default buttons, PostEvent, help keys and the answers
    // of unhandled presses after a control had the event.
    int CommonTail(MSystemEventParams const& event, int result);
    // Invalidate with HoverHighlight and without Passive.
    void RepaintRule();
    // The cursor of the window's style for id, for this control.
    MCursor* StyleCursor(int id);
    void ForgetInWindow(MControl& window);
    // One walk of a paint pass from this shown control down: with gather,
    // each control first takes its area of the pass as
    // AcquireRepaintRectangle does (rect: its parent's area over it, or
    // null), then it is painted as PaintDispatch paints it, onto drawer, the
    // window's drawer taken once for the pass (null: nothing is painted).
    void PaintShown(MDrawer* drawer, bool gather, MRectT<int> const* rect);
};

// At the start of a resize, the distance from the pointer to the window's
// right (x) and bottom (y) edge; 0 for an axis whose edges are not dragged.
// One for the process: one resize runs at a time.
extern MVector2DT<int> MControlResizeAdd;

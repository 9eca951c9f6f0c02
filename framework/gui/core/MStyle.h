#pragma once

#include <atomic>
#include <cstdint>

#include "color/MColor.h"
#include "containers/MVector2D.h"
#include "core/MListItemState.h"
#include "events/MEvent.h"
#include "geometry/MOrientation.h"
#include "geometry/MRect.h"
#include "core/MStyleEnums.h"
#include "text/MString.h"

class MAlphaMask;
class MBitmap;
class MCaptionButton;
class MControl;
class MControlValue;
class MCursor;
class MDrawer;
class MFont;
class MKnob;
class MResourceLibrary;
class MScrollBar;
class MSelector;
class MStream;
class MStringList;
class MSystemEventParams;
class MTracker;
class MVTracker;
class MWindowsModule;
class MXmlItem;

// The look of every control. Controls do not choose their icons, bitmaps,
// fonts, cursors or colours, nor compute their frames and caption bands:
// they ask the style of their window (MControl::GetWindowStyle, which asks
// GetStyleForWindow), passing themselves and their control state; the
// style also paints their backgrounds and frames and the standard items of
// lists, trees, tabs, menu bars and splitters. The style-aware drawers
// (MDrawerUsingStyle) forward their style slots here.
//
// A style is shared: holders take a reference (AddReference) and give it
// back (Release), and the last release deletes it. It owns everything its
// queries return by reference; those objects stay where they are while the
// style lives (re-initialisation changes what they show). Only the
// reference count is thread-safe; everything else runs on the GUI thread.
//
// The operations without a body are the concrete styles' business; the
// others have the plain style's answers written beside them.
class MStyle : public MEventTarget
{
public:
    // What GetInfo answers: the style's identifier, a description, a notice
    // (who made it), a number and a flag.
    struct Info
    {
        MStringT<60> ID;
        MStringT<60> Description;
        MStringT<60> Notice;
        std::int32_t Number = 0;
        char Flag = 0;
    };

    MStyle() = default;
    MStyle(MStyle const&) = delete;
    MStyle& operator=(MStyle const&) = delete;
    ~MStyle() override;

    // --- Sharing (any thread) ---------------------------------------------
    // One more holder; the count afterwards.
    int AddReference();
    // One holder less; when none is left the style deletes itself. The
    // count afterwards (0: the style is gone).
    int Release();
    int GetReferenceCount() const { return referenceCount.load(std::memory_order_acquire); }
    // The GUI module that initialised the style; null before Initialize.
    MWindowsModule* GetModule() const { return module; }
    // A folder given explicitly for the style files; empty by default.
    void SetResourceFolder(MStringT<60> const& folder) { resourceFolder = folder; }
    MStringT<60> const& GetResourceFolder() const { return resourceFolder; }

    // --- Identity, resources and configuration ----------------------------
    virtual Info GetInfo() const = 0;
    // Replaces the style's resource library by one read from the stream.
    virtual void Load(MStream& stream) = 0;
    // The style that draws this window (a style may hand out a variant per
    // window); the plain style is itself.
    virtual MStyle& GetStyleForWindow(MControl& window);
    // Takes over the library (a heap object).
    virtual void SetResourceLibrary(MResourceLibrary& library) = 0;
    virtual void Save(MStream& stream) = 0;
    // The folder of the style files: the resource folder when one is set,
    // else "MStyles" in the program-wide data folder.
    virtual MStringT<60> GetResourcePath();
    // Adds the names of the available style files; nothing here.
    virtual void GetResourceList(MStringList& list);
    // Takes the user's style settings record; nothing here.
    virtual void LoadConfiguration(MXmlItem& configuration);
    // Writes the style's settings into the record; nothing here.
    virtual void SaveConfiguration(MXmlItem& configuration);
    // Whether the style already shows what the record asks for; false here.
    virtual bool IsSameConfiguration(MXmlItem& configuration);
    // A new style of the same kind, owned by the caller. Throws
    // "Service \"Clone style\" is not implemented." here.
    virtual MStyle* Duplicate();
    // Builds the look for the module (after LoadConfiguration); here it
    // only records the module.
    virtual void Initialize(MWindowsModule& module);
    // Opens the style's settings window under parent; null here.
    virtual MControl* ShowConfiguration(MControl& parent);
    // Every window drawn with the style has been re-initialised after a
    // change (MWindows::UpdateStyle); nothing here.
    virtual void StyleUpdated();

    // --- Resources for a control in a state (the control may be null) -----
    virtual MAlphaMask& GetIcon(MStdIcon::Enum icon, MControl* control, MControlState::Set state) = 0;
    virtual MBitmap& GetBitmap(MStdBitmap::Enum bitmap, MControl* control, MControlState::Set state) = 0;
    virtual MFont& GetFont(MStdFont::Enum font, MControl* control, MControlState::Set state) = 0;
    virtual MCursor& GetCursor(MStdCursor::Enum cursor, MControl* control, MControlState::Set state) = 0;
    virtual MColor GetColor(MStdColor::Enum color, MControl* control, MControlState::Set state) = 0;
    // The colour of inactive parts; transparent black here.
    virtual MColor GetInactiveColor(MControl* control);
    // The colour fitted to the control's state and background; unchanged
    // here.
    virtual MColor AdjustColor(MColor color, MControl* control, MControlState::Set state);
    // A metric of the style, the same for every control and state.
    virtual int GetMetrics(MStyleMetrics::Enum metric) = 0;
    // The opacity of the text shadow for the control; 255 here.
    virtual unsigned char GetTextShadowAlpha(MControl& control);

    // --- Geometry ---------------------------------------------------------
    // The last adjustment of a client rectangle (room for the caption).
    virtual void FinishClientRectangle(MControl& control, MRectT<int>& client) = 0;
    // The outer length along one axis (vertical 0 width, 1 height) for a
    // client length, and the client length for an outer one.
    virtual int GetSizeFromClientSize(MControl& control, char vertical, int size) = 0;
    virtual int GetClientSizeFromSize(MControl& control, char vertical, int size) = 0;
    // The control's client rectangle and the inner (sensitive) rectangle
    // for its size, in its own coordinates.
    virtual void SetupControlClientArea(MControl& control, MRectT<int>& client, MRectT<int>& inner) = 0;
    // Whether a point in control coordinates lies in the caption band.
    virtual bool IsInsideControlCaption(MControl& control, MVector2DT<int> const& point) = 0;
    // The smallest client size the control's frame needs.
    virtual MVector2DT<int> GetMinimalClientSize(MControl& control) = 0;
    // The default border of layouts inside the control; (0, 0) here.
    virtual MVector2DT<int> GetDefaultLayoutBorder(MControl& control);
    // The control's size while collapsed.
    virtual MVector2DT<int> GetCollapsedControlSize(MControl& control) = 0;
    // Adjusts the window's sizes after one of its controls collapsed.
    virtual void SetMinimalSizeAfterCollapse(MControl& window) = 0;
    // The control the style made for a user caption button, or null.
    virtual MControl* GetCaptionButtonControl(MControl& control, MCaptionButton& button) = 0;
    // A length given for the standard size in the style's size; unchanged
    // here.
    virtual int ConvertStandardX(int x);
    virtual int ConvertStandardY(int y);
    // The style's size factor; 1.0 here.
    virtual double GetResizeFactor();
    // The outer size of a control for a client size; the variant goes on
    // to the border question.
    virtual MVector2DT<int> ClientAreaSizeToSize(MControl& control, MVector2DT<int> client, int variant) = 0;

    // --- Hooks ------------------------------------------------------------
    // The control starts using the style.
    virtual void InitControl(MControl& control) = 0;
    // Sees the control's system events before the control; non-zero
    // consumes the event.
    virtual int Event(MControl& control, MSystemEventParams const& event) = 0;
    // Before the control is painted; nothing here.
    virtual void PreparePainting(MControl& control);
    // Paints the control's background and frame; whether the control's own
    // Paint follows.
    virtual bool PaintBackground(MControl& control, MDrawer& drawer) = 0;
    // The control stops using the style.
    virtual void DestroyControl(MControl& control) = 0;
    // The coverage mask of a window's outline; nothing here.
    virtual void CreateWindowBorderAlphaMask(MControl& window, MAlphaMask& mask);

    // --- Controls the style measures and paints ---------------------------
    // The value ratio of a tracker for a pixel position.
    virtual double GetTrackerRatio(MTracker& tracker, int position) = 0;
    // The movable button of a horizontal or vertical tracker.
    virtual MRectT<int> GetTrackerButtonArea(MTracker& tracker) = 0;
    virtual MRectT<int> GetVTrackerButtonArea(MVTracker& tracker) = 0;
    // The smallest client size of a knob; (0, 0) here.
    virtual void GetKnobMinimalClientAreaSize(MKnob& knob, int& x, int& y);
    // The square a knob's face is painted in (knob coordinates), where a
    // press drags the value.
    virtual MRectT<int> GetKnobFaceRect(MKnob& knob) = 0;
    // The square of a control's height (its collapsed height when collapsed)
    // at its left, up to x = height: the knob face of a style without knob
    // artwork, so that what lies right of it is the text area.
    static MRectT<int> GetHeightSquare(MControl const& control);
    // The colour of a value-bound control's value button, of a selector's
    // marks and of a bar meter's bars; transparent black here.
    virtual MColor GetValueButtonColor(MControlValue& control);
    virtual MColor GetSelectorColor(MSelector& selector);
    // The bar meter comes as the control it is: only its own colours matter.
    virtual MColor GetBarMeterColor(MControl& meter);
    // A scroll bar's mouse handling; the scroll bar's own result.
    virtual int ProcessScrollBarMouseEvent(MScrollBar& scrollBar, MSystemEventParams const& event) = 0;
    // The cursor for a point of a scroll bar, stored through cursor;
    // whether one was chosen.
    virtual bool GetScrollBarCursor(MScrollBar& scrollBar, MVector2DT<int> const& position, MCursor** cursor) = 0;
    // An item's check box, and an item's background (list, tree, menu).
    virtual void PaintControlCheck(MControl& control, MDrawer& drawer, MListItemState::Set state,
                                   MRectT<int> const& rect) = 0;
    virtual void PaintControlItem(MControl& control, MDrawer& drawer, MRectT<int> const& rect,
                                  MListItemState::Set state, char current) = 0;
    // A tree node's open/close mark around (x, y), and a connector line.
    virtual void PaintTreeControlParentCross(MControl& control, MDrawer& drawer, MRectT<int> const& rect, int x, int y,
                                             char open) = 0;
    virtual void PaintTreeControlLine(MControl& control, MDrawer& drawer, int x1, int y1, int x2, int y2) = 0;
    virtual void PaintTabSetButton(MControl& control, MDrawer& drawer, MRectT<int> rect, char selected) = 0;
    virtual void PaintMenuBarItem(MControl& control, MDrawer& drawer, MRectT<int> rect, char selected,
                                  char enabled) = 0;
    virtual void PaintSplitter(MControl& control, MDrawer& drawer, MRectT<int> rect, MOrientation::Enum orientation,
                               char highlighted) = 0;

private:
    std::atomic<std::int32_t> referenceCount{0};
    MWindowsModule* module = nullptr;
    MStringT<60> resourceFolder;
};

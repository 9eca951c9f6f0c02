#pragma once

#include "bitmap/MBitmap.h"
#include "fonts/MFont.h"
#include "mask/MAlphaMask.h"
#include "core/MCursor.h"
#include "core/MStyle.h"

#include <functional>
#include <string>
#include <vector>

// A complete style for GUI tests, without resources or a display: every
// question is answered from the fields below, so each expected rectangle
// and size of a test is a closed form.
//
// Geometry, for every control: a frame of Border (x on the left and the
// right, y on the top and the bottom), and above the client area a caption
// band of CaptionHeight for a control whose CaptionType is not 0. So the
// client rectangle of a w x h control is (Border.x, Border.y + caption,
// w - 1 - Border.x, h - 1 - Border.y), its outer size for a client size
// (cw, ch) is (cw + 2 Border.x, ch + 2 Border.y + caption), and the axis
// conversions add or take away the same. While collapsed a control is
// max(width, collapsed width) x collapsed height, the collapsed size being
// CollapsedSize. Standard units are StandardScale pixels.
//
// Colours encode the question: R is the control's ControlType (0 without a
// control), G the colour asked, B the state, A 255. Fonts, icons, bitmaps
// and cursors are empty objects owned by the style, one per value. InitControl
// and DestroyControl write the control down. GetStyleForWindow answers
// WindowVariant when one is set. PaintBackground answers BackgroundAnswer;
// Event answers EventHook's answer (0 without one).
//
// The configuration record has "Resize" (ResizeFactor, also the resize
// factor the style reports), "Style" (Name) and "SetDefaultColors"
// (DefaultColors); LoadConfiguration writes down every record it takes
// ("1.40 Neon 1"). Duplicate makes a style with the same answers and
// configuration.
class MTestStyle : public MStyle
{
public:
    MTestStyle();
    ~MTestStyle() override;

    Info GetInfo() const override;
    void Load(MStream& stream) override;
    MStyle& GetStyleForWindow(MControl& window) override;
    void SetResourceLibrary(MResourceLibrary& library) override;
    void Save(MStream& stream) override;
    void LoadConfiguration(MXmlItem& configuration) override;
    void SaveConfiguration(MXmlItem& configuration) override;
    MStyle* Duplicate() override;
    double GetResizeFactor() override;

    MAlphaMask& GetIcon(MStdIcon::Enum icon, MControl* control, MControlState::Set state) override;
    MBitmap& GetBitmap(MStdBitmap::Enum bitmap, MControl* control, MControlState::Set state) override;
    MFont& GetFont(MStdFont::Enum font, MControl* control, MControlState::Set state) override;
    MCursor& GetCursor(MStdCursor::Enum cursor, MControl* control, MControlState::Set state) override;
    MColor GetColor(MStdColor::Enum color, MControl* control, MControlState::Set state) override;
    int GetMetrics(MStyleMetrics::Enum metric) override;

    void FinishClientRectangle(MControl& control, MRectT<int>& client) override;
    int GetSizeFromClientSize(MControl& control, char vertical, int size) override;
    int GetClientSizeFromSize(MControl& control, char vertical, int size) override;
    void SetupControlClientArea(MControl& control, MRectT<int>& client, MRectT<int>& inner) override;
    bool IsInsideControlCaption(MControl& control, MVector2DT<int> const& point) override;
    MVector2DT<int> GetMinimalClientSize(MControl& control) override;
    MVector2DT<int> GetDefaultLayoutBorder(MControl& control) override;
    MVector2DT<int> GetCollapsedControlSize(MControl& control) override;
    void SetMinimalSizeAfterCollapse(MControl& window) override;
    MControl* GetCaptionButtonControl(MControl& control, MCaptionButton& button) override;
    int ConvertStandardX(int x) override;
    int ConvertStandardY(int y) override;
    MVector2DT<int> ClientAreaSizeToSize(MControl& control, MVector2DT<int> client, int variant) override;

    void InitControl(MControl& control) override;
    int Event(MControl& control, MSystemEventParams const& event) override;
    bool PaintBackground(MControl& control, MDrawer& drawer) override;
    void DestroyControl(MControl& control) override;

    // ValueButtonColor: the value bars' and value texts' colour.
    MColor GetValueButtonColor(MControlValue& control) override;
    // SelectorColor: the selected cell's colour.
    MColor GetSelectorColor(MSelector& selector) override;
    double GetTrackerRatio(MTracker& tracker, int position) override;
    MRectT<int> GetTrackerButtonArea(MTracker& tracker) override;
    // The square of the knob's height (GetHeightSquare).
    MRectT<int> GetKnobFaceRect(MKnob& knob) override;
    MRectT<int> GetVTrackerButtonArea(MVTracker& tracker) override;
    int ProcessScrollBarMouseEvent(MScrollBar& scrollBar, MSystemEventParams const& event) override;
    bool GetScrollBarCursor(MScrollBar& scrollBar, MVector2DT<int> const& position, MCursor** cursor) override;
    void PaintControlCheck(MControl& control, MDrawer& drawer, MListItemState::Set state,
                           MRectT<int> const& rect) override;
    void PaintControlItem(MControl& control, MDrawer& drawer, MRectT<int> const& rect, MListItemState::Set state,
                          char current) override;
    void PaintTreeControlParentCross(MControl& control, MDrawer& drawer, MRectT<int> const& rect, int x, int y,
                                     char open) override;
    void PaintTreeControlLine(MControl& control, MDrawer& drawer, int x1, int y1, int x2, int y2) override;
    void PaintTabSetButton(MControl& control, MDrawer& drawer, MRectT<int> rect, char selected) override;
    void PaintMenuBarItem(MControl& control, MDrawer& drawer, MRectT<int> rect, char selected, char enabled) override;
    void PaintSplitter(MControl& control, MDrawer& drawer, MRectT<int> rect, MOrientation::Enum orientation,
                       char highlighted) override;

    // The caption band of a control: CaptionHeight when its CaptionType is
    // not 0.
    int CaptionOf(MControl const& control) const;

    MVector2DT<int> Border{0, 0};
    int CaptionHeight = 0;
    MVector2DT<int> MinimalClient{0, 0};
    MVector2DT<int> DefaultLayoutBorder{0, 0};
    MVector2DT<int> CollapsedSize{0, 0};
    int StandardScale = 1;
    int Metrics[MStyleMetrics::Count] = {};
    MStyle* WindowVariant = nullptr;
    bool BackgroundAnswer = true;
    // When set, answers GetColor in place of the encoded colour (the pixel
    // tests' own colours).
    // The tracker geometry a test scripts: the ratio of an x position (0
    // without one) and the handle rectangles (empty without one).
    std::function<double(int)> TrackerRatioAnswer;
    MRectT<int> TrackerButton{0, 0, -1, -1};
    MRectT<int> VTrackerButton{0, 0, -1, -1};
    std::function<MColor(MStdColor::Enum, MControl*, MControlState::Set)> ColorAnswer;
    MColor ValueButtonColor;
    MColor SelectorColor;
    std::function<int(MControl&, MSystemEventParams const&)> EventHook;
    double ResizeFactor = 1.0;
    // The arrow-button length with which scroll bars get the default mouse
    // handling and cursor; 0 leaves scroll-bar events unhandled.
    int ScrollBarArrow = 0;
    std::string Name;
    std::string DefaultColors;
    std::vector<std::string> Loaded;

    std::vector<MControl*> Initialized;
    std::vector<MControl*> Destroyed;
    // The last GetFont question's control and state.
    MControl* FontControl = nullptr;
    int FontState = -1;

    MAlphaMask Icons[MStdIcon::Count];
    MBitmap Bitmaps[MStdBitmap::Count];
    MFont Fonts[MStdFont::Count];
    MCursor Cursors[MStdCursor::Count];
};

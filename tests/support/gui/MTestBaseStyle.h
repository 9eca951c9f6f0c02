#pragma once

#include "styles/MBaseStyle.h"

#include <string>
#include <vector>

// The base style made concrete for tests: the frame measures come from the
// fields below (a border per variant, a caption band for non-windows and
// one for windows) and painting draws nothing, so that every rectangle and
// size a test expects is a closed form of these fields.
class MTestBaseStyle : public MBaseStyle
{
public:
    Info GetInfo() const override;
    bool PaintBackground(MControl& control, MDrawer& drawer) override;
    double GetTrackerRatio(MTracker& tracker, int position) override;
    MRectT<int> GetTrackerButtonArea(MTracker& tracker) override;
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

    // CaptionHeight (WindowCaptionHeight with the window flag) for a caption
    // type other than none, else 0; each question is written down.
    int GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char window) override;
    // Borders[variant] (variant 0 for any other).
    MVector2DT<int> GetBorderSize(MControlType::Enum type, char variant) override;

    MVector2DT<int> Borders[2] = {{0, 0}, {0, 0}};
    int CaptionHeight = 0;
    int WindowCaptionHeight = 0;
    // The window flags of the caption questions, in order.
    std::vector<int> CaptionQuestions;
};

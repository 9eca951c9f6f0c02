/*
 * Answers the style's questions with constants and empty painters, so that no drawing or pointer
 * state affects a test's rectangles. Only the caption height and the border size come from fields,
 * which a test sets before the layout asks for them.
 */
#include "support/gui/MTestBaseStyle.h"

MStyle::Info MTestBaseStyle::GetInfo() const
{
    Info info;
    info.ID = "MTestBaseStyle";
    info.Description = "The base style with fixed frames";
    return info;
}

bool MTestBaseStyle::PaintBackground(MControl&, MDrawer&)
{
    return true;
}

double MTestBaseStyle::GetTrackerRatio(MTracker&, int)
{
    return 0.0;
}

MRectT<int> MTestBaseStyle::GetTrackerButtonArea(MTracker&)
{
    // An empty rectangle: with inclusive corners its width and height are -1 - 0 + 1 = 0.
    return MRectT<int>(0, 0, -1, -1);
}

MRectT<int> MTestBaseStyle::GetVTrackerButtonArea(MVTracker&)
{
    return MRectT<int>(0, 0, -1, -1);
}

int MTestBaseStyle::ProcessScrollBarMouseEvent(MScrollBar&, MSystemEventParams const&)
{
    return 0;
}

bool MTestBaseStyle::GetScrollBarCursor(MScrollBar&, MVector2DT<int> const&, MCursor**)
{
    return false;
}

void MTestBaseStyle::PaintControlCheck(MControl&, MDrawer&, MListItemState::Set, MRectT<int> const&) {}
void MTestBaseStyle::PaintControlItem(MControl&, MDrawer&, MRectT<int> const&, MListItemState::Set, char) {}
void MTestBaseStyle::PaintTreeControlParentCross(MControl&, MDrawer&, MRectT<int> const&, int, int, char) {}
void MTestBaseStyle::PaintTreeControlLine(MControl&, MDrawer&, int, int, int, int) {}
void MTestBaseStyle::PaintTabSetButton(MControl&, MDrawer&, MRectT<int>, char) {}
void MTestBaseStyle::PaintMenuBarItem(MControl&, MDrawer&, MRectT<int>, char, char) {}
void MTestBaseStyle::PaintSplitter(MControl&, MDrawer&, MRectT<int>, MOrientation::Enum, char) {}

int MTestBaseStyle::GetCaptionHeight(MControlType::Enum, MCaptionType::Enum caption, char window)
{
    // Logged before the caption type is looked at, so a question about None, answered with 0, is
    // recorded too.
    CaptionQuestions.push_back(window);
    if (caption == MCaptionType::None)
        return 0;
    return window ? WindowCaptionHeight : CaptionHeight;
}

MVector2DT<int> MTestBaseStyle::GetBorderSize(MControlType::Enum, char variant)
{
    // Only variant 1 picks the second border; 0, 2 or a negative value gives index 0, which keeps
    // the index inside the array.
    return Borders[variant == 1 ? 1 : 0];
}

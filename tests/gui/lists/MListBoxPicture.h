#pragma once

// The list box scene shared by the headless and the X11 picture tests: a
// style that paints rows in fixed colours, a window that fills itself, and
// a list of ten rows of 16 pixels with DejaVu Sans texts.

#include "lists/MListBox.h"

#include "drawer/MDrawer.h"
#include "files/MPathFormat.h"
#include "streams/MFileStream.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestStyle.h"
#include "text/MStringFormatter.h"

#include <filesystem>

namespace MListBoxPicture
{
// Rows: light grey, blue when selected, a dark frame around the current
// row; texts black, whatever the control's state (the focus differs
// between a real and a headless window).
class RowStyle : public MTestStyle
{
public:
    RowStyle()
    {
        Metrics[MStyleMetrics::DefaultListBoxItemHeight] = 16;
        Metrics[MStyleMetrics::ListBoxItemCheckBoxSize] = 8;
        ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
        {
            return MColor(0, 0, 0, 255);
        };
    }
    // DejaVu Sans at 12 pixels in every standard font; false without it.
    bool LoadFonts()
    {
        if (!std::filesystem::exists(MControlTestRig::DejaVuSansPath()))
            return false;
        for (int i = 0; i < MStdFont::Count; ++i)
        {
            MFileStream file(MPathText::Decode(MControlTestRig::DejaVuSansPath()), 1u << MStream::OpenRead);
            Fonts[i].LoadFile(file, 0, 0, -12.0, 0.0);
        }
        return true;
    }
    void PaintControlItem(MControl&, MDrawer& drawer, MRectT<int> const& rect, MListItemState::Set state,
                          char current) override
    {
        bool const selected = (state & MListItemState::Selected) != 0;
        drawer.FillRectangle(rect, selected ? MColor(40, 90, 200, 255) : MColor(230, 230, 230, 255), MColorOp::Copy);
        if (current == 0)
            return;
        MColor const frame(20, 20, 20, 255);
        drawer.FillRectangle(MRectT<int>(rect.x1, rect.y1, rect.x2, rect.y1), frame, MColorOp::Copy);
        drawer.FillRectangle(MRectT<int>(rect.x1, rect.y2, rect.x2, rect.y2), frame, MColorOp::Copy);
    }
};

// A window that fills itself with one colour.
class Backdrop : public MControl
{
public:
    explicit Backdrop(MControl& parent) : MControl(parent, MStringT<60>("W"))
    {
        Set(ControlFlag::AutoSize, false);
        Size = {120, 170};
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        drawer.FillRectangle(MRectT<int>(0, 0, Size.x - 1, Size.y - 1), MColor(250, 240, 200, 255), MColorOp::Copy);
        return true;
    }
};

// Ten items "Item 0" .. "Item 9", multiple selection, movable, at (5, 5)
// in a 110 x 160 client area: every row of 16 pixels (the style's
// default, above the font's line height) visible.
inline MListBox& BuildList(MControl& window)
{
    auto* list = new MListBox(window, MStringT<60>("L"));
    list->Set(MControl::ControlFlag::AutoSize, false);
    list->Position = {5, 5};
    list->Size = {110, 160};
    list->SetOption(MListBoxCore::Option::MultiSelect, true);
    list->SetOption(MListBoxCore::Option::ItemMovable, true);
    list->Items = new MListBox::List;
    for (int i = 0; i < 10; ++i)
        list->Items->Add(new MListBoxItem(MStringFormatter("Item {0}").arg(i).GetString()));
    return *list;
}

// The row's centre in window coordinates.
inline MVector2DT<int> RowCentre(int row)
{
    return {5 + 50, 5 + row * 16 + 8};
}
} // namespace MListBoxPicture

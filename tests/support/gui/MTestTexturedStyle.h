#pragma once

#include "styles/MTexturedStyle.h"

#include <memory>
#include <string>

// The textured style made concrete for the painter tests and benchmarks:
// a resource library of its own built in memory (AddImage), and the
// settings a painter reads (main colours, InvertColors, the resize factor,
// the two inversion metrics) set directly on the base style's members
// instead of through a style file and Initialize, so that a test states
// every input. Frames and caption bands are 0; painting a background draws
// nothing.
class MTestTexturedStyle : public MTexturedStyle
{
public:
    // An empty library, main colours opaque grey, resize factor 1, the
    // inversion metrics at their defaults (128 and 255).
    MTestTexturedStyle();

    // An uncompressed 32-bit TGA item of image's pixels under name, its
    // bytes laid out here (image type 2, top row first, 8 alpha bits).
    void AddImage(MStringT<60> const& name, MBitmap const& image);
    // An item of the given bytes.
    void AddItem(MStringT<60> const& name, std::string const& bytes);
    // The element a text XML document holds (its root). Single quotes
    // stand for double quotes (the reader takes only those), so that tests
    // write attributes inside C++ literals.
    static std::unique_ptr<MXmlItem> ParseXml(std::string const& text);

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
    int GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char window) override;
    MVector2DT<int> GetBorderSize(MControlType::Enum type, char variant) override;
};

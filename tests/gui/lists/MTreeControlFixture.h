/*
 * Turns the reference text file into cases the tests can compare with, and gives them helpers to
 * build a tree and find items in it. LoadReference reads the file line by line; a "case" line
 * opens a case and the "row", "hidden" and "hit" lines after it are added to that case, so their
 * order matters. Parse produces the element tree that MTreeControlItem loads, and Find searches
 * the loaded items by comparing their Text. TreePaintStyle draws and logs in the same call, so one
 * paint can be checked both as a picture and as a list of strings.
 */
#pragma once

// Shared by the tree control's tests: parsing a definition text, the rows
// and hit tests that tree_reference.py flattened from its 3-level fixture
// definition, and the item text as std::string.

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "drawer/MDrawer.h"
#include "support/gui/MTestStyle.h"
#include "lists/MTreeControlItem.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

namespace MTreeControlFixture
{
// The rewind is needed because LoadXML reads from the same stream that was just written. The
// caller owns the result.
inline std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

// Takes an untyped pointer because the core hands items out that way; it must really be an
// MTreeControlItem. Null becomes "-", so a missing item can be compared and printed like any
// other.
inline std::string Text(void const* item)
{
    return item == nullptr ? std::string("-")
                           : MTestText::Str(static_cast<MTreeControlItem const*>(item)->Content.GetText());
}

// One case of the reference: "showroot" and the tree's "open" attribute
// ('-' for none), its rows (level and text), the items it hides and the
// hit tests (x, y from the client area's corner; "-" for no hit).
struct Case
{
    int showRoot = 1;
    char open = '-';
    struct Row
    {
        int level;
        std::string text;
    };
    std::vector<Row> rows;
    std::vector<std::string> hidden;
    struct Hit
    {
        int x, y;
        std::string opener, check;
    };
    std::vector<Hit> hits;
};

struct Reference
{
    std::string xml;
    std::vector<Case> cases;
    bool ok = false;
};

// A file that cannot be opened yields no lines and leaves ok false. Lines with an unknown first
// word are ignored, as are row, hidden and hit lines before the first case.
inline Reference LoadReference()
{
    Reference reference;
    std::ifstream in(DRIFT_TREE_REFERENCE);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        // Cuts from the raw line, so spaces inside the value survive. skip is the length of the
        // word plus one space: 4 for "xml ", 7 for "hidden ". A line with nothing after the word
        // gives an empty string.
        auto rest = [&](std::size_t skip)
        {
            return line.size() > skip ? line.substr(skip) : std::string();
        };
        if (word == "xml")
            reference.xml = rest(4);
        else if (word == "case")
        {
            Case c;
            fields >> c.showRoot >> c.open;
            reference.cases.push_back(c);
        }
        else if (word == "row" && !reference.cases.empty())
        {
            int index = 0, level = 0;
            // The index is read only to get past it; a row's position is its order in the file.
            // "row 3 2 Gamma one" stores level 2 and "Gamma one".
            fields >> index >> level;
            std::string text;
            std::getline(fields >> std::ws, text);
            reference.cases.back().rows.push_back({level, text});
        }
        else if (word == "hidden" && !reference.cases.empty())
            reference.cases.back().hidden.push_back(rest(7));
        else if (word == "hit" && !reference.cases.empty())
        {
            Case::Hit hit;
            fields >> hit.x >> hit.y;
            std::string both;
            std::getline(fields >> std::ws, both);
            // Splits at the first bar: "Alpha|-" gives opener "Alpha" and check "-". Without a bar
            // the whole text is the opener and check stays empty.
            std::size_t const bar = both.find('|');
            hit.opener = both.substr(0, bar);
            hit.check = bar == std::string::npos ? std::string() : both.substr(bar + 1);
            reference.cases.back().hits.push_back(hit);
        }
    }
    // Exactly six cases are required, so a truncated file fails as surely as a missing one.
    reference.ok = !reference.xml.empty() && reference.cases.size() == 6;
    return reference;
}

// Every item of the subtree in pre-order.
inline void Collect(MTreeControlItem* item, std::vector<MTreeControlItem*>& out)
{
    // Adding the item before its children is what makes the order pre-order. out is appended to,
    // not cleared, and item must not be null.
    out.push_back(item);
    for (MTreeControlItem* child : item->GetChildren())
        Collect(child, out);
}

// The comparison is exact and respects case, so "Same" and "same" are different items here. Of
// several equal texts the first in pre-order wins; no match gives nullptr.
inline MTreeControlItem* Find(MTreeControlItem* root, std::string const& text)
{
    std::vector<MTreeControlItem*> all;
    Collect(root, all);
    for (MTreeControlItem* item : all)
        if (Text(item) == text)
            return item;
    return nullptr;
}
// The test style with tree painters that draw plain shapes in fixed colours
// (so that a picture shows every part of a row) and write each call down.
class TreePaintStyle : public MTestStyle
{
public:
    static std::string Rect(MRectT<int> const& r)
    {
        return std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " +
               std::to_string(r.y2);
    }
    void PaintControlItem(MControl&, MDrawer& drawer, MRectT<int> const& rect, MListItemState::Set state,
                          char current) override
    {
        calls.push_back("item " + std::to_string(int(state)) + " " + Rect(rect) + " " + std::to_string(int(current)));
        // Selected is tested first, so an item that is both selected and disabled gets the
        // selected colour.
        MColor const fill = (state & MListItemState::Selected) != 0  ? MColor(40, 80, 160, 255)
                            : (state & MListItemState::Enabled) == 0 ? MColor(90, 90, 90, 255)
                                                                     : MColor(20, 20, 20, 255);
        drawer.FillRectangle(rect, fill, MColorOp::Copy);
    }
    void PaintTreeControlLine(MControl&, MDrawer& drawer, int x1, int y1, int x2, int y2) override
    {
        calls.push_back("line " + Rect(MRectT<int>(x1, y1, x2, y2)));
        // The ends may come in either order, so they are sorted for the fill; the logged call
        // keeps them as they were passed.
        drawer.FillRectangle(MRectT<int>(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)),
                             MColor(200, 200, 200, 255), MColorOp::Copy);
    }
    void PaintTreeControlParentCross(MControl&, MDrawer& drawer, MRectT<int> const& r, int x, int y, char open) override
    {
        calls.push_back("cross " + Rect(r) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(int(open)));
        MColor const edge(230, 200, 40, 255);
        drawer.FillRectangle(r, MColor(0, 0, 0, 255), MColorOp::Copy);
        drawer.FillRectangle(MRectT<int>(r.x1, r.y1, r.x2, r.y1), edge, MColorOp::Copy);
        drawer.FillRectangle(MRectT<int>(r.x1, r.y2, r.x2, r.y2), edge, MColorOp::Copy);
        drawer.FillRectangle(MRectT<int>(r.x1, r.y1, r.x1, r.y2), edge, MColorOp::Copy);
        drawer.FillRectangle(MRectT<int>(r.x2, r.y1, r.x2, r.y2), edge, MColorOp::Copy);
        // The horizontal bar is always drawn and the vertical one only when closed, giving a minus
        // for open and a plus for closed. For x = 10 the bar runs from 8 to 12.
        drawer.FillRectangle(MRectT<int>(x - 2, y, x + 2, y), edge, MColorOp::Copy);
        if (open == 0)
            drawer.FillRectangle(MRectT<int>(x, y - 2, x, y + 2), edge, MColorOp::Copy);
    }
    void PaintControlCheck(MControl&, MDrawer& drawer, MListItemState::Set state, MRectT<int> const& rect) override
    {
        // Masked so that the log shows only the check value and does not vary with selection or
        // other state bits.
        calls.push_back("check " + std::to_string(int(state & MListItemState::CheckMask)) + " " + Rect(rect));
        int const check = state & MListItemState::CheckMask;
        drawer.FillRectangle(rect,
                             check == 0   ? MColor(160, 30, 30, 255)
                             : check == 2 ? MColor(160, 160, 30, 255)
                                          : MColor(30, 160, 30, 255),
                             MColorOp::Copy);
    }

    // One entry per paint call, in paint order. The painters only append, so entries from several
    // paints pile up unless the test clears them.
    std::vector<std::string> calls;
};
} // namespace MTreeControlFixture

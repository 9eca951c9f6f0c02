#pragma once

// Shared by the tree control's tests: parsing a definition text, the rows
// and hit tests that tree_reference.py flattened from its 3-level fixture
// definition, and the item text as std::string.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "lists/MTreeControlItem.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

namespace MTreeControlFixture
{
inline std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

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
            std::size_t const bar = both.find('|');
            hit.opener = both.substr(0, bar);
            hit.check = bar == std::string::npos ? std::string() : both.substr(bar + 1);
            reference.cases.back().hits.push_back(hit);
        }
    }
    reference.ok = !reference.xml.empty() && reference.cases.size() == 6;
    return reference;
}

// Every item of the subtree in pre-order.
inline void Collect(MTreeControlItem* item, std::vector<MTreeControlItem*>& out)
{
    out.push_back(item);
    for (MTreeControlItem* child : item->GetChildren())
        Collect(child, out);
}

inline MTreeControlItem* Find(MTreeControlItem* root, std::string const& text)
{
    std::vector<MTreeControlItem*> all;
    Collect(root, all);
    for (MTreeControlItem* item : all)
        if (Text(item) == text)
            return item;
    return nullptr;
}
} // namespace MTreeControlFixture

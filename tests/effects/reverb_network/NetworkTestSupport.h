#pragma once

// Test nodes and a tree printer for the reverb network tests.

#include <set>
#include <string>

#include "reverb_network/MRSConstruct.h"
#include "reverb_network/MRSNodeKinds.h"
#include "reverb_network/MRSProcessor.h"
#include "text/MString.h"
#include "kernel/text/MStringTestSupport.h"

namespace NetworkTest
{
// The shared text helper, also under this namespace's name.
using ::Text;

// Stands for any keyword: remembers its row, the name as written and its
// parameter text, takes children exactly when the keyword's node does, and
// runs them as a serial chain.
class RecordingNode : public MRS::MultiProcessor<MRS::Processor>
{
public:
    RecordingNode(int row, std::string written) : kind(row), name(std::move(written)) {}

    bool Add(MRS::Processor& child) override
    {
        return MRS::NodeKinds::Table[kind].acceptsChildren && MultiProcessor::Add(child);
    }
    void LoadParameters(MStringT<60> text) override
    {
        parameters = Text(text);
        ++loads;
    }

    int kind;
    std::string name;
    std::string parameters;
    int loads = 0;
};

class RecordingMaker : public MRS::NodeMaker
{
public:
    MRS::Processor* Make(int kind, MStringT<60> const& name) const override
    {
        return new RecordingNode(kind, Text(name));
    }
};

// The tree as text: the keyword's short form (nothing for an unnamed group),
// "(parameters)" when there were any, "[children]" when there are any. Every
// node seen is entered in nodes, so a caller can tell that no node is shared.
inline std::string Print(MRS::Processor const* node, std::set<MRS::Processor const*>* nodes = nullptr)
{
    if (node == nullptr)
        return "null";
    if (nodes != nullptr)
        nodes->insert(node);
    auto const* recorded = dynamic_cast<RecordingNode const*>(node);
    if (recorded == nullptr)
        return "?";
    std::string out = recorded->name.empty() ? "" : MRS::NodeKinds::Table[recorded->kind].shortName;
    if (recorded->loads > 0)
        out.append("(").append(recorded->parameters).append(")");
    if (recorded->processors.GetCount() > 0)
    {
        out.append("[");
        for (int i = 0; i < recorded->processors.GetCount(); ++i)
            out.append(i > 0 ? ";" : "").append(Print(recorded->processors[i], nodes));
        out.append("]");
    }
    return out;
}

inline int CountNodes(MRS::Processor const* node)
{
    std::set<MRS::Processor const*> nodes;
    Print(node, &nodes);
    return static_cast<int>(nodes.size());
}
} // namespace NetworkTest

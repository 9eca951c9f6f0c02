#pragma once

#include "containers/MPtr.h"
#include "text/MString.h"

namespace MRS
{
class Processor;

// Bounds on what one algorithm text may build, so that a hostile text from a
// preset or host state fails with an MException instead of exhausting the
// stack, the memory or the time of the thread that builds it.
struct ConstructLimits
{
    // Bracket levels below the top level of the text.
    static constexpr int MaximumNesting = 32;
    // Nodes built, the root container included.
    static constexpr int MaximumNodes = 10000;
    // Text units the builder steps over, counting every copy's reading of
    // its children and every parameter text handed to a node.
    static constexpr long long MaximumWork = 1ll << 24;
};

// Makes the node for a row of the keyword table (NodeKinds); name is the
// keyword as written, empty for an unnamed group. Returns a new node owned
// by the caller, or null for a kind it cannot make.
class NodeMaker
{
public:
    virtual ~NodeMaker();
    virtual Processor* Make(int kind, MStringT<60> const& name) const = 0;

    // The maker of the language itself: NodeKinds::Create.
    static NodeMaker const& Standard() noexcept;
};

// What a construction built: nodes counted and an upper bound on the tree's
// height in nodes (root included), which bounds how many nodes are ever
// processing inside one another.
struct NetworkShape
{
    int nodes = 0;
    int levels = 0;
};

// Builds a network from an algorithm text: whitespace (every unit up to 32)
// is removed first; an empty text gives null (no network). A single item is
// its own root, anything else is held by a serial container. The root is
// owned by the caller. Throws MException with the text's fault; nothing
// built is left over. count stands for "#" in the text.
Processor* Construct(MStringT<60> text, int count);
Processor* Construct(MStringT<60> text, int count, NodeMaker const& maker, NetworkShape* shape);

// Parses items from the front of text into parent (borrowed; none at the
// top), consuming what it reads. Returns the node built when there is no
// parent (an item without a parent is a single item), otherwise null. depth
// counts bracket levels.
Processor* Construct_(MStringT<60>& text, int count, MPtr<Processor, false> parent, int depth);
} // namespace MRS

/*
 * Turns an algorithm text into a tree of processors by recursive descent. Construct strips the
 * text and decides whether its first item is itself the root or whether a serial root must hold a
 * series of items. One Parser then walks the text, asks a NodeMaker for each node and hands that
 * node to its parent before reading its children. Its cursor and its node, depth and work totals
 * are shared by the whole recursion, so the limits hold for the entire tree. Faults are thrown as
 * MException.
 */
#include "reverb_network/MRSConstruct.h"

#include "reverb_network/MRSNodeKinds.h"
#include "reverb_network/MRSProcessor.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"

namespace MRS
{
namespace
{
// Full-width and other Unicode digits do not match, so subtracting u'0' from a match gives 0 to 9.
bool IsAsciiDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

bool IsAsciiLetter(char16_t c) noexcept
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

class StandardMaker final : public NodeMaker
{
public:
    Processor* Make(int kind, MStringT<60> const&) const override
    {
        // A kind outside the table gives null, which the parser reports as an unknown processor.
        if (kind < 0 || kind >= NodeKinds::Count)
            return nullptr;
        return NodeKinds::Create(kind);
    }
};

[[noreturn]] void Fail(char const* message)
{
    throw MException(MStringT<60>(message));
}

[[noreturn]] void Fail(char const* pattern, MStringT<60> const& argument)
{
    throw MException(MStringFormatter(MStringT<60>(pattern)).arg(argument).GetString());
}

// Reads the text through a cursor instead of deleting from its front, and
// lets every copy of an item read its children from the same place, which
// builds the same trees as consuming a duplicate of the text per copy
// without the copying.
class Parser
{
public:
    // Keeps references to the text and the maker: both must outlive the parser, and the text must
    // not change while it reads.
    Parser(MStringT<60> const& source, int countArgument, NodeMaker const& nodeMaker)
        : text(source), length(source.GetLength()), count(countArgument), maker(nodeMaker)
    {
    }

    // One item list into parent, up to and including its "]" or to the end.
    Processor* ParseList(Processor* parent, int depth);

    Processor* MakeRoot()
    {
        CountNode();
        Processor* root = maker.Make(NodeKinds::Serial, MStringT<60>("s"));
        if (root == nullptr)
            Fail("Unknown processor '{0}'.", MStringT<60>());
        return root;
    }

    bool AtEnd() const noexcept { return position >= length; }
    int GetPosition() const noexcept { return position; }
    // The deepest list starts at 0, so one level is added for the nodes in it and another for a
    // serial root: "a[b]" is 2 levels deep, "a[b]c" is 3 with its root.
    NetworkShape GetShape(bool withRoot) const noexcept { return NetworkShape{nodes, deepest + (withRoot ? 2 : 1)}; }

private:
    char16_t At(int i) const noexcept { return text[i]; }

    // Bounds the reading itself, which the node limit cannot: separators and long parameters
    // inside a repeated group cost time for every copy without adding nodes.
    void Charge(long long units)
    {
        work += units;
        if (work > ConstructLimits::MaximumWork)
            Fail("The algorithm is too large to build.");
    }

    void CountNode()
    {
        if (++nodes > ConstructLimits::MaximumNodes)
            Fail("The algorithm builds more than 10000 processors.");
    }

    MStringT<60> const& text;
    int const length;
    int const count;
    NodeMaker const& maker;
    int position = 0;
    int nodes = 0;
    int deepest = 0;
    long long work = 0;
};

// With a parent, adds each item to it and returns null. Without one, returns the first node built,
// owned by the caller, and leaves the cursor behind that item.
Processor* Parser::ParseList(Processor* parent, int depth)
{
    // Each "[" is a recursive call, so this also bounds the stack.
    if (depth > ConstructLimits::MaximumNesting)
        Fail("The algorithm nests groups deeper than 32 levels.");
    if (depth > deepest)
        deepest = depth;
    while (position < length)
    {
        Charge(1);
        char16_t const first = At(position);
        if (first == u']')
        {
            ++position;
            return nullptr;
        }
        if (first == u';')
        {
            ++position;
            continue;
        }

        int copies = 1;
        bool counted = false;
        if (IsAsciiDigit(first))
        {
            // Saturates far above the limit, so no run of digits overflows.
            copies = 0;
            int const start = position;
            while (position < length && IsAsciiDigit(At(position)))
            {
                // The last multiplication starts from at most 1000, so the value stops at 10009 or
                // below, still over the limit checked further down.
                if (copies <= 1000)
                    copies = copies * 10 + (At(position) - u'0');
                ++position;
            }
            Charge(position - start);
            counted = true;
        }
        else if (first == u'#')
        {
            ++position;
            copies = count;
            counted = true;
        }
        if (counted)
        {
            // Only one node can be returned without a parent. Construct sends a text that begins
            // with a count straight to a serial root, where copies have a parent.
            if (parent == nullptr && copies >= 2)
                Fail("Incorrect algorithm - multiply without parent processor.");
            if (copies >= 101)
                Fail("Count above 100 cannot be accepted.");
            if (position >= length)
                Fail("Unexpected end of the algorithm.");
        }

        // A "[" here leaves the name empty, which stands for a serial group. Names take digits
        // after their first letter, so "a2" is one name, while in "a(1)2b" the 2 is a count for b.
        int const nameStart = position;
        if (At(position) != u'[')
        {
            if (!IsAsciiLetter(At(position)))
                Fail("Incorrect algorithm definition at '{0}'.", text.GetSubString(position, length - position));
            while (position < length && (IsAsciiLetter(At(position)) || IsAsciiDigit(At(position))))
                ++position;
        }
        MStringT<60> const name = text.GetSubString(nameStart, position - nameStart);
        Charge(position - nameStart);

        MStringT<60> parameters;
        if (position < length && At(position) == u'(')
        {
            int const start = ++position;
            // Counts nested parentheses, so "(x(y)z)" yields "x(y)z". Without a closing one, the
            // rest of the text becomes the parameters.
            int level = 1;
            for (; position < length; ++position)
            {
                char16_t const c = At(position);
                if (c == u'(')
                    ++level;
                else if (c == u')')
                {
                    if (level == 1)
                        break;
                    --level;
                }
            }
            parameters = text.GetSubString(start, position - start);
            Charge(position - start);
            if (position < length)
                ++position; // the matching ")"
        }

        // Looked up for the first copy and reused by the others.
        int kind = -1;
        for (int copy = 0; copy < copies; ++copy)
        {
            if (kind < 0)
            {
                kind = name.IsEmpty() ? NodeKinds::Serial : NodeKinds::Find(name);
                if (kind < 0)
                    Fail("Unknown processor '{0}'.", name);
            }
            CountNode();
            Charge(parameters.GetLength());
            // Holds the node until a parent or the caller takes it, so an exception from the
            // parameters or a refused Add does not leak it.
            MPtrAutoRelease<Processor> node(maker.Make(kind, name));
            if (!node)
                Fail("Unknown processor '{0}'.", name);
            if (!parameters.IsEmpty())
                node->LoadParameters(parameters);
            Processor* const built = node.Get();
            if (parent != nullptr)
            {
                if (!parent->Add(*built))
                    Fail("Could not add '{0}', parent doesn't accept subprocessors.", name);
                node.Detach(); // the parent owns it now
            }
            if (position < length && At(position) == u'[')
            {
                // Every copy gets children of its own: "3a[b]" reads "[b]" three times and builds
                // six nodes. Only the last copy leaves the cursor behind the group.
                int const open = position;
                position = open + 1;
                ParseList(built, depth + 1);
                if (copy + 1 < copies)
                    position = open; // the next copy reads the same children
            }
            if (parent == nullptr)
                return node.Detach();
        }
    }
    return nullptr;
}
} // namespace

NodeMaker::~NodeMaker() = default;

NodeMaker const& NodeMaker::Standard() noexcept
{
    static StandardMaker const maker;
    return maker;
}

Processor* Construct(MStringT<60> text, int count)
{
    return Construct(static_cast<MStringT<60>&&>(text), count, NodeMaker::Standard(), nullptr);
}

Processor* Construct(MStringT<60> text, int count, NodeMaker const& maker, NetworkShape* shape)
{
    text.CutOffInsideT(MStringT<60>::CutOffClassificators::Whitespace());
    // Reset before parsing, so an empty text or an exception leaves a default shape.
    if (shape != nullptr)
        *shape = NetworkShape();
    if (text.IsEmpty())
        return nullptr;
    Parser parser(text, count, maker);
    MPtrAutoRelease<Processor> single;
    // Tries the first item as the whole tree: "a[b]" needs no extra root. If text remains, as in
    // "a;b", that item becomes the first child of the serial root and parsing goes on from the
    // cursor.
    if (!IsAsciiDigit(text[0]) && text[0] != u'#')
    {
        single.Set(parser.ParseList(nullptr, 0));
        if (parser.AtEnd())
        {
            if (shape != nullptr)
                *shape = parser.GetShape(false);
            return single.Detach();
        }
    }
    MPtrAutoRelease<Processor> root(parser.MakeRoot());
    if (single && root->Add(*single))
        single.Detach();
    parser.ParseList(root.Get(), 0);
    if (shape != nullptr)
        *shape = parser.GetShape(true);
    return root.Detach();
}

// Builds from the front of text and deletes what was read, only after parsing succeeded; an
// exception leaves text as it was. Node and work totals start anew with each call, while the
// nesting limit counts from the given depth.
Processor* Construct_(MStringT<60>& text, int count, MPtr<Processor, false> parent, int depth)
{
    Parser parser(text, count, NodeMaker::Standard());
    MPtrAutoRelease<Processor> built(parser.ParseList(parent.Get(), depth));
    text.Delete(0, parser.GetPosition());
    return built.Detach();
}
} // namespace MRS

#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "text/MString.h"

// Arithmetic text turned into a tree of items that can be evaluated any
// number of times against a set of named variables: the numbers in braces
// of a late generator's algorithm text (parsed against an empty set and
// evaluated once) and the formulas of the envelope editor (one variable,
// one tree, many evaluations). Only double is instantiated.
//
// Parse throws MException for every fault of the text; evaluation never
// throws (IEEE arithmetic gives infinities and NaN). A tree and its
// parameter set are used by one thread at a time; no locks are taken, and
// "rand" draws from the process-wide generator, whose draws are atomic.
template <class T>
class MExpressionT;

template <>
class MExpressionT<double>
{
public:
    // Bounds on what a text from a preset or host state may build, so that a
    // hostile text fails with an MException instead of exhausting the stack
    // of the parser, the evaluation or the destruction.
    static constexpr int MaximumNesting = 64; // parenthesised groups and arguments
    static constexpr int MaximumHeight = 512; // items on the longest path of a tree

    // The variable set. Name i belongs to value i; the set owns both.
    class Parameters
    {
    public:
        Parameters() = default;
        ~Parameters();
        Parameters(Parameters const&) = delete;
        Parameters& operator=(Parameters const&) = delete;

        // Appends the name and the value at the same index and returns the
        // value's address, valid until the next AddVariable on this set.
        // Names are not checked for duplicates; a lookup finds the earliest.
        double* AddVariable(MStringT<60> name, double value);

        int GetCount() const noexcept { return names.GetCount(); }
        // The index of the first variable of that name (case and diacritics
        // ignored), or -1.
        int Find(MStringT<60> const& name) const noexcept;
        double GetValue(int index) const noexcept { return values[index]; }
        int GetCapacity() const noexcept { return valueCapacity; }

    private:
        double* values = nullptr;
        std::int32_t valueCapacity = 0;
        std::int32_t valueCount = 0;
        MStaticListC<MStringT<60>, 0> names;
    };

    struct OperatorDescriptor
    {
        std::int32_t arity;
        std::int32_t priority; // a lower number binds tighter
        char isFunction;
        char const* symbol;
        double (*function1)(double const&);
        double (*function2)(double const&, double const&);
        double (*function3)(double const&, double const&, double const&);
    };
    static constexpr int OperatorCount = 44;
    static OperatorDescriptor const OperatorDescriptors[OperatorCount];

    // A node of a tree; an operator owns its operands.
    class Item
    {
    public:
        virtual ~Item();
        virtual double Get(Parameters& parameters) = 0;
        // Items on the longest path from this one down, itself included.
        int height = 1;
    };

    class Constant : public Item
    {
    public:
        explicit Constant(double v) : value(v) {}
        double Get(Parameters& parameters) override;
        double value;
    };

    class Variable : public Item
    {
    public:
        explicit Variable(std::int32_t i) : index(i) {}
        double Get(Parameters& parameters) override;
        std::int32_t index;
    };

    class Operator : public Item
    {
    public:
        explicit Operator(OperatorDescriptor const* d) : descriptor(d) {}
        OperatorDescriptor const* descriptor;
        // Takes the operands (first operand first); none is set before.
        virtual void SetOperands(Item** operands) = 0;
    };

    class UnaryOperator : public Operator
    {
    public:
        using Operator::Operator;
        ~UnaryOperator() override;
        double Get(Parameters& parameters) override;
        void SetOperands(Item** operands) override;
        Item* first = nullptr;
    };

    class BinaryOperator : public Operator
    {
    public:
        using Operator::Operator;
        ~BinaryOperator() override;
        double Get(Parameters& parameters) override;
        void SetOperands(Item** operands) override;
        Item* first = nullptr;
        Item* second = nullptr;
    };

    class TernaryOperator : public Operator
    {
    public:
        using Operator::Operator;
        ~TernaryOperator() override;
        double Get(Parameters& parameters) override;
        void SetOperands(Item** operands) override;
        Item* first = nullptr;
        Item* second = nullptr;
        Item* third = nullptr;
    };

    // A new tree for text (white space and control characters removed
    // first), owned by the caller; never null. The set is only read.
    static Item* Parse(MStringT<60> text, Parameters& parameters);

    // One block from position (past its closing ")" or "," on return).
    // depth counts the blocks around this one.
    static Item* ParseBlock(MStringT<60> const& text, Parameters& parameters, int& position, int depth = 0);

    // Folds pending operators with a priority number up to limit into
    // operand items; with pushing set a prefix operator without its operand
    // keeps waiting.
    static void MergeOperators(MStringT<60> const& text, MList<Item, 0>& operands, MList<Operator, 0>& operators,
                               char pushing, int limit);
};

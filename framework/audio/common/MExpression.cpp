/*
 * Parses formula text into a tree of items and evaluates that tree for given parameter values.
 * Parse strips the text and ParseBlock reads it from left to right with a stack of operands and a
 * stack of waiting operators, calling itself for parentheses and function arguments.
 * MergeOperators turns waiting operators into operands according to the priorities in the
 * descriptor table, until one root is left. Evaluation calls Get down the tree, and operators call
 * the Op functions through their table row. Variables are stored as indexes into Parameters, so
 * values may change between evaluations without parsing again.
 */
#include "common/MExpression.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/MRand.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"

using Expression = MExpressionT<double>;

namespace
{
// Shared by the truth test, the comparisons and the lower bounds of logarithm arguments and
// divisors of %.
constexpr double ExpressionTolerance = 1e-10;

bool IsTrue(double a)
{
    // NaN counts as false here, and OpNOT of NaN is 0 as well.
    return std::fabs(a) >= ExpressionTolerance;
}

double Floor1e10(double a)
{
    // Keeps logarithms finite for zero and negative input, so ln(0) gives about -23.03. NaN is
    // passed through instead of being hidden by the bound.
    return a > ExpressionTolerance ? a : (a != a ? a : ExpressionTolerance);
}

double OpInv(double const& a)
{
    return -a;
}
double OpNOT(double const& a)
{
    return std::fabs(a) < ExpressionTolerance ? 1.0 : 0.0;
}
double OpAdd(double const& a, double const& b)
{
    return a + b;
}
double OpSub(double const& a, double const& b)
{
    return a - b;
}
double OpMul(double const& a, double const& b)
{
    return a * b;
}
double OpDiv(double const& a, double const& b)
{
    return a / b;
}
double OpExp2(double const& a, double const& b)
{
    return std::pow(a, b);
}
double OpMod(double const& a, double const& b)
{
    // A divisor of 1e-10 or less, negative ones included, is replaced by 1e-10, so x % 0 gives a
    // tiny remainder and not NaN for finite x.
    return std::fmod(a, b > ExpressionTolerance ? b : ExpressionTolerance);
}
double OpMax(double const& a, double const& b)
{
    // When either value is NaN the comparison fails and b is returned; OpMin does the same.
    return a > b ? a : b;
}
double OpMin(double const& a, double const& b)
{
    return a < b ? a : b;
}
double OpLog(double const& a, double const& b)
{
    // The second argument is the base: log(8,2) is 3.
    return std::log(Floor1e10(a)) / std::log(Floor1e10(b));
}
double OpSqrt(double const& a)
{
    // Negative input gives 0, while NaN stays NaN.
    return std::sqrt(a > 0.0 ? a : (a != a ? a : 0.0));
}
double OpSqr(double const& a)
{
    return a * a;
}
double OpAbs(double const& a)
{
    return std::fabs(a);
}
double OpExp(double const& a)
{
    return std::exp(a);
}
double OpSin(double const& a)
{
    return std::sin(a);
}
double OpCos(double const& a)
{
    return std::cos(a);
}
double OpTan(double const& a)
{
    return std::tan(a);
}
double OpSinh(double const& a)
{
    return std::sinh(a);
}
double OpCosh(double const& a)
{
    return std::cosh(a);
}
double OpTanh(double const& a)
{
    return std::tanh(a);
}
double OpInvert(double const& a)
{
    return 1.0 / a;
}
double OpASin(double const& a)
{
    return std::asin(a);
}
double OpACos(double const& a)
{
    return std::acos(a);
}
double OpATan(double const& a)
{
    return std::atan(a);
}
double OpLn(double const& a)
{
    return std::log(Floor1e10(a));
}
double OpLog10(double const& a)
{
    return std::log10(Floor1e10(a));
}
double OpF01(double const& a)
{
    // 1/ln 1000 and ln 20/ln 1000: 20 Hz gives 0 and 20 kHz gives 1.
    double v = std::log(Floor1e10(a)) * 0.14476482730108395 - 0.4336766652213271;
    // Frequencies outside 20 Hz to 20 kHz are held at the ends; between them the scale is
    // logarithmic, so 200 Hz gives 1/3.
    if (v > 1.0)
        v = 1.0;
    if (v < 0.0)
        v = 0.0;
    return v;
}
double OpSgn(double const& a)
{
    return a == 0.0 ? 0.0 : (a < 0.0 ? -1.0 : 1.0);
}
double OpFloor(double const& a)
{
    return std::floor(a);
}
double OpCeil(double const& a)
{
    return std::ceil(a);
}
double OpRound(double const& a)
{
    // Halves go upwards: 2.5 becomes 3 and -2.5 becomes -2.
    return std::floor(a + 0.5);
}
double OpRand(double const& a)
{
    std::uint32_t r = MRandT<MRandBase, unsigned int>::Global.Get();
    // The largest draw would give exactly a; mapping it to 0 keeps the result below a for positive
    // a.
    if (r == 0xFFFFFFFFu)
        r = 0;
    return (a * (1.0 / 4294967295.0)) * r;
}
double OpE(double const& a, double const& b)
{
    return std::fabs(a - b) < ExpressionTolerance ? 1.0 : 0.0;
}
double OpNE(double const& a, double const& b)
{
    return std::fabs(a - b) >= ExpressionTolerance ? 1.0 : 0.0;
}
double OpL(double const& a, double const& b)
{
    // The tolerance is taken off here and added in OpLE, so that both agree with OpE: values
    // closer than 1e-10 are equal, hence <= but not <.
    return a < b + (-ExpressionTolerance) ? 1.0 : 0.0;
}
double OpLE(double const& a, double const& b)
{
    return a <= b + ExpressionTolerance ? 1.0 : 0.0;
}
double OpG(double const& a, double const& b)
{
    return b < a + (-ExpressionTolerance) ? 1.0 : 0.0;
}
double OpGE(double const& a, double const& b)
{
    return b <= a + ExpressionTolerance ? 1.0 : 0.0;
}
double OpAND(double const& a, double const& b)
{
    return IsTrue(a) && IsTrue(b) ? 1.0 : 0.0;
}
double OpOR(double const& a, double const& b)
{
    return IsTrue(a) || IsTrue(b) ? 1.0 : 0.0;
}
double OpXOR(double const& a, double const& b)
{
    return IsTrue(a) != IsTrue(b) ? 1.0 : 0.0;
}
double OpIf(double const& a, double const& b, double const& c)
{
    // Merely selects; TernaryOperator::Get has already evaluated both alternatives.
    return IsTrue(a) ? b : c;
}

// Names of the language compare ignoring ASCII case and diacritics.
bool SameName(MStringT<60> const& a, MStringT<60> const& b)
{
    return a.GetLength() == b.GetLength() && MStringBase::CompareStrings(a, 0, b, 0, a.GetLength()) == 0;
}

bool IsDigit(MChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLetter(MChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

[[noreturn]] void Throw(char const* pattern, MStringT<60> const& text)
{
    throw MException(MStringFormatter(pattern).arg(text).GetString());
}

[[noreturn]] void TooDeep(MStringT<60> const& text)
{
    Throw("Expression '{0}' is nested too deeply.", text);
}

struct NamedConstant
{
    char const* name;
    double value;
};
// ParseBlock looks here before operators and parameters, so a parameter with one of these names
// cannot be reached from a formula.
constexpr NamedConstant Constants[] = {
    {"pi", 3.141592653589793}, {"e", 2.718281828459045}, {"ln2", 0.6931471805599453}, {"sqrt2", 1.4142135623730951}};
} // namespace

// Columns are arity, priority, function flag, symbol and the function for one, two or three
// operands. A lower priority number binds tighter, so -2^2 is (-2)^2 = 4. The two prefix rows must
// stay first: ParseBlock recognizes them by index and takes the first matching row. The "?" row
// has arity 0 and creates no item; it finishes the condition and leaves it as the first of the
// three operands that ":" takes.
Expression::OperatorDescriptor const Expression::OperatorDescriptors[Expression::OperatorCount] = {
    {1, 0, 0, "-", OpInv, nullptr, nullptr},        {1, 0, 0, "!", OpNOT, nullptr, nullptr},
    {2, 40, 0, "+", nullptr, OpAdd, nullptr},       {2, 40, 0, "-", nullptr, OpSub, nullptr},
    {2, 30, 0, "*", nullptr, OpMul, nullptr},       {2, 30, 0, "/", nullptr, OpDiv, nullptr},
    {2, 20, 0, "^", nullptr, OpExp2, nullptr},      {2, 20, 0, "%", nullptr, OpMod, nullptr},
    {2, 10, 1, "max", nullptr, OpMax, nullptr},     {2, 10, 1, "min", nullptr, OpMin, nullptr},
    {2, 10, 1, "log", nullptr, OpLog, nullptr},     {1, 10, 1, "sqrt", OpSqrt, nullptr, nullptr},
    {1, 10, 1, "sqr", OpSqr, nullptr, nullptr},     {1, 10, 1, "abs", OpAbs, nullptr, nullptr},
    {1, 10, 1, "exp", OpExp, nullptr, nullptr},     {1, 10, 1, "sin", OpSin, nullptr, nullptr},
    {1, 10, 1, "cos", OpCos, nullptr, nullptr},     {1, 10, 1, "tan", OpTan, nullptr, nullptr},
    {1, 10, 1, "sinh", OpSinh, nullptr, nullptr},   {1, 10, 1, "cosh", OpCosh, nullptr, nullptr},
    {1, 10, 1, "tanh", OpTanh, nullptr, nullptr},   {1, 10, 1, "inv", OpInvert, nullptr, nullptr},
    {1, 10, 1, "asin", OpASin, nullptr, nullptr},   {1, 10, 1, "acos", OpACos, nullptr, nullptr},
    {1, 10, 1, "atan", OpATan, nullptr, nullptr},   {1, 10, 1, "ln", OpLn, nullptr, nullptr},
    {1, 10, 1, "log10", OpLog10, nullptr, nullptr}, {1, 10, 1, "f01", OpF01, nullptr, nullptr},
    {1, 10, 1, "sgn", OpSgn, nullptr, nullptr},     {1, 10, 1, "floor", OpFloor, nullptr, nullptr},
    {1, 10, 1, "ceil", OpCeil, nullptr, nullptr},   {1, 10, 1, "round", OpRound, nullptr, nullptr},
    {1, 10, 1, "rand", OpRand, nullptr, nullptr},   {2, 50, 0, "==", nullptr, OpE, nullptr},
    {2, 50, 0, "!=", nullptr, OpNE, nullptr},       {2, 50, 0, "<", nullptr, OpL, nullptr},
    {2, 50, 0, "<=", nullptr, OpLE, nullptr},       {2, 50, 0, ">", nullptr, OpG, nullptr},
    {2, 50, 0, ">=", nullptr, OpGE, nullptr},       {2, 60, 0, "&&", nullptr, OpAND, nullptr},
    {2, 60, 0, "||", nullptr, OpOR, nullptr},       {2, 60, 0, "^^", nullptr, OpXOR, nullptr},
    {0, 100, 0, "?", nullptr, nullptr, nullptr},    {3, 100, 0, ":", nullptr, nullptr, OpIf},
};

// ---------------------------------------------------------------------------
// Items

Expression::Item::~Item() = default;

double Expression::Constant::Get(Parameters&)
{
    return value;
}

double Expression::Variable::Get(Parameters& parameters)
{
    // The index was fixed while parsing, so the parameters given here need their variables in the
    // same order as those used then.
    return parameters.GetValue(index);
}

// An operator owns its operands, so deleting the root frees the whole tree.
Expression::UnaryOperator::~UnaryOperator()
{
    Item* a = first;
    first = nullptr;
    delete a;
}

double Expression::UnaryOperator::Get(Parameters& parameters)
{
    double const a = first->Get(parameters);
    return descriptor->function1(a);
}

void Expression::UnaryOperator::SetOperands(Item** operands)
{
    first = operands[0];
}

Expression::BinaryOperator::~BinaryOperator()
{
    Item* a = first;
    first = nullptr;
    delete a;
    Item* b = second;
    second = nullptr;
    delete b;
}

double Expression::BinaryOperator::Get(Parameters& parameters)
{
    // Both sides are evaluated, left first, even for && and ||; there is no short circuit.
    double const a = first->Get(parameters);
    double const b = second->Get(parameters);
    return descriptor->function2(a, b);
}

void Expression::BinaryOperator::SetOperands(Item** operands)
{
    first = operands[0];
    second = operands[1];
}

Expression::TernaryOperator::~TernaryOperator()
{
    Item* items[3] = {first, second, third};
    first = second = third = nullptr;
    for (Item* item : items)
        delete item;
}

double Expression::TernaryOperator::Get(Parameters& parameters)
{
    double const a = first->Get(parameters);
    double const b = second->Get(parameters);
    double const c = third->Get(parameters);
    return descriptor->function3(a, b, c);
}

void Expression::TernaryOperator::SetOperands(Item** operands)
{
    first = operands[0];
    second = operands[1];
    third = operands[2];
}

// ---------------------------------------------------------------------------
// Parameters

Expression::Parameters::~Parameters()
{
    delete[] values;
}

// Adds a name and its value at the same index. A repeated name is not rejected, but Find returns
// the first one. The returned pointer lasts until a later call grows the array, which moves the
// values to a new block.
double* Expression::Parameters::AddVariable(MStringT<60> name, double value)
{
    int const n = names.GetCount();
    names.Add(name);
    if (valueCount <= n)
    {
        valueCount = n + 1;
        // The capacity goes 1, 2 and then to the next power of two above n: the third variable
        // makes it 4, the fifth 8.
        int wanted = n + 1;
        if (n >= 2)
        {
            wanted = 1;
            while (wanted <= n)
                wanted <<= 1;
        }
        if (wanted > valueCapacity)
        {
            double* grown = new double[static_cast<std::size_t>(wanted)]();
            // The first n values are carried over; the value-initialized rest is 0.
            if (values != nullptr)
                std::memcpy(grown, values, sizeof(double) * static_cast<std::size_t>(n));
            delete[] values;
            values = grown;
            valueCapacity = wanted;
        }
    }
    values[n] = value;
    return values + n;
}

int Expression::Parameters::Find(MStringT<60> const& name) const noexcept
{
    for (int i = 0; i < names.GetCount(); ++i)
        if (SameName(names[i], name))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Parser

Expression::Item* Expression::Parse(MStringT<60> text, Parameters& parameters)
{
    // ParseBlock has no case for blanks, so they are removed beforehand; error messages show the
    // text without them.
    text.CutOffInsideT(MStringT<60>::CutOffClassificators::Whitespace());
    int position = 0;
    Item* root = ParseBlock(text, parameters, position, 0);
    // ParseBlock also returns at a closing parenthesis or comma. Text left behind it, as in 1)+2,
    // is an error, and the root has to be freed before throwing.
    if (position < text.GetLength())
    {
        delete root;
        Throw("Expression '{0}' terminated before ending.", text);
    }
    return root;
}

// Applies waiting operators from the top of the stack while their priority number is at most
// limit. Each takes its operands from the end of the operand list and goes back there as one
// operand itself. Because equal priorities merge too, operators group to the left: 1-2-3 is
// (1-2)-3 = -4 and 2^3^2 is 64.
void Expression::MergeOperators(MStringT<60> const& text, MList<Item, 0>& operands, MList<Operator, 0>& operators,
                                char pushing, int limit)
{
    while (operators.GetCount() > 0)
    {
        Operator* op = operators[operators.GetCount() - 1];
        if (op->descriptor->priority > limit)
            return;
        int const n = op->descriptor->arity;
        if (operands.GetCount() < n)
        {
            // While another operator is being pushed, a prefix operator may still lack its
            // operand, as "-" does when sin in -sin(x) arrives; it goes on waiting. At the end of
            // a block the same lack is an error.
            if (pushing && n <= 1)
                return;
            throw MException(MStringFormatter("Not enough arguments for '{0}' in '{1}'.")
                                 .arg(op->descriptor->symbol)
                                 .arg(text)
                                 .GetString());
        }
        int const base = operands.GetCount() - n;
        Item* taken[3] = {nullptr, nullptr, nullptr};
        int height = 0;
        for (int i = 0; i < n; ++i)
        {
            taken[i] = operands[base + i];
            if (taken[i]->height > height)
                height = taken[i]->height;
        }
        // Get and the destructors recurse through the tree, so its height is bounded. The nesting
        // limit does not cover this: 1+1+1+... has no parentheses but grows by one level per
        // operator. The check comes before either list is changed.
        if (height + 1 > MaximumHeight)
            TooDeep(text);
        // Takes the operands off the list without deleting them, since op owns them from here on.
        // Going backwards keeps the remaining indexes valid.
        for (int i = n - 1; i >= 0; --i)
            operands.Delete(base + i, true);
        op->SetOperands(taken);
        op->height = height + 1;
        operators.Delete(operators.GetCount() - 1, true);
        operands.Add(op);
    }
}

// Reads one block from position up to and including its closing parenthesis or comma, or to the
// end of the text, and returns its tree to the caller, who owns it. position is shared by the
// nested calls, so each goes on where the last one stopped.
Expression::Item* Expression::ParseBlock(MStringT<60> const& text, Parameters& parameters, int& position, int depth)
{
    if (depth > MaximumNesting)
        TooDeep(text);
    MList<Item, 0> operands;
    MList<Operator, 0> operators;
    // True right after an operator, when an operand must follow; it decides whether "-" is a sign
    // or a subtraction.
    bool afterOperator = false;
    int const length = text.GetLength();
    while (position < length)
    {
        MChar const c = text[position];
        if (c == u'(')
        {
            ++position;
            operands.Add(ParseBlock(text, parameters, position, depth + 1));
            afterOperator = false;
            continue;
        }
        // Either mark ends a block, so max(1,2) is read as one block "1," and a second block "2)".
        if (c == u')' || c == u',')
        {
            ++position;
            break;
        }
        // A minus right after an operator and before a digit belongs to the number, as in 2^-3. At
        // the start of a block, "-" becomes the prefix operator instead, and in 3-2 it is the
        // binary one.
        if (IsDigit(c) || (c == u'-' && afterOperator && position + 1 < length && IsDigit(text[position + 1])))
        {
            int end = position + 1;
            while (end < length && (IsDigit(text[end]) || text[end] == u'.'))
                ++end;
            if (end < length && (text[end] == u'e' || text[end] == u'E'))
            {
                // The exponent needs an explicit sign: 1e+5 is read, 1e5 throws.
                if (end + 1 >= length || (text[end + 1] != u'+' && text[end + 1] != u'-'))
                    throw MException("Invalid floating point number.");
                end += 2;
                while (end < length && IsDigit(text[end]))
                    ++end;
            }
            // Only ASCII units reach here; the longest prefix that reads as
            // a number counts (1.2.3 reads 1.2).
            int const count = end - position;
            char small[64];
            char* bytes = count < int(sizeof small) ? small : new char[static_cast<std::size_t>(count) + 1];
            for (int i = 0; i < count; ++i)
                bytes[i] = static_cast<char>(static_cast<char16_t>(text[position + i]));
            double value = 0.0;
            // Reads with a decimal point whatever the locale. A number outside the range of double
            // leaves value at 0.
            std::from_chars(bytes, bytes + count, value, std::chars_format::general);
            if (bytes != small)
                delete[] bytes;
            operands.Add(new Constant(value));
            position = end;
            afterOperator = false;
            continue;
        }
        MStringT<60> word;
        bool const isName = IsLetter(c);
        {
            int end = position + 1;
            if (isName)
                while (end < length && (IsLetter(text[end]) || IsDigit(text[end])))
                    ++end;
            else
                while (end < length)
                {
                    // A run of symbols stops before characters that can begin an operand, so +-x
                    // splits into "+" and "-", while "<=" and "!=" stay whole.
                    MChar const u = text[end];
                    if (IsDigit(u) || IsLetter(u) || u == u'(' || u == u'-' || u == u'!' || u == u',')
                        break;
                    ++end;
                }
            word = text.GetSubString(position, end - position);
            position = end;
        }
        if (isName)
        {
            bool found = false;
            for (NamedConstant const& k : Constants)
                if (SameName(word, MStringT<60>(k.name)))
                {
                    operands.Add(new Constant(k.value));
                    found = true;
                    break;
                }
            if (found)
            {
                afterOperator = false;
                continue;
            }
        }
        OperatorDescriptor const* row = nullptr;
        for (int r = 0; r < OperatorCount; ++r)
        {
            // Prefix rows count only where an operand is expected; otherwise the search goes on to
            // the binary "-" further down.
            if (r < 2 && !(operands.GetCount() == 0 || afterOperator))
                continue;
            if (SameName(word, MStringT<60>(OperatorDescriptors[r].symbol)))
            {
                row = &OperatorDescriptors[r];
                break;
            }
        }
        if (row != nullptr)
        {
            // Finishes what binds at least as tightly as the new operator. In 1+2*3 the "+" (40)
            // stays waiting when "*" (30) arrives, so the product is formed first.
            MergeOperators(text, operands, operators, 1, row->priority);
            if (row->arity == 1)
                operators.Add(new UnaryOperator(row));
            else if (row->arity == 2)
                operators.Add(new BinaryOperator(row));
            else if (row->arity == 3)
                operators.Add(new TernaryOperator(row));
            afterOperator = true;
            if (row->isFunction)
            {
                if (position >= length || text[position] != u'(')
                    Throw("Invalid function in '{0}'.", text);
                ++position;
                // Arguments are parsed at once, one block per operand, and the function waits on
                // the operator stack until the next merge: in sin(x)^2 the "^" applies sin first.
                for (int i = 0; i < row->arity; ++i)
                    operands.Add(ParseBlock(text, parameters, position, depth + 1));
                // The operands are already there, so the minus in sin(1)-2 is a subtraction and
                // not the sign of a number.
                afterOperator = false;
            }
            continue;
        }
        // An unknown name is not an error; it reads as the constant 0.
        int const index = parameters.Find(word);
        if (index >= 0)
            operands.Add(new Variable(index));
        else
            operands.Add(new Constant(0.0));
        afterOperator = false;
    }
    // The limit lies above the table's priorities, so nothing is left waiting; 1+ throws here for
    // want of a second operand.
    MergeOperators(text, operands, operators, 0, 65535);
    if (operands.GetCount() == 0)
        Throw("Expression '{0}' is empty.", text);
    // Operands with no operator between them end here, as in 2(3), and so does a "?" without its
    // ":".
    if (operands.GetCount() > 1)
        Throw("Expression '{0}' could not be completely parsed.", text);
    Item* root = operands[0];
    // Taken off the list without being deleted, because the caller now owns the tree.
    operands.Delete(0, true);
    return root;
}

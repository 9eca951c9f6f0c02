#pragma once

// The registry of the wide kernel builds, for the differential harness
// (WideHarnessTest.cpp) and the benchmark (bench/audio/MKernelWideBench.cpp).
//
// Every kernel family enters it from the families' own X-macro lists, with
// its three builds (the wide ones null while not written) and the rule of
// WideRules.cpp for its name: how to make its arguments (parameter by
// parameter: arrays with their lengths and value ranges, the count,
// scalars, state references) and how to compare two builds' results. A
// family whose wide build exists must have a rule; the issue that writes a
// family's wide build adds its rule there.
//
// A call's arrays are laid out as the harness needs them: every output
// (and every array written in place) has canaries before and after it;
// every input that is only read ends where its heap block ends, so that
// AddressSanitizer reports a read past it; arrays start `offset` elements
// into their blocks (0 to 7: unaligned by 4 or 8 bytes).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The builds, in table order.
enum class WideBuild : int
{
    Portable = 0,
    AVX2 = 1,
    AVX512 = 2
};
const char* WideBuildName(WideBuild build);

// The inputs a call is made of.
enum class WideData
{
    Random,  // seeded values in each parameter's range
    Special, // ±0, subnormals, ±inf, NaN, the rule's switch points, mixed into random values
    Worked   // the rule's worked values, cycled
};

// One parameter of a family, in the order of its signature.
struct WideParam
{
    enum class Role
    {
        Count,   // the element count (int)
        Scalar,  // a value: cycled from `values` by case, or drawn from [low, high]
        Input,   // an array that is only read
        Output,  // an array that is written (in place: the array of parameter sameAs)
        InOut,   // an array that is read, then written (in place: the array of parameter sameAs)
        State,   // a reference (T&) read and written: one element
        Channels // float**: channelsOf's value of input arrays (an Output in place is channel 0)
    };
    Role role = Role::Scalar;
    double low = -1.0, high = 1.0;
    std::vector<double> values;
    // Array length: count * perElement + extra, or lengthOf(count, integer scalars by parameter index).
    int perElement = 1;
    int extra = 0;
    std::function<long(int count, const std::vector<long long>& scalars)> lengthOf;
    bool specials = true;  // whether Special data puts the special values into this input
    int sameAs = -1;       // an output's input in place
    bool nullable = false; // an input that every fourth case passes as a null pointer
    int channelsOf = -1;   // Channels: the parameter that gives their number

    static WideParam Count() { return Of(Role::Count); }
    static WideParam Output(int sameAs = -1)
    {
        WideParam p = Of(Role::Output);
        p.sameAs = sameAs;
        return p;
    }
    static WideParam Input(double low, double high, bool specials = true)
    {
        WideParam p = Of(Role::Input);
        p.low = low;
        p.high = high;
        p.specials = specials;
        return p;
    }
    // Read and written; in place it is the array of parameter sameAs instead.
    static WideParam InOut(double low, double high, int sameAs = -1)
    {
        WideParam p = Of(Role::InOut);
        p.low = low;
        p.high = high;
        p.sameAs = sameAs;
        return p;
    }
    static WideParam Channels(double low, double high, int channelsOf)
    {
        WideParam p = Of(Role::Channels);
        p.low = low;
        p.high = high;
        p.channelsOf = channelsOf;
        return p;
    }
    static WideParam Values(std::vector<double> values)
    {
        WideParam p = Of(Role::Scalar);
        p.values = std::move(values);
        return p;
    }
    static WideParam State(std::vector<double> values)
    {
        WideParam p = Of(Role::State);
        p.values = std::move(values);
        return p;
    }
    static WideParam Of(Role role)
    {
        WideParam p;
        p.role = role;
        return p;
    }
    WideParam& Length(int perElement_, int extra_ = 0)
    {
        perElement = perElement_;
        extra = extra_;
        return *this;
    }
    WideParam& Length(std::function<long(int, const std::vector<long long>&)> lengthOf_)
    {
        lengthOf = std::move(lengthOf_);
        return *this;
    }
    WideParam& Nullable()
    {
        nullable = true;
        return *this;
    }
};

class WideCall;

// How two builds' results must agree: |a - b| <= absolute + relative * |b|,
// or within ulps units in the last place, or within terms times the sum of
// the magnitudes of the terms that form the element (the rule's terms
// function: where terms cancel, the fused steps of a wide build may change
// more than the last bits of the result); NaN matches NaN, an infinity only
// the same infinity. Integers compare exactly.
struct WideTolerance
{
    double absolute = 0.0;
    double relative = 0.0;
    int ulps = 0;
    double terms = 0.0;
};

// The sum of the magnitudes of the terms of element e of the result of
// parameter k, from the call's arguments before it ran.
using WideTerms = std::function<double(const WideCall& call, int k, long e)>;

struct WideRule
{
    std::string family;
    std::vector<WideParam> params;
    WideTolerance tolerance;           // the wide builds against the portable one
    std::vector<double> switchPoints;  // further special inputs
    std::vector<double> worked;        // the worked inputs
    std::vector<double> specials = {}; // when given, in place of the element kind's special values
    WideTerms terms = {};              // for tolerance.terms
    int maxCount = 1 << 30;            // larger counts are not run (the count gives a size, say)
    // Non-empty for a family whose arguments are records the generic invoker
    // cannot make (the saturation selector, whose routines take the shaper
    // and its state; the filter runners' sections, states and fused
    // sections): the test suite of that name compares its builds instead,
    // and the rule has no parameters.
    std::string suite = {};
};

// The rules, by family name (WideRules.cpp).
const std::vector<WideRule>& WideRules();
// Those of the array, stereo and modulation families (WideArrayRules.cpp).
std::vector<WideRule> WideArrayRules();
std::vector<WideRule> WideStereoRules();
std::vector<WideRule> WideModulationRules();
// Those of the double array, stretch, slope and convolution families (WideStretchRules.cpp).
std::vector<WideRule> WideStretchRules();
std::vector<WideRule> WideDoubleRules();
// Those of the envelope segment and interpolation shape families (WideCurvesTest.cpp: suite WideCurves).
std::vector<WideRule> WideCurveRules();

// The rules of the filter runner families (WideRules.cpp), apart from the
// others: all but the one-pole runner name their own suite.
const std::vector<WideRule>& WideFilterRunnerRules();

// The arrays and scalars of one call of one build.
class WideCall
{
public:
    // kinds: the element kind of each parameter of the signature ('f' float,
    // 'd' double, 'i' 32-bit and 'l' 64-bit integer, 'c' char or bool, 'n'
    // int, '?' a type the generic invoker does not make).
    WideCall(const WideRule& rule, const std::string& kinds, int count, int offset, bool inPlace, WideData data,
             unsigned seed);
    ~WideCall();
    WideCall(const WideCall&) = delete;
    WideCall& operator=(const WideCall&) = delete;

    // A call with this one's arguments, taken before this one has run: the
    // same values and canaries in blocks of its own, laid out alike (inputs
    // that are only read end where their blocks end). The harness draws a
    // case's arguments once and gives each build such a copy of them.
    std::unique_ptr<WideCall> Copy() const;

    // The argument of parameter k: a pointer to its array or state cell,
    // or its scalar value.
    void* Array(int k) const;
    double Scalar(int k) const;
    int Count() const { return count; }
    // Element e of array parameter k (of channel c for Channels) as it was
    // before the call; 0 for a null array.
    double Initial(int k, long e, int c = 0) const;
    bool IsNull(int k) const;

    // What the call wrote: every output, in-place array and state, and the
    // result (kept here by the invoker), as element texts for messages and
    // bit patterns for comparisons.
    struct Result
    {
        std::string name;
        int param; // the parameter whose array it is (-1: the result)
        char kind; // 'f', 'd', 'i' (32-bit), 'l' (64-bit), 'c' (char / bool)
        std::vector<double> values;
        std::vector<std::uint64_t> bits;
    };
    std::vector<Result> Results() const;
    void SetReturn(char kind, double value, std::uint64_t bits);

    // The bytes of all the call's arrays.
    std::size_t Bytes() const;

    // Empty when every canary is intact and every input unchanged; else what was hit.
    std::string Damage() const;

    struct Buffer;

private:
    // The array that parameter k passes (its own, or the one it is in place of); null for none.
    Buffer* BufferOf(int k) const;
    std::vector<const Buffer*> AllBuffers(std::vector<int>* params = nullptr) const;

    struct CopyOf
    {
        const WideCall& fresh;
    };
    explicit WideCall(CopyOf source);

    const WideRule& rule;
    std::string kinds;
    int count;
    std::vector<std::unique_ptr<Buffer>> buffers; // one per parameter (null for count and scalars)
    // The arrays of Channels parameters, and their pointer lists.
    std::vector<std::vector<std::unique_ptr<Buffer>>> channels;
    std::vector<std::vector<void*>> channelPointers;
    std::vector<double> scalars;
    bool hasReturn = false;
    Result returned;
};

// The first element at which two builds' results disagree, described
// ("parameter 2 element 5: 0.25 against 0.5"), or "" when none does: bit
// for bit with exact (and for integers), else within the tolerance, any
// NaN matching any NaN; the tolerance's terms are those of call's
// arguments. Engine code of the harness, compiled as the code under test.
std::string WideDisagreement(const std::vector<WideCall::Result>& a, const std::vector<WideCall::Result>& b,
                             const WideTolerance& t, bool exact, const WideTerms* terms = nullptr,
                             const WideCall* call = nullptr);

// One family of the registry.
struct WideFamily
{
    std::string name;
    bool builds[3] = {true, false, false}; // which builds exist
    const WideRule* rule = nullptr;        // null: no rule yet
    std::string kinds;                     // the parameters' kinds (WideCall)
    bool invocable = false;                // whether the generic invoker makes every parameter
    // Runs one build on the call's arguments; false (with the reason) when
    // the family's parameter types are beyond the generic invoker.
    std::function<bool(WideBuild, WideCall&, std::string& why)> run;
};

// Every family of every kernel list and the test families, in list order.
const std::vector<WideFamily>& WideFamilies();

// The processor's level for the wide builds, and a skip reason for a build
// below it ("" when the build can run here).
std::string WideBuildUnavailable(WideBuild build);

/*
 * Runs kernels on recorded cases and compares what they write with the recorded results. Fixture
 * text is parsed once into GoldenCases; a KernelCall then lays out one case's arrays in guarded
 * buffers, and a runner, chosen by family name, fetches pointers and scalars from it and calls the
 * kernel. The output, guard or untouched checks follow the runner, as they read what it left in
 * the buffers.
 */
#include "kernels/KernelGolden.h"

#include "kernels/MKernelDispatch.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <sstream>

#include "DriftBuildPaths.h"

namespace
{
// Fills the guards around the elements and the buffers that have no input values, so writes there
// can be told from the initial state.
constexpr unsigned char marker = 0xA5;

// Reads a hexadecimal floating-point number without a 0x prefix: "1.8p+1" is 1.5 * 2 = 3. This
// form carries the bits exactly, with no decimal rounding. Text left over after the number is an
// error.
double ParseReal(const std::string& text)
{
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::hex);
    if (result.ec != std::errc() || result.ptr != last)
        throw std::runtime_error("bad real in fixture: " + text);
    return value;
}

long long ParseInteger(const std::string& text)
{
    long long value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last)
        throw std::runtime_error("bad integer in fixture: " + text);
    return value;
}

// Reads an element count and then that many numbers from the rest of the line. Kinds f and d are
// both held as double; f is narrowed when it is used.
GoldenArray ParseArray(char kind, std::istringstream& line)
{
    GoldenArray array;
    array.kind = kind;
    std::string token;
    line >> token;
    const long long count = ParseInteger(token);
    for (long long k = 0; k < count; ++k)
    {
        line >> token;
        if (kind == 'i')
            array.integers.push_back(ParseInteger(token));
        else
            array.values.push_back(ParseReal(token));
    }
    return array;
}

// Appends the cases of one file. A case runs from a "case" line to an "end" line, and the lines
// between add to it by their first word. An unknown word throws, so a misspelt line cannot drop a
// check unnoticed.
void LoadFile(const std::string& path, std::vector<GoldenCase>& cases)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::string text;
    GoldenCase current;
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string word;
        if (!(line >> word) || word[0] == '#')
            continue;
        if (word == "case")
        {
            // Starts from an empty case, so that no array, alias or tolerance carries over from
            // the one before.
            current = GoldenCase();
            line >> current.family >> current.name;
        }
        else if (word == "end")
            cases.push_back(current);
        else if (word == "scalar")
        {
            std::string kind, name, value;
            line >> kind >> name >> value;
            if (kind == "i")
                current.integers[name] = ParseInteger(value);
            else
                current.reals[name] = ParseReal(value);
        }
        else if (word == "in" || word == "out")
        {
            std::string kind, name;
            line >> kind >> name;
            (word == "in" ? current.inputs : current.outputs)[name] = ParseArray(kind[0], line);
        }
        else if (word == "alias")
        {
            // The array called name shares the buffer of other, which is how a case describes a
            // kernel working in place.
            std::string name, other;
            line >> name >> other;
            current.aliases[name] = other;
        }
        else if (word == "wideout")
        {
            // A separate expected result, used in place of the ordinary one when the kernels run
            // at the AVX2 level or above.
            std::string kind, name;
            line >> kind >> name;
            current.wideOutputs[name] = ParseArray(kind[0], line);
        }
        else if (word == "widetolerance")
        {
            std::string ulps, absolute;
            line >> ulps >> absolute;
            current.wideUlps = static_cast<int>(ParseInteger(ulps));
            current.wideAbsolute = ParseReal(absolute);
        }
        else if (word == "tolerance")
        {
            // A value passes if it meets either limit: so many units in the last place, or the
            // absolute difference.
            std::string ulps, absolute;
            line >> ulps >> absolute;
            current.ulps = static_cast<int>(ParseInteger(ulps));
            current.absolute = ParseReal(absolute);
        }
        else
            throw std::runtime_error("unknown fixture line: " + text);
    }
}

// The fixture files of the kernel families, each written by its script.
std::vector<GoldenCase> Load()
{
    std::vector<GoldenCase> cases;
    for (const char* name : {"kernel_golden.txt", "oscillator_golden.txt"})
        LoadFile(std::string(DRIFT_AUDIO_TEST_FIXTURES) + "/" + name, cases);
    return cases;
}

// Distance in units of the last place between two finite values of the
// same precision: bit patterns mapped to a monotonic integer scale (-0 and +0
// both at 0).
template <typename Bits, typename T>
long long UlpDistance(T a, T b)
{
    using Signed = std::make_signed_t<Bits>;
    auto ordered = [](T x) -> Signed
    {
        // Clearing the sign bit leaves the magnitude, which grows with the value's size; negating
        // it for negative values puts them in order below zero. The floats 0x3F800000 (1.0) and
        // 0x3F800001 thus lie 1 apart.
        const Bits bits = std::bit_cast<Bits>(x);
        const Bits magnitude = bits & ~(Bits(1) << (sizeof(Bits) * 8 - 1));
        return bits == magnitude ? static_cast<Signed>(magnitude) : -static_cast<Signed>(magnitude);
    };
    const Signed x = ordered(a), y = ordered(b);
    // Values on opposite sides of zero count as farthest apart, which leaves them to the absolute
    // tolerance. It also keeps the subtraction below from overflowing.
    if ((x < 0) != (y < 0))
        return std::numeric_limits<long long>::max();
    const Signed d = x > y ? x - y : y - x;
    return static_cast<long long>(d);
}

// Compares from strict to loose. The order matters: NaN and infinity are settled first, so that
// the distances at the end see finite values.
template <typename Bits, typename T>
bool Matches(T actual, T expected, int ulps, double absolute)
{
    // Two NaNs match whatever their bits are; a NaN never matches a number.
    if (std::isnan(expected) || std::isnan(actual))
        return std::isnan(expected) && std::isnan(actual);
    if (std::bit_cast<Bits>(actual) == std::bit_cast<Bits>(expected))
        return true;
    // With both tolerances zero the bits must be equal, so -0 does not match +0.
    if (ulps == 0 && absolute == 0.0)
        return false;
    // Infinity has the bit pattern right after the largest finite value, so a tolerance of one
    // unit would otherwise accept one for the other.
    if (std::isinf(expected) || std::isinf(actual))
        return false;
    if (std::fabs(static_cast<double>(actual) - static_cast<double>(expected)) <= absolute)
        return true;
    return UlpDistance<Bits>(actual, expected) <= ulps;
}
} // namespace

// The files are read at the first call and the list stays until the program ends, so references
// and pointers into it remain valid.
const std::vector<GoldenCase>& GoldenCases()
{
    static const std::vector<GoldenCase> cases = Load();
    return cases;
}

// Builds the buffers for one case. A given count replaces the case's own n in N(), while the
// buffers keep their full size.
KernelCall::KernelCall(const GoldenCase& golden, std::optional<int> count) : golden(golden), count(count)
{
    // Every named array becomes a buffer: inputs with their values, buffers
    // that only receive output filled with the marker.
    auto make = [&](const std::string& name, const GoldenArray& array)
    {
        Buffer& b = buffers[name];
        // A name may be both input and output; the buffer then takes the longer of the two, so 8
        // values in and 4 out need 8 elements.
        const std::size_t n = std::max(b.count, array.Count());
        b.kind = array.kind;
        b.count = n;
        // The layout is a guard, the elements and a guard, all set to the marker.
        b.bytes.assign(2 * Guard(b.kind) + n * Width(b.kind), marker);
    };
    for (const auto& [name, array] : golden.inputs)
        make(name, array);
    // An aliased output gets no buffer of its own, since Find leads its name to the other one.
    for (const auto& [name, array] : golden.outputs)
        if (!golden.aliases.count(name))
            make(name, array);
    // Values are copied in after all buffers are made, because making one fills it with the marker
    // and would wipe them out.
    for (const auto& [name, array] : golden.inputs)
    {
        Buffer& b = buffers[name];
        unsigned char* e = b.Elements();
        for (std::size_t k = 0; k < array.Count(); ++k)
        {
            if (array.kind == 'f')
            {
                const float v = static_cast<float>(array.values[k]);
                std::memcpy(e + 4 * k, &v, 4);
            }
            else if (array.kind == 'd')
                std::memcpy(e + 8 * k, &array.values[k], 8);
            else
                std::memcpy(e + 8 * k, &array.integers[k], 8);
        }
    }
    // The snapshot comes last and includes the guards and inputs, so ExpectUntouched can compare
    // whole buffers.
    for (auto& [name, b] : buffers)
        b.initial = b.bytes;
}

std::string KernelCall::Where() const
{
    return golden.family + " / " + golden.name + (count ? " (count " + std::to_string(*count) + ")" : "");
}

bool KernelCall::Has(const std::string& name) const
{
    return Find(name) != nullptr;
}

// Follows an alias for one step, so the alias must name a real buffer. An unknown name gives null.
const KernelCall::Buffer* KernelCall::Find(const std::string& name) const
{
    const auto alias = golden.aliases.find(name);
    const auto it = buffers.find(alias == golden.aliases.end() ? name : alias->second);
    return it == buffers.end() ? nullptr : &it->second;
}

// Like Find, but throws for a missing name or a different element type, so a runner cannot read
// doubles as floats.
KernelCall::Buffer& KernelCall::Resolve(const std::string& name, char kind)
{
    // Find is const for the sake of the checks; this method is not, so the buffer it returns may
    // be written to.
    Buffer* b = const_cast<Buffer*>(Find(name));
    if (!b)
        throw std::runtime_error(Where() + ": no buffer " + name);
    if (b->kind != kind)
        throw std::runtime_error(Where() + ": buffer " + name + " has another type");
    return *b;
}

// Points at the first element, just past the front guard. For an aliased name it is the same
// pointer as for the name it stands for.
float* KernelCall::F(const std::string& name)
{
    return reinterpret_cast<float*>(Resolve(name, 'f').Elements());
}

double* KernelCall::D(const std::string& name)
{
    return reinterpret_cast<double*>(Resolve(name, 'd').Elements());
}

std::int64_t* KernelCall::I(const std::string& name)
{
    return reinterpret_cast<std::int64_t*>(Resolve(name, 'i').Elements());
}

// Runners must take their length from here and not from Integer("n"), or a count given to the
// constructor has no effect.
int KernelCall::N() const
{
    return count ? *count : static_cast<int>(Integer("n"));
}

double KernelCall::Real(const std::string& name) const
{
    const auto it = golden.reals.find(name);
    if (it == golden.reals.end())
        throw std::runtime_error(Where() + ": no scalar " + name);
    return it->second;
}

long long KernelCall::Integer(const std::string& name) const
{
    const auto it = golden.integers.find(name);
    if (it == golden.integers.end())
        throw std::runtime_error(Where() + ": no scalar " + name);
    return it->second;
}

void KernelCall::ExpectOutputs() const
{
    const bool wide = MKernelLevel() >= MSystemInformationBase::LevelAVX2;
    // A wideUlps of zero or more switches both limits to the wide ones; a negative value keeps the
    // ordinary pair.
    const int ulps = wide && golden.wideUlps >= 0 ? golden.wideUlps : golden.ulps;
    const double absolute = wide && golden.wideUlps >= 0 ? golden.wideAbsolute : golden.absolute;
    for (const auto& [name, portable] : golden.outputs)
    {
        const auto wideOutput = golden.wideOutputs.find(name);
        // Wide results are looked up by name, so a case may replace some outputs and keep the
        // portable values for the others.
        const GoldenArray& expected = wide && wideOutput != golden.wideOutputs.end() ? wideOutput->second : portable;
        const Buffer* b = Find(name);
        ASSERT_NE(b, nullptr) << Where() << ": " << name;
        // At most four differences are reported for an output, which keeps a wholly wrong array
        // readable.
        int reported = 0;
        for (std::size_t k = 0; k < expected.Count() && reported < 4; ++k)
        {
            const unsigned char* e = b->Elements() + k * Width(b->kind);
            bool ok;
            std::ostringstream shown;
            if (b->kind == 'f')
            {
                float actual;
                std::memcpy(&actual, e, 4);
                // The expected value is narrowed to float first, so that the distance is counted
                // in float units and not in double ones.
                const float want = static_cast<float>(expected.values[k]);
                ok = Matches<std::uint32_t>(actual, want, ulps, absolute);
                // Hexadecimal output shows the exact bits and can be compared with the fixture
                // text.
                shown << std::hexfloat << "expected " << want << ", got " << actual;
            }
            else if (b->kind == 'd')
            {
                double actual;
                std::memcpy(&actual, e, 8);
                ok = Matches<std::uint64_t>(actual, expected.values[k], ulps, absolute);
                shown << std::hexfloat << "expected " << expected.values[k] << ", got " << actual;
            }
            else
            {
                std::int64_t actual;
                std::memcpy(&actual, e, 8);
                // Integers must be equal; the tolerances do not apply to them.
                ok = actual == expected.integers[k];
                shown << "expected " << expected.integers[k] << ", got " << actual;
            }
            if (!ok)
            {
                ++reported;
                ADD_FAILURE() << Where() << ": " << name << "[" << k << "] " << shown.str();
            }
        }
    }
}

// Looks for changed bytes before and after the elements of each buffer, inputs included, and
// reports the first one found.
void KernelCall::ExpectGuardsIntact() const
{
    for (const auto& [name, b] : buffers)
    {
        const std::size_t guard = Guard(b.kind);
        const std::size_t end = guard + b.count * Width(b.kind);
        for (std::size_t k = 0; k < b.bytes.size(); ++k)
            if ((k < guard || k >= end) && b.bytes[k] != marker)
            {
                // The position counts from the first element: -1 is the byte just before it, and
                // 16 the first byte after four floats.
                ADD_FAILURE() << Where() << ": written outside " << name << " at byte "
                              << static_cast<long long>(k) - static_cast<long long>(guard);
                break;
            }
    }
}

// Compares the elements and guards with the snapshot, so even a write to an input is noticed.
void KernelCall::ExpectUntouched() const
{
    for (const auto& [name, b] : buffers)
        EXPECT_TRUE(b.bytes == b.initial) << Where() << ": " << name << " changed";
}

// Runs the cases whose family has a runner and skips the rest, so a test can cover a few families.
void RunGoldenCases(const KernelRunners& runners)
{
    std::map<std::string, int> seen;
    for (const GoldenCase& golden : GoldenCases())
    {
        const auto runner = runners.find(golden.family);
        if (runner == runners.end())
            continue;
        ++seen[golden.family];
        // A new call for each case gives it fresh buffers, so nothing written by one kernel
        // reaches the next.
        KernelCall call(golden);
        runner->second(call);
        call.ExpectOutputs();
        call.ExpectGuardsIntact();
    }
    // Without this check a misspelt family name would match no case and the test would pass
    // without running anything.
    for (const auto& [family, runner] : runners)
        EXPECT_GT(seen[family], 0) << family << " has no golden case";
}

// Calls each kernel with a count of 0 and of -3 and expects no byte to change. The first case of
// the family is enough, as its results are not compared.
void RunWithCountsOfZeroOrLess(const KernelRunners& runners)
{
    for (const auto& [family, runner] : runners)
    {
        const GoldenCase* first = nullptr;
        for (const GoldenCase& golden : GoldenCases())
            if (golden.family == family)
            {
                first = &golden;
                break;
            }
        ASSERT_NE(first, nullptr) << family;
        for (int n : {0, -3})
        {
            // The buffers are as large as for the full case, so a kernel that ignores the count
            // writes into them and is caught.
            KernelCall call(*first, n);
            runner(call);
            call.ExpectUntouched();
        }
    }
}

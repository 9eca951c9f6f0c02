#pragma once

// Test support: the golden cases of the DSP kernels (fixtures/kernel_golden.txt,
// written by make_kernel_fixtures.py, and fixtures/oscillator_golden.txt,
// written by make_oscillator_fixtures.py, from the documented formulas) and a
// table-driven way to run a kernel family on them.
//
// A case may also hold the values its family's wide builds give (a product
// that meets a sum rounds once there) and their tolerance: the checks use
// them where the kernel level binds the wide builds (level 8 and above,
// after any cap by DRIFT_KERNEL_LEVEL), and the portable values below it.
//
// Each family's test file holds a table from the family name to a runner: a
// lambda that calls the family through its kernel pointer with the case's
// buffers and scalars. The harness gives every buffer guard zones on both
// sides, so a kernel that writes outside its elements is caught, and it can
// run the same runner with a count of zero or less to check that nothing is
// touched.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct GoldenArray
{
    char kind = 'f'; // 'f' float, 'd' double, 'i' 64-bit integer
    std::vector<double> values;
    std::vector<std::int64_t> integers;
    std::size_t Count() const { return kind == 'i' ? integers.size() : values.size(); }
};

struct GoldenCase
{
    std::string family;
    std::string name;
    std::map<std::string, double> reals;
    std::map<std::string, long long> integers;
    std::map<std::string, GoldenArray> inputs;
    std::map<std::string, GoldenArray> outputs;
    std::map<std::string, std::string> aliases;
    int ulps = 0;
    double absolute = 0.0;
    // Where the wide builds are bound (kernel level 8 and above): the
    // outputs they give in place of those above (fused steps round once),
    // and their tolerance (ulps -1: the one above).
    std::map<std::string, GoldenArray> wideOutputs;
    int wideUlps = -1;
    double wideAbsolute = 0.0;
};

// Every case of the fixture file, loaded once.
const std::vector<GoldenCase>& GoldenCases();

// One call of a kernel on a case's buffers.
class KernelCall
{
public:
    KernelCall(const GoldenCase& golden, std::optional<int> count = std::nullopt);

    // The buffer of that name (an alias resolves to its buffer).
    float* F(const std::string& name);
    double* D(const std::string& name);
    std::int64_t* I(const std::string& name);
    float* FOrNull(const std::string& name) { return Has(name) ? F(name) : nullptr; }
    bool Has(const std::string& name) const;

    // Scalars: the element count n (or the override), and named values.
    int N() const;
    float Float(const std::string& name) const { return static_cast<float>(Real(name)); }
    double Real(const std::string& name) const;
    int Int(const std::string& name) const { return static_cast<int>(Integer(name)); }
    long long Integer(const std::string& name) const;

    // Checks after the call.
    void ExpectOutputs() const;
    void ExpectUntouched() const;
    void ExpectGuardsIntact() const;

private:
    struct Buffer
    {
        char kind;
        std::size_t count;
        std::vector<unsigned char> bytes; // guard, elements, guard
        std::vector<unsigned char> initial;
        unsigned char* Elements() { return bytes.data() + Guard(kind); }
        const unsigned char* Elements() const { return bytes.data() + Guard(kind); }
    };
    static std::size_t Width(char kind) { return kind == 'f' ? 4 : 8; }
    static std::size_t Guard(char kind) { return 16 * Width(kind); }
    Buffer& Resolve(const std::string& name, char kind);
    const Buffer* Find(const std::string& name) const;
    std::string Where() const;

    const GoldenCase& golden;
    std::optional<int> count;
    std::map<std::string, Buffer> buffers;
};

using KernelRunner = std::function<void(KernelCall&)>;
using KernelRunners = std::map<std::string, KernelRunner>;

// Runs every fixture case of the families in the table and checks outputs
// and guards; also fails for a family of the table without any case.
void RunGoldenCases(const KernelRunners& runners);

// Runs each family of the table on its first case with counts 0 and -3 and
// checks that no buffer changed.
void RunWithCountsOfZeroOrLess(const KernelRunners& runners);

// The transform of CrossoverTestSupport.h, which takes most of the crossover
// tests' time: a source of its own, which the sanitizer trees compile
// optimised (see drift_test_engines).

#include <cmath>
#include <complex>
#include <cstddef>
#include <deque>
#include <vector>

#include "CrossoverTestSupport.h"

namespace CrossoverTest
{
namespace
{
// The factors e^(-i w n) of one angular frequency, n = 0 up to the longest
// response transformed at it so far: computed as the sum always took them,
// so every sum has the same terms in the same order. The tests transform
// many responses at each of a few frequencies (every band of every case at
// every grid point), and the factors' sines and cosines were most of the
// work where the processor is emulated. Per thread, and dropped whole when
// they would pass a bound.
class Factors
{
public:
    const std::complex<double>* Of(double w, std::size_t length)
    {
        Table* table = nullptr;
        for (Table& t : tables)
            if (t.w == w)
                table = &t;
        if (table == nullptr)
        {
            if (elements + length > maxElements)
            {
                tables.clear();
                elements = 0;
            }
            tables.push_back({w, {}});
            table = &tables.back();
        }
        std::vector<std::complex<double>>& factors = table->factors;
        if (factors.size() < length)
        {
            elements += length - factors.size();
            factors.reserve(length);
            for (std::size_t n = factors.size(); n < length; ++n)
                factors.push_back(std::polar(1.0, -w * static_cast<double>(n)));
        }
        return factors.data();
    }

private:
    struct Table
    {
        double w;
        std::vector<std::complex<double>> factors;
    };
    static constexpr std::size_t maxElements = std::size_t(1) << 22; // 64 MB
    std::deque<Table> tables;
    std::size_t elements = 0;
};

template <class T>
std::complex<double> TransformOf(const std::vector<T>& h, double frequency, double rate)
{
    const double w = 2.0 * Pi * frequency / rate;
    thread_local Factors factors;
    const std::complex<double>* e = factors.Of(w, h.size());
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double>(h[n]) * e[n];
    return sum;
}
} // namespace

std::complex<double> Transform(const std::vector<float>& h, double frequency, double rate)
{
    return TransformOf(h, frequency, rate);
}

std::complex<double> Transform(const std::vector<double>& h, double frequency, double rate)
{
    return TransformOf(h, frequency, rate);
}
} // namespace CrossoverTest

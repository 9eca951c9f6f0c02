// Fuzz target: a late generator's compile path over arbitrary bytes: the
// first byte picks Complexity and the user parameters, the rest is the
// algorithm text (each byte one unit). Substitution, embedded expressions,
// compilation, generation within the memory budget and one block of
// processing either succeed or fail with MException; the output stays
// finite or the network reports its failure.
#include "reverb/late/MLateAlgorithmText.h"
#include "reverb_network/MRSNetworkDriver.h"
#include "runtime/MException.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int const complexity = 1 + (data[0] & 15);
    double const parameters[3] = {(data[0] >> 4) / 8.0 - 1.0, 0.25, -1.0};
    MStringT<60> text;
    text.PrepareToModifyAndResize(static_cast<int>(size - 1));
    MChar* units = text.GetBuffer();
    for (size_t i = 1; i < size; ++i)
        units[i - 1] = MChar(static_cast<char>(data[i]));
    text.SetLength(static_cast<int>(size - 1));

    MRS::NetworkDriver driver;
    try
    {
        MStringT<60> const prepared = MLateAlgorithmText::Prepare(text, parameters);
        if (!driver.Build(prepared, complexity))
            return 0;
        MRS::GeneratorSettings settings;
        settings.sampleRate = 8000;
        settings.channels = 2;
        settings.complexity = complexity;
        driver.Generate(settings, true);
    }
    catch (MException const&)
    {
        return 0;
    }
    float left[256] = {1.0f}, right[256] = {1.0f};
    float* pointers[2] = {left, right};
    if (driver.Process(pointers, pointers, 256, 2))
        for (int i = 0; i < 256; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                std::abort();
    return 0;
}

// Runs a lane function of the AVX2 build over the values of a file and
// writes the results to another, as raw native-endian floats (doubles for
// expd, logd, sind and cosd); for pow the input is the bases, then as many exponents.
// The numpy reference check (lane_math_reference.py) drives it. Exits with
// 77 on a processor below AVX2 and FMA, which the check reports as skipped.
//
//   wide_lane_math_tool exp|log|sin|cos|tanh|atan|pow|expd|logd|sind|cosd in out

#include "kernels/wide/WideProbe.h"

#include "runtime/MSystemInformation.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const char* inputPath = nullptr;
const char* outputPath = nullptr;

// The whole file in one read into a vector of its size: the check's files
// hold tens of megabytes, which a vector grown piece by piece copied and
// faulted in again at every doubling.
template <typename T>
std::vector<T> ReadAll()
{
    std::vector<T> values;
    std::FILE* file = std::fopen(inputPath, "rb");
    if (file == nullptr)
        return values;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return values;
    }
    values.resize(static_cast<std::size_t>(size) / sizeof(T));
    values.resize(std::fread(values.data(), sizeof(T), values.size(), file));
    std::fclose(file);
    return values;
}

template <typename T>
bool WriteAll(const std::vector<T>& values)
{
    std::FILE* file = std::fopen(outputPath, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(values.data(), sizeof(T), values.size(), file) == values.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: wide_lane_math_tool exp|log|sin|cos|tanh|atan|pow|expd|logd|sind|cosd in out\n");
        return 2;
    }
    inputPath = argv[2];
    outputPath = argv[3];
    const int level = MSystemInformationBase::GetInstructionSet();
    if (level < MSystemInformationBase::LevelAVX2)
    {
        std::printf("needs AVX2 and FMA (level 8), processor at level %d\n", level);
        return 77;
    }
    const char* name = argv[1];
    const char* floatNames[] = {"exp", "log", "sin", "cos", "tanh", "atan"};
    for (int f = 0; f < 6; ++f)
        if (std::strcmp(name, floatNames[f]) == 0)
        {
            std::vector<float> values = ReadAll<float>();
            std::vector<float> results(values.size());
            WideProbe_LaneFloat_AVX2(results.data(), values.data(), static_cast<int>(values.size()), f);
            return WriteAll(results) ? 0 : 1;
        }
    if (std::strcmp(name, "pow") == 0)
    {
        std::vector<float> values = ReadAll<float>();
        const std::size_t n = values.size() / 2;
        std::vector<float> results(n);
        WideProbe_PowFloat_AVX2(results.data(), values.data(), values.data() + n, static_cast<int>(n));
        return WriteAll(results) ? 0 : 1;
    }
    const char* doubleNames[] = {"expd", "logd", "sind", "cosd"};
    for (int f = 0; f < 4; ++f)
    {
        if (std::strcmp(name, doubleNames[f]) != 0)
            continue;
        std::vector<double> values = ReadAll<double>();
        std::vector<double> results(values.size());
        const WideProbeFunction functions[] = {WideProbeFunction::Exp, WideProbeFunction::Log, WideProbeFunction::Sin,
                                               WideProbeFunction::Cos};
        const auto function = functions[f];
        WideProbe_LaneDouble_AVX2(results.data(), values.data(), static_cast<int>(values.size()),
                                  static_cast<int>(function));
        return WriteAll(results) ? 0 : 1;
    }
    std::fprintf(stderr, "wide_lane_math_tool: unknown function %s\n", name);
    return 2;
}

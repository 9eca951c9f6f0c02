// A preset backup of 100 database files (their entries compressed on the
// shared thread pool) against zlib's compress2 of the same bytes at the
// level the backup's entries use, file after file, on one thread. On two
// cores or more the pool should win (ratio < 1) although the backup also
// reads the files and writes the container.
#include "files/MPathFormat.h"
#include "files/MPresetBackup.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace PresetBackupBench
{

constexpr int Files = 100;

// Text-like bytes that compress about as preset databases do.
std::string Sample(size_t n, unsigned seed)
{
    std::string bytes;
    bytes.reserve(n);
    char const* words[] = {"<preset ", "name=\"", "Hall ", "Plate", "\" info=\"", "Author: ", "0.5", "\"/>\n"};
    while (bytes.size() < n)
    {
        seed = seed * 1103515245u + 12345u;
        bytes += words[(seed >> 16) % 8];
    }
    bytes.resize(n);
    return bytes;
}

void PresetBackupAgainstSequentialCompress(benchmark::State& state)
{
    namespace fs = std::filesystem;
    fs::path const folder = fs::temp_directory_path() / ("drift-bench-backup-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::string> contents;
    for (int i = 0; i < Files; ++i)
    {
        contents.push_back(Sample(static_cast<size_t>(state.range(0)), static_cast<unsigned>(i + 1)));
        std::ofstream(folder / ("db" + std::to_string(i) + ".presets"), std::ios::binary) << contents.back();
    }
    MStringT<60> const path = MPathText::Decode(folder.string());
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(state.range(0))));
    int const level = MCompressionLevelFromQuality(100); // the entries' quality
    using Clock = std::chrono::steady_clock;
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        auto const a = Clock::now();
        for (std::string const& content : contents)
        {
            uLongf size = static_cast<uLongf>(out.size());
            compress2(out.data(), &size, reinterpret_cast<Bytef const*>(content.data()),
                      static_cast<uLong>(content.size()), level);
            benchmark::DoNotOptimize(size);
        }
        auto const b = Clock::now();
        MMemoryStream backup;
        benchmark::DoNotOptimize(MPresetBackup::Create(path, backup));
        auto const c = Clock::now();
        reference += std::chrono::duration<double, std::milli>(b - a).count();
        ours += std::chrono::duration<double, std::milli>(c - b).count();
    }
    auto const n = static_cast<double>(state.iterations());
    state.counters["backup_ms"] = ours / n;
    state.counters["compress_ms"] = reference / n;
    state.counters["ratio"] = ours / reference;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace PresetBackupBench
} // namespace

BENCHMARK(PresetBackupBench::PresetBackupAgainstSequentialCompress)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Unit(benchmark::kMillisecond);

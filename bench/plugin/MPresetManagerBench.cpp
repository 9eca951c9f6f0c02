// The preset database file, each against a named reference measured in the
// same run:
// - LoadXML of a database whose file did not change, against a bare stat of
//   the file ("vs_stat"): the cost of the cache test;
// - the first reading of a text file of 10000 unpacked presets (as a former
//   database renamed to the current name): read, packed and written back
//   packed, against MXmlItem::Load of the same file ("vs_load");
// - a change saved under the file's lock (the whole 10000-preset database
//   packed, written beside and renamed into place, the stamp recorded),
//   against SaveMBX of the same document into a memory stream ("vs_memory").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/MPresetBase.h"
#include "files/MPathFormat.h"
#include "presets/MPresetManager.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPresetManagerBenchFile
{

namespace
{

namespace fs = std::filesystem;
constexpr int Count = 10000;

class Owner : public MPresetBase
{
};

// A folder of this run, removed at the end.
struct Folder
{
    std::string path;
    Folder()
    {
        char pattern[] = "/tmp/drift-preset-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

MStringT<60> M(std::string const& text)
{
    return MPathText::Decode(text);
}

// A former database in text: presets with settings in folders of 100.
std::string FormerText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<benchpresets>\n";
    for (int i = 0; i < Count; ++i)
    {
        if (i % 100 == 0)
            text += "<Directory Name=\"Folder " + std::to_string(i / 100) + "\">\n";
        text += "<preset name=\"Preset " + std::to_string(i) + "\" info=\"Information " + std::to_string(i) +
                "\" Hue=\"" + std::to_string(i % 360) + "\" Saturation=\"0.5\"><state Mode=\"" + std::to_string(i % 4) +
                "\"><Point X=\"1\" Y=\"2\"/></state></preset>\n";
        if (i % 100 == 99)
            text += "</Directory>\n";
    }
    return text + "</benchpresets>\n";
}

std::string const& FormerFile()
{
    static std::string const path = []
    {
        std::string const p = TheFolder().path + "/former/benchpresets.xml";
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << FormerText();
        return p;
    }();
    return path;
}

template <class F>
double Seconds(F&& f, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// A manager of an explicit file holding the packed database.
void BindPacked(MPresetManager& manager, Owner& owner, std::string const& name)
{
    std::string const file = TheFolder().path + "/" + name + ".presets";
    fs::copy_file(FormerFile(), file, fs::copy_options::overwrite_existing);
    manager.Initialize(owner, MStringT<60>("bench"), nullptr, M(file));
    manager.LoadXML(); // packs and writes back once
}

void LoadXMLUnchanged(benchmark::State& state)
{
    Owner owner;
    MPresetManager manager;
    BindPacked(manager, owner, "unchanged");
    std::string const file = TheFolder().path + "/unchanged.presets";
    for (auto _ : state)
        manager.LoadXML();
    double const ours = Seconds([&] { manager.LoadXML(); }, 20000);
    double const theirs = Seconds(
        [&]
        {
            struct stat info;
            benchmark::DoNotOptimize(stat(file.c_str(), &info));
        },
        20000);
    state.counters["vs_stat"] = ours / theirs;
}
BENCHMARK(LoadXMLUnchanged)->Unit(benchmark::kMicrosecond);

void ReadAndPackUnpackedFile(benchmark::State& state)
{
    Owner owner;
    // The file is written back packed, so it is made anew before each run.
    auto readAndPack = [&]
    {
        MPresetManager manager;
        manager.Initialize(owner, MStringT<60>("bench"), nullptr, M(FormerFile()));
        manager.LoadXML();
        benchmark::DoNotOptimize(manager.GetDocument().GetSubItemCount());
    };
    auto load = [&]
    {
        MXmlItem document;
        document.Load(M(FormerFile()));
        benchmark::DoNotOptimize(document.GetSubItemCount());
    };
    std::string const before = FormerText();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::ofstream(FormerFile(), std::ios::binary) << before;
        state.ResumeTiming();
        readAndPack();
    }
    double ours = 0;
    for (int i = 0; i < 3; ++i)
    {
        std::ofstream(FormerFile(), std::ios::binary) << before;
        ours += Seconds(readAndPack, 1) / 3;
    }
    std::ofstream(FormerFile(), std::ios::binary) << before;
    double const theirs = Seconds(load, 3);
    state.counters["vs_load"] = ours / theirs;
}
BENCHMARK(ReadAndPackUnpackedFile)->Unit(benchmark::kMillisecond);

void LockedSave(benchmark::State& state)
{
    Owner owner;
    MPresetManager manager;
    BindPacked(manager, owner, "saved");
    auto save = [&]
    {
        benchmark::DoNotOptimize(manager.Save());
    };
    MMemoryStream memory;
    auto toMemory = [&]
    {
        memory.Seek(0, MStream::FromStart);
        manager.GetDocument().SaveMBX(memory, 0);
        benchmark::DoNotOptimize(memory.GetSize());
    };
    for (auto _ : state)
        save();
    double const ours = Seconds(save, 10);
    double const theirs = Seconds(toMemory, 10);
    state.counters["vs_memory"] = ours / theirs;
}
BENCHMARK(LockedSave)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace MPresetManagerBenchFile

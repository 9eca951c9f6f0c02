// A folder of 5,000 sub-folders ("Take 1" .. "Take 5000", made in a
// temporary folder below TMPDIR) read as a folder tree node's children:
// LoadSubItems lists the folder, makes a node per sub-folder and sorts them
// by priority in natural order; with the icons option (icons:1) each node
// also looks for its settings file and takes its system icon.
//
// The ratio "vs_list" is the time of the kernel's plain listing of the same
// folder (MFile::GetFileList, folders only) over LoadSubItems'.
#include "files/MDirectoryTreeDynamic.h"

#include "files/MFile.h"
#include "text/MStringList.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "../audio/AudioBenchSupport.h"

namespace MDirectoryTreeDynamicBench
{
struct Folder
{
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "drift-tree-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
        for (int i = 1; i <= 5000 && !path.empty(); ++i)
            std::filesystem::create_directory(path + "/Take " + std::to_string(i));
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

void LoadSubItems(benchmark::State& state)
{
    Folder folder;
    if (folder.path.empty())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    MStringT<60> const path(folder.path.c_str());
    char const icons = char(state.range(0));
    auto const load = [&]
    {
        MDirectoryTreeDynamic root(path, 0, icons, 0);
        root.LoadSubItems();
        benchmark::DoNotOptimize(root.Children.GetCount());
    };
    auto const list = [&]
    {
        MStringList names;
        MFile::GetFileList(1, 0, MStringT<60>(), path, 0, names);
        benchmark::DoNotOptimize(names.GetCount());
    };
    for (auto _ : state)
        load();
    state.SetItemsProcessed(state.iterations() * 5000);
    AudioBench::ReportRatio(state, "vs_list", load, list, 5);
}

BENCHMARK(LoadSubItems)->ArgName("icons")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace MDirectoryTreeDynamicBench

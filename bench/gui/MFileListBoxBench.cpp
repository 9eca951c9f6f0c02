// Listing a folder of 10,000 files into the file list (with icons off and
// on). The ratio "vs_get_file_list" is the time of the bare listing of the
// same folder (MFile::GetFileList with the same filter) over the list's
// time (below 1: what the entries, their show names, the icons, the sort
// and the list's re-layout cost on top of reading the folder).
#include "files/MFileListBox.h"

#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "support/gui/MControlTestRig.h"
#include "text/MStringList.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../audio/AudioBenchSupport.h"

namespace MFileListBoxBench
{
constexpr int Files = 10000;

void SetPathOfA10000FileFolder(benchmark::State& state)
{
    char const icons = state.range(0) != 0 ? 1 : 0;
    MControlTestRig rig({400, 300});
    std::string const root = rig.gui.dataHome.Root() + "/many";
    std::filesystem::create_directories(root);
    for (int i = 0; i < Files; ++i)
        std::ofstream(root + "/Take " + std::to_string(i) + (i % 2 == 0 ? ".wav" : ".aif"));
    MStringT<60> path;
    path << root.c_str();
    MFileFilter filter;
    filter.Add(MStringT<60>("Audio"), MStringT<60>("wav;aif"));
    auto* const list = new MFileListBox(*rig.Window, MStringT<60>("list"), 0, icons);
    rig.Initialize();
    auto const ours = [&]
    {
        list->SetPath(path, &filter);
        benchmark::DoNotOptimize(list->GetItemCount());
    };
    ours();
    if (list->GetItemCount() != Files)
    {
        state.SkipWithError("the folder was not listed whole");
        rig.Window.reset();
        return;
    }
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Files);
    AudioBench::ReportRatio(
        state, "vs_get_file_list", ours,
        [&]
        {
            MStringList names;
            MFile::GetFileList(0, 1, path, path, 0, names, &filter);
            benchmark::DoNotOptimize(names.GetCount());
        },
        2);
    rig.Window.reset();
}

BENCHMARK(SetPathOfA10000FileFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace MFileListBoxBench

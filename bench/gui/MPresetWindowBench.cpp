// One refresh of the preset window per keystroke in its search field over
// a database of 10,000 presets in 300 folders: the folder labels with their
// counts and the depth-first listing with the filter "bass lead" (about a
// fifth of the presets match). With needdata:1 the owner needs each
// preset's data, so every listed preset's packed value is decoded.
//
// The ratio "vs_walk" is the time of a plain depth-first walk over the same
// document counting its "preset" elements (MXmlItem::IteratorRecursive) over
// the refresh's.
#include "presets/MPresetWindow.h"

#include "core/MPresetBase.h"
#include "lists/MListBox.h"
#include "presets/MPresetManager.h"
#include "support/gui/MControlTestRig.h"
#include "text/MEdit.h"
#include "text/MStringCompare.h"
#include "xml/MXmlItem.h"

#include <benchmark/benchmark.h>

#include <string>

#include "../audio/AudioBenchSupport.h"

namespace MPresetWindowBench
{
class Owner : public MPresetBase
{
public:
    explicit Owner(bool needs) : needs(needs) {}
    bool IsPresetContentNeedData() override { return needs; }
    bool LoadPreset(MXmlItem&, MControl*) override { return true; }

private:
    bool needs;
};

// 300 folders of 33 or 34 presets, every fifth named "... bass lead".
void Fill(MXmlItem& root)
{
    int made = 0;
    for (int f = 0; f < 300; ++f)
    {
        MXmlItem* const folder = root.AddSubItem(MStringT<60>("Directory"));
        folder->SetAttribute(MStringT<60>("Name"), MVariant(MStringT<60>(("Folder " + std::to_string(f)).c_str())));
        int const count = f < 100 ? 34 : 33;
        for (int p = 0; p < count && made < 10000; ++p, ++made)
        {
            MXmlItem* const preset = folder->AddSubItem(MStringT<60>("preset"));
            std::string name = "Preset " + std::to_string(made) + (made % 5 == 0 ? " bass lead" : " pad");
            preset->SetAttribute(MStringT<60>("name"), MVariant(MStringT<60>(name.c_str())));
            preset->SetAttribute(MStringT<60>("info"), MVariant(MStringT<60>("made for the benchmark")));
            preset->SetAttribute(MStringT<60>("Level"), MVariant(MStringT<60>("0.5")));
        }
    }
    MPresetManager::Compress(root);
}

void RefreshPerKeystroke(benchmark::State& state)
{
    MControlTestRig rig;
    rig.Initialize();
    Owner owner(state.range(0) != 0);
    MPresetManager manager;
    manager.Initialize(owner, MStringT<60>(), nullptr, MStringT<60>());
    Fill(manager.GetDocument());
    auto* const window = new MPresetManager::MPresetWindow(manager, *rig.Window);
    manager.SetPresetWindow(window);
    if (window->SearchField == nullptr)
    {
        state.SkipWithError("no search field");
        manager.DestroyPresetWindow();
        return;
    }
    window->SearchField->SetText(MStringT<60>("bass lead"));
    auto const refresh = [&]
    {
        window->Actualise();
        benchmark::DoNotOptimize(window->PresetList->Items->GetCount());
    };
    MXmlItem& document = manager.GetDocument();
    auto const walk = [&]
    {
        int count = 0;
        MXmlItem::IteratorRecursive it;
        it.Reset(document);
        while (++it)
            if (MStringCompare::CompareStrings(it->GetName(), 0, MStringT<60>("preset"), 0,
                                               MStringCompare::MaximumCount) == 0)
                ++count;
        benchmark::DoNotOptimize(count);
    };
    for (auto _ : state)
        refresh();
    state.SetItemsProcessed(state.iterations() * 10000);
    AudioBench::ReportRatio(state, "vs_walk", refresh, walk, 3);
    manager.DestroyPresetWindow();
}

BENCHMARK(RefreshPerKeystroke)->ArgName("needdata")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace MPresetWindowBench

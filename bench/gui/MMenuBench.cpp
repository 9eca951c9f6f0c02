// The size computation of a pop-up menu of 1000 entries, and the row
// heights of 500.
//
// MenuLayout: MMenu::GetMinimalClientAreaSize of 1000 single-line entries
// in DejaVu Sans on a screen of 1920 x 1080 (rows spread over columns).
// The ratio "vs_font_widths" is the time of measuring the same 1000 texts
// with the font directly (MFont::GetTextWidth) over the layout's: the
// layout measures each entry's content three times (the list box's row
// heights, the width pass and the wrapped pass), through the content's
// layout rather than the bare font, so a ratio near 1/3 or above says the
// arithmetic around the measures costs little for plain texts. The
// entries are mark-up rows (an icon cell and the text), laid out as rich
// text, which costs far more than the bare font's measures.
//
// ItemHeights: MMenuItem::GetItemHeight of 500 such entries, each through
// its temporary drawer over the menu's style. The ratio "vs_font_heights"
// is the time of measuring the same 500 texts with the font directly
// (MFont::GetTextSize) over the heights'.
#include "menus/MMenu.h"

#include "fonts/MFont.h"
#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MMenuBench
{
void MenuLayout(benchmark::State& state)
{
    MControlTestRig rig({200, 100});
    if (!rig.LoadFonts())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    rig.Initialize();
    std::vector<MStringT<60>> texts;
    auto menu = std::make_unique<MMenu>(*rig.Window, MStringT<60>("Menu"));
    for (int i = 0; i < 1000; ++i)
    {
        texts.push_back(MStringT<60>(("Menu entry number " + std::to_string(i * 7919 % 100000)).c_str()));
        menu->AddItem(new MMenuItem(texts.back(), MStdIcon::Enum(-1), i, 0));
    }
    MFont& font = rig.gui.style.Fonts[MStdFont::Normal];
    auto const layout = [&]
    {
        // Every run starts from the automatic row height, as a new menu does.
        menu->ItemHeightSetting = 0;
        menu->ItemHeightInPixels = false;
        menu->ColumnCount = 1;
        int width = 0, height = 0;
        menu->GetMinimalClientAreaSize(width, height);
        benchmark::DoNotOptimize(width);
        benchmark::DoNotOptimize(height);
    };
    auto const reference = [&]
    {
        int widest = 0;
        for (MStringT<60> const& text : texts)
            widest = std::max(widest, font.GetTextWidth(text));
        benchmark::DoNotOptimize(widest);
    };
    for (auto _ : state)
        layout();
    state.SetItemsProcessed(state.iterations() * 1000);
    AudioBench::ReportRatio(state, "vs_font_widths", layout, reference, 10);
}

void ItemHeights(benchmark::State& state)
{
    MControlTestRig rig({200, 100});
    if (!rig.LoadFonts())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    rig.Initialize();
    std::vector<MStringT<60>> texts;
    auto menu = std::make_unique<MMenu>(*rig.Window, MStringT<60>("Menu"));
    for (int i = 0; i < 500; ++i)
    {
        texts.push_back(MStringT<60>(("Entry " + std::to_string(i * 7919 % 100000)).c_str()));
        menu->AddItem(new MMenuItem(texts.back(), MStdIcon::Enum(-1), i, 0));
    }
    MFont& font = rig.gui.style.Fonts[MStdFont::Normal];
    auto const heights = [&]
    {
        int tallest = 0;
        for (int i = 0; i < 500; ++i)
            tallest = std::max(tallest, menu->GetMenuItem(i)->GetItemHeight(menu.get(), 0, 0));
        benchmark::DoNotOptimize(tallest);
    };
    auto const reference = [&]
    {
        int tallest = 0;
        for (MStringT<60> const& text : texts)
            tallest = std::max(tallest, font.GetTextSize(text).y);
        benchmark::DoNotOptimize(tallest);
    };
    for (auto _ : state)
        heights();
    state.SetItemsProcessed(state.iterations() * 500);
    AudioBench::ReportRatio(state, "vs_font_heights", heights, reference, 10);
}

BENCHMARK(MenuLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(ItemHeights)->Unit(benchmark::kMillisecond);
} // namespace MMenuBench

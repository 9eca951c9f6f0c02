// The style settings window's cost of one colour change: the record built,
// the built-in style (as the folder's "Neon") loaded and initialised again
// and three open windows at 100 percent re-initialised and repainted, over
// a full repaint of the same three windows (into a bitmap through the
// style, as a software back buffer). Ratio "vs_full_repaint": the
// repaint's time over the change's (below 1: the change costs that many
// repaints). Runs on a data home of its own, without a display.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "controls/MPanel.h"
#include "drawer/MDrawerToMBitmap.h"
#include "files/MPathFormat.h"
#include "core/MDrawerUsingStyle.h"
#include "styles/MTexturedStyle.h"
#include "stylesettings/MTexturedStyleConfiguration.h"
#include "support/gui/MStyleTestHome.h"
#include "support/gui/MTestGui.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MStyleSettingsBench
{
namespace fs = std::filesystem;
using Number = MValueNumber<double, double, 0, 0>;

std::string BuiltinPath()
{
#ifdef DRIFT_BUILTIN_STYLE
    return DRIFT_BUILTIN_STYLE;
#else
    return std::string();
#endif
}

// A folder holding the built-in style as "Neon", removed at the end.
struct Folder
{
    Folder()
    {
        path = fs::temp_directory_path() / ("drift-style-settings-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

void StyleSettingsColorChange(benchmark::State& state)
{
    MTestGui gui;
    MStyleTestHome home(MStyleTestHome::Options{{}, {}, false});
    Folder folder;
    std::error_code error;
    if (BuiltinPath().empty() || !fs::copy_file(BuiltinPath(), folder.path / "Neon.mstyle", error))
    {
        state.SkipWithError("the built-in style file is not available");
        return;
    }
    MTexturedStyle style;
    style.SetResourceFolder(MPathText::Decode(folder.path.string()));
    try
    {
        MXmlItem record;
        record.SetAttribute(MStringT<60>("Style"), MVariant(MStringT<60>("Neon")));
        record.SetAttribute(MStringT<60>("Resize"), MVariant(1.0));
        style.LoadConfiguration(record);
        style.Initialize(gui.module);
    }
    catch (MException const&)
    {
        state.SkipWithError("the built-in style cannot be initialised here");
        return;
    }
    // Every window paints into one bitmap of its size.
    MBitmap target(MVector2DT<int>(480, 320));
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(&target);
    drawer.Style = &style;
    gui.system.drawer = &drawer;
    // Three editor-like windows: a panel of knobs and buttons each.
    std::vector<std::unique_ptr<MControl>> windows;
    for (int w = 0; w < 3; ++w)
    {
        MStringT<60> id("Editor");
        id << MChar(char16_t(u'0' + w));
        auto window = std::make_unique<MControl>(gui.root, id);
        window->Set(MControl::ControlFlag::AutoSize, false);
        window->Size = {480, 320};
        window->SetStyle(&style);
        auto* const panel = new MPanel(*window, MStringT<60>("panel"), 1);
        panel->Size = {460, 300};
        for (int k = 0; k < 8; ++k)
        {
            auto* const knob = new MKnob(*panel, MStringT<60>("knob"), new Number(Number::Storage(0.3), 0.0, 1.0), 1);
            knob->Position = {10 + 55 * k, 10};
            knob->Size = {50, 60};
            auto* const button = new MButton(*panel, MStringT<60>("button"));
            button->Position = {10 + 55 * k, 80};
            button->Size = {50, 24};
        }
        gui.GiveSystemWindow(*window);
        window->Show();
        window->FirstInitialize();
        windows.push_back(std::move(window));
    }
    std::unique_ptr<MControl> settings(style.ShowConfiguration(*windows[0]));
    auto& configuration = static_cast<MTexturedStyleConfiguration&>(*settings);
    auto const repaint = [&]
    {
        for (auto const& window : windows)
        {
            window->Invalidate();
            window->PerformPaintDispatch();
        }
    };
    repaint();
    if (!windows[0]->IsShowing())
    {
        state.SkipWithError("the windows are not shown");
        return;
    }
    int step = 0;
    auto const change = [&]
    {
        configuration.MainColors[2] = MColor(std::uint8_t(step++ & 1 ? 200 : 100), 120, 140, 255);
        MOnNotifyParams params(nullptr, settings.get());
        configuration.OnStyleSettingsChange(params);
        repaint();
    };
    for (auto _ : state)
        change();
    AudioBench::ReportRatio(state, "vs_full_repaint", change, repaint, 5);
    settings.reset();
    windows.clear();
    gui.system.drawer = nullptr;
}
} // namespace MStyleSettingsBench

BENCHMARK(MStyleSettingsBench::StyleSettingsColorChange)->Unit(benchmark::kMillisecond)->Iterations(10);

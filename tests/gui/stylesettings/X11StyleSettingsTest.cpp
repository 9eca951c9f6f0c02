// The style settings window over an editor window on a real X server (the
// display of DISPLAY), in the built-in style: a changed main colour is
// painted into the editor window at once (its pixels read back from the
// server), and Cancel brings the editor's picture back exactly. Without a
// display or the built-in style the test is skipped with the reason.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "controls/MBuiltinStyleScene.h"

#include "controls/MButton.h"
#include "core/MControl.h"
#include "core/MModalValue.h"
#include "events/MEvent.h"
#include "files/MPathFormat.h"
#include "styles/MTexturedStyle.h"
#include "stylesettings/MTexturedStyleConfiguration.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace X11StyleSettingsTest
{
namespace fs = std::filesystem;
using Picture = std::vector<std::uint32_t>;
constexpr int Width = 160, Height = 100;

// Pixels that differ, the window's four rounded corners left out: their
// edge pixels are blended over what the back buffer held before, so they
// depend on the pictures painted earlier, not on the style alone.
int Differences(Picture const& a, Picture const& b)
{
    constexpr int Corner = 4;
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        int const x = int(i % Width), y = int(i / Width);
        bool const corner = (x < Corner || x >= Width - Corner) && (y < Corner || y >= Height - Corner);
        count += !corner && a[i] != b[i] ? 1 : 0;
    }
    return count;
}

MControl* Find(MControl& control, char const* id)
{
    if (MTestText::Str(control.ID) == id)
        return &control;
    for (int i = 0; i < control.SubControls.GetCount(); ++i)
        if (MControl* found = Find(*control.SubControls[i], id))
            return found;
    return nullptr;
}
} // namespace X11StyleSettingsTest

class X11StyleSettings : public MX11Test
{
};

TEST_F(X11StyleSettings, AColourChangeRepaintsTheEditorAndCancelRestoresIt)
{
    using namespace X11StyleSettingsTest;
    std::string const builtin = MBuiltinStyleScene::BuiltinStylePath();
    if (builtin.empty() || !fs::exists(builtin))
        GTEST_SKIP() << "the built-in style was not built";
    fs::path const folder = fs::temp_directory_path() / ("drift-x11-style-settings-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::copy_file(builtin, folder / "Neon.mstyle", fs::copy_options::overwrite_existing);

    MX11TestDisplay display;
    display.WarpPointer(0, 0);
    {
        MX11TestGui gui;
        MTexturedStyle style;
        style.SetResourceFolder(MPathText::Decode(folder.string()));
        MXmlItem record;
        record.SetAttribute(MStringT<60>("Style"), MVariant(MStringT<60>("Neon")));
        record.SetAttribute(MStringT<60>("Resize"), MVariant(1.0));
        style.LoadConfiguration(record);
        style.Initialize(gui.module);

        MControl editor(gui.root, MStringT<60>("Editor"));
        editor.SetStyle(&style);
        editor.Set(MControl::ControlFlag::AutoSize, false);
        editor.Size = {Width, Height};
        editor.CreateSystemWindow(MStringT<60>("Editor"), 0, {40, 40}, editor.Size, nullptr, 0);
        editor.Show();
        gui.Settle();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(editor);
        ASSERT_NE(d, nullptr);
        auto const picture = [&]
        {
            editor.Invalidate();
            gui.Tick();
            gui.Settle();
            return display.ReadPixels(d->View, Width, Height);
        };
        Picture const before = picture();
        ASSERT_EQ(before.size(), std::size_t(Width * Height));

        std::unique_ptr<MControl> window(style.ShowConfiguration(editor));
        auto& settings = static_cast<MTexturedStyleConfiguration&>(*window);
        window->Show();
        gui.Settle();
        // The background colour, far from what it was.
        MColor const old = settings.MainColors[0];
        settings.MainColors[0] =
            MColor(std::uint8_t(255 - old.R), std::uint8_t(255 - old.G), std::uint8_t(255 - old.B), 255);
        MControl* const button = Find(*window, "maincoloreditor0");
        ASSERT_NE(nullptr, button);
        button->ExecuteOnChangeImmediately();
        Picture const changed = picture();
        EXPECT_GT(Differences(before, changed), Width * Height / 4) << "the editor shows the new background";

        static_cast<MButton*>(Find(*window, "cancel"))->Click({0, 0});
        MEventProcessor::Global.ExecuteEvents();
        EXPECT_EQ(MModalValue::Cancel, window->ModalResult);
        Picture const restored = picture();
        EXPECT_EQ(0, Differences(before, restored)) << "Cancel brings the old picture back";

        window->DestroySystemWindow();
        window.reset();
        editor.DestroySystemWindow();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

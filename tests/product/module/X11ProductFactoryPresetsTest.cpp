// The shipped bundle in a musician's fresh home (HOME and the XDG folders
// pointing into a temporary folder, no installed factory set): loading it
// and opening its editor make nothing in the home outside the product's own
// folders, and the preset arrows step through the factory set the bundle
// carries, which the first step copies into the user's presets folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "MVST3PollFrame.h"
#include "MVST3TestHost.h"
#include "X11GlDriverLeaks.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "support/gui/MX11TestDisplay.h"

namespace X11ProductFactoryPresetsTestFile
{
using namespace Steinberg;
using namespace Steinberg::Vst;
namespace fs = std::filesystem;

constexpr ParamID Time = 12;

// Every file and folder below root, relative, sorted.
std::vector<std::string> Tree(fs::path const& root)
{
    std::vector<std::string> out;
    if (!fs::exists(root))
        return out;
    for (auto const& entry : fs::recursive_directory_iterator(root))
        out.push_back(entry.path().lexically_relative(root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// The environment of a fresh account: set before the bundle loads (its
// folder table is read then), restored and removed at the end.
class FreshHome
{
public:
    FreshHome()
    {
        char pattern[] = "/tmp/drift-fresh-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        root = pattern;
        home = root / "home";
        fs::create_directories(home);
        fs::create_directories(root / "system");
        Set("HOME", home);
        Set("XDG_CONFIG_HOME", home / ".config");
        Set("XDG_DATA_HOME", home / ".local" / "share");
        Set("XDG_STATE_HOME", home / ".local" / "state");
        // Caches are no folders of the user's: the GL driver keeps its
        // shader cache there.
        Set("XDG_CACHE_HOME", root / "cache");
        Set("XDG_DATA_DIRS", root / "system");
        for (char const* name : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR", "XDG_MUSIC_DIR",
                                 "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR"})
            Set(name, fs::path());
    }
    ~FreshHome()
    {
        for (Saved const& s : saved)
            if (s.present)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // What the home holds outside the product's own folders: the vendor
    // folders of the data and state folders and the vendor folder of the
    // documents folder, where the presets go.
    std::vector<std::string> Foreign() const
    {
        std::vector<std::string> out;
        for (std::string const& entry : Tree(home))
        {
            bool own = false;
            for (char const* folder : {".local/share/Tarvolin", ".local/state/Tarvolin", "Documents/Tarvolin"})
            {
                std::string const prefix(folder);
                own = own || entry == prefix || entry.rfind(prefix + "/", 0) == 0 ||
                      prefix.rfind(entry + "/", 0) == 0; // a folder on the way to one
            }
            if (!own)
                out.push_back(entry);
        }
        return out;
    }

    fs::path root, home;

private:
    struct Saved
    {
        std::string name, value;
        bool present;
    };
    void Set(char const* name, fs::path const& value)
    {
        char const* old = std::getenv(name);
        saved.push_back({name, old != nullptr ? old : "", old != nullptr});
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    std::vector<Saved> saved;
};

} // namespace X11ProductFactoryPresetsTestFile

using namespace X11ProductFactoryPresetsTestFile;

TEST(X11ProductFactoryPresets, AFreshHomeStaysCleanAndTheArrowsStepTheShippedSet)
{
    std::string const why = MX11TestDisplay::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    fs::path const shipped = fs::path(DRIFT_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Presets";
    std::vector<std::string> const set = Tree(shipped);
    ASSERT_GE(std::count_if(set.begin(), set.end(),
                            [](std::string const& e) { return fs::path(e).extension() == ".preset"; }),
              16);

    FreshHome fresh;
    [[maybe_unused]] MIgnoreGlDriverLeaks const ignoreGlDriverLeaks;
    MX11TestDisplay display;
    MVST3TestModule module;
    HostApplication host;
    std::string error;
    ASSERT_TRUE(module.Open(DRIFT_PRODUCT_BUNDLE, error)) << error;
    PClassInfo info;
    IPluginFactory* const factory = module.GetFactory();
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
    ASSERT_EQ(component->initialize(&host), kResultOk);
    IEditController* controller = nullptr;
    ASSERT_EQ(component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)), kResultOk);

    MVST3PollFrame frame(true);
    xcb_window_t const parent = display.CreateHostParent(1600, 900);
    IPlugView* const view = controller->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    xcb_window_t child = 0;
    ASSERT_TRUE(frame.RunUntil(
        [&]
        {
            std::vector<xcb_window_t> const children = display.Children(parent);
            child = children.size() == 1 && display.IsMapped(children[0]) ? children[0] : 0;
            return child != 0;
        }));
    for (int i = 0; i < 10; ++i)
        frame.RunOnce();
    EXPECT_EQ(fresh.Foreign(), std::vector<std::string>()) << "loading and opening make nothing in the home";
    EXPECT_FALSE(fs::exists(fresh.home / "Documents")) << "no documents folder before a preset is used";
    // The arrows in the header, at their places on the 2048 x 768 design
    // (half of it at the editor's size of 1024 x 384).
    xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
        display.Get(), xcb_translate_coordinates(display.Get(), child, display.Root(), 0, 0), nullptr);
    ASSERT_NE(at, nullptr);
    int const left = at->dst_x, top = at->dst_y;
    std::free(at);
    double const scale = size.getWidth() / 2048.0;
    auto serve = [&](int ms)
    {
        std::int64_t const end = MVST3PollFrame::Now() + ms;
        while (MVST3PollFrame::Now() < end)
            frame.RunOnce();
    };
    auto click = [&](int designX, int designY)
    {
        display.WarpPointer(left + int(designX * scale), top + int(designY * scale));
        serve(200);
        display.FakeButton(1, true);
        serve(100);
        display.FakeButton(1, false);
    };
    auto timeBecomes = [&](double expected)
    {
        return frame.RunUntil([&] { return std::fabs(controller->getParamNormalized(Time) - expected) < 1e-6; });
    };
    // Sorted by folder and name: "Ambient/Distant Space" (Time 76 %), then
    // "Ambient/Endless Pad" (97 %); previous from the first is the last,
    // "Special/Narrow Tunnel" (60 %).
    int const nextX = 432 + 40, previousX = 32 + 40, arrowY = 16 + 40;
    click(nextX, arrowY);
    EXPECT_TRUE(timeBecomes(0.76)) << controller->getParamNormalized(Time);
    EXPECT_EQ(Tree(fresh.home / "Documents" / "Tarvolin" / "Driftchamber"), set)
        << "the first step copied the shipped set into the user's folder";
    click(nextX, arrowY);
    EXPECT_TRUE(timeBecomes(0.97)) << controller->getParamNormalized(Time);
    click(previousX, arrowY);
    EXPECT_TRUE(timeBecomes(0.76)) << controller->getParamNormalized(Time);
    click(previousX, arrowY);
    EXPECT_TRUE(timeBecomes(0.60)) << controller->getParamNormalized(Time);
    EXPECT_EQ(fresh.Foreign(), std::vector<std::string>()) << "the presets went into the product's own folder";

    EXPECT_EQ(view->removed(), kResultFalse);
    view->setFrame(nullptr);
    view->release();
    controller->release();
    component->terminate();
    component->release();
    EXPECT_TRUE(module.Close());
    display.Destroy(parent);
}

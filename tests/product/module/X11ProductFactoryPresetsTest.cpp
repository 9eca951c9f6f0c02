// The shipped bundle in a musician's fresh home (HOME and the XDG folders
// pointing into a temporary folder, no installed factory set): loading it
// and opening its editor make nothing in the home outside the product's own
// folders, and the preset arrows step through the factory set the bundle
// carries, which the first step copies into the user's presets folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <thread>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "MVST3PollFrame.h"
#include "MVST3TestHost.h"
#include "MVst2TestHost.h"
#include "Vst2Abi.h"
#include "X11GlDriverLeaks.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "support/gui/MX11Test.h"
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

// A host's face of the editor: serve() runs the host's loop (or idle calls)
// for some milliseconds, time() reads "Time" as the host sees it.
struct EditorHost
{
    std::function<void(int)> serve;
    std::function<double()> time;
};

// Where a window's top-left corner lies on the root.
std::pair<int, int> Origin(MX11TestDisplay& display, xcb_window_t window)
{
    xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
        display.Get(), xcb_translate_coordinates(display.Get(), window, display.Root(), 0, 0), nullptr);
    if (at == nullptr)
        return {0, 0};
    std::pair<int, int> const origin{at->dst_x, at->dst_y};
    std::free(at);
    return origin;
}

// The shipped set, at least 16 presets.
std::vector<std::string> ShippedSet()
{
    std::vector<std::string> const set = Tree(fs::path(DRIFT_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Presets");
    EXPECT_GE(std::count_if(set.begin(), set.end(),
                            [](std::string const& e) { return fs::path(e).extension() == ".preset"; }),
              16);
    return set;
}

// The editor open in a fresh home, then its arrows clicked, at their places
// on the 2048 x 768 design scaled to the editor's width: the first step
// seeds the user's folder with the whole set and loads the first preset,
// sorted by folder and name "Ambient/Distant Space" (Time 76 %), then
// "Ambient/Endless Pad" (97 %); previous from the first is the last,
// "Special/Narrow Tunnel" (60 %). The home holds nothing but the product's
// own folders before and after.
void StepTheArrows(MX11TestDisplay& display, xcb_window_t editor, int width, FreshHome const& fresh,
                   std::vector<std::string> const& set, EditorHost const& face)
{
    EXPECT_EQ(fresh.Foreign(), std::vector<std::string>()) << "loading and opening make nothing in the home";
    EXPECT_FALSE(fs::exists(fresh.home / "Documents")) << "no documents folder before a preset is used";
    // Plain copies: the clang the sanitizer trees use lets no lambda capture a structured binding.
    auto const origin = Origin(display, editor);
    int const left = origin.first;
    int const top = origin.second;
    double const scale = width / 2048.0;
    auto click = [&](int designX, int designY)
    {
        display.WarpPointer(left + int(designX * scale), top + int(designY * scale));
        face.serve(200);
        display.FakeButton(1, true);
        face.serve(100);
        display.FakeButton(1, false);
    };
    // A step loads a whole preset, which a sanitizer tree on a loaded
    // machine may take seconds for: the wait ends when the value arrives,
    // and only a step that never lands meets the bound.
    auto timeBecomes = [&](double expected)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do
        {
            if (std::fabs(face.time() - expected) < 1e-6)
                return true;
            face.serve(10);
        } while (std::chrono::steady_clock::now() < deadline);
        return std::fabs(face.time() - expected) < 1e-6;
    };
    int const nextX = 432 + 40, previousX = 32 + 40, arrowY = 16 + 40;
    click(nextX, arrowY);
    EXPECT_TRUE(timeBecomes(0.76)) << face.time();
    EXPECT_EQ(Tree(fresh.home / "Documents" / "Tarvolin" / "Driftchamber"), set)
        << "the first step copied the shipped set into the user's folder";
    click(nextX, arrowY);
    EXPECT_TRUE(timeBecomes(0.97)) << face.time();
    click(previousX, arrowY);
    EXPECT_TRUE(timeBecomes(0.76)) << face.time();
    click(previousX, arrowY);
    EXPECT_TRUE(timeBecomes(0.60)) << face.time();
    EXPECT_EQ(fresh.Foreign(), std::vector<std::string>()) << "the presets went into the product's own folder";
}

} // namespace X11ProductFactoryPresetsTestFile

using namespace X11ProductFactoryPresetsTestFile;

class X11ProductFactoryPresets : public MX11Test
{
};

TEST_F(X11ProductFactoryPresets, InAFreshHomeTheVST3ArrowsStepTheSetTheBundleCarries)
{
    std::vector<std::string> const set = ShippedSet();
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
    EditorHost const face{[&](int ms)
                          {
                              std::int64_t const end = MVST3PollFrame::Now() + ms;
                              while (MVST3PollFrame::Now() < end)
                                  frame.RunOnce();
                          },
                          [&]
                          {
                              return controller->getParamNormalized(Time);
                          }};
    face.serve(50);
    StepTheArrows(display, child, size.getWidth(), fresh, set, face);

    EXPECT_EQ(view->removed(), kResultFalse);
    view->setFrame(nullptr);
    view->release();
    controller->release();
    component->terminate();
    component->release();
    EXPECT_TRUE(module.Close());
    display.Destroy(parent);
}

// The VST 2 module file, with the "Driftchamber Presets" folder beside it,
// driven by idle calls alone.
TEST_F(X11ProductFactoryPresets, InAFreshHomeTheVST2ArrowsStepTheSetBesideTheModule)
{
    std::vector<std::string> const set = ShippedSet();
    EXPECT_EQ(Tree(fs::path(DRIFT_PRODUCT_VST2_MODULE).parent_path() / "Driftchamber Presets"), set);

    FreshHome fresh;
    [[maybe_unused]] MIgnoreGlDriverLeaks const ignoreGlDriverLeaks;
    MX11TestDisplay display;
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_PRODUCT_VST2_MODULE)) << host.GetError();
    ASSERT_NE(host.Create(), nullptr);
    EditorHost const face{[&](int ms)
                          {
                              auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                              do
                              {
                                  host.Dispatch(Vst2::Eff::EditIdle);
                                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
                              } while (std::chrono::steady_clock::now() < end);
                          },
                          [&]
                          {
                              return double(host.GetParameter(std::int32_t(Time)));
                          }};
    xcb_window_t const parent = display.CreateHostParent(1600, 900);
    Vst2::ERect* rect = nullptr;
    ASSERT_EQ(host.Dispatch(Vst2::Eff::EditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    int const width = rect->right - rect->left;
    ASSERT_EQ(host.Dispatch(Vst2::Eff::EditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(parent))), 1);
    xcb_window_t child = 0;
    for (int i = 0; i < 300 && child == 0; ++i)
    {
        face.serve(10);
        std::vector<xcb_window_t> const children = display.Children(parent);
        child = children.size() == 1 && display.IsMapped(children[0]) ? children[0] : 0;
    }
    ASSERT_NE(child, 0u);
    face.serve(50);
    StepTheArrows(display, child, width, fresh, set, face);

    host.Dispatch(Vst2::Eff::EditClose);
    face.serve(50);
    host.Unload();
    display.Destroy(parent);
}

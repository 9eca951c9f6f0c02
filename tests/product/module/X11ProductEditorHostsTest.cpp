// The shipped editor seen from outside, as a host and a user meet it: the
// built bundle in the VST 3 test host and the VST 2 module in the VST 2 test
// host, each editor embedded in a host window on the test display. What the
// window shows is read back from the server and compared with the reviewed
// picture and with the editor painted headless by the software drawer in
// this process; XTest drags and clicks must reach the host as edit
// gestures, and the host's automation must reach the picture. With
// DRIFT_DUMP_DIR set, failed picture comparisons leave their pictures there
// (DumpPictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DriftBuildPaths.h"
#include "MProductVST3Session.h"
#include "MVST3HostObjects.h"
#include "MVST3PollFrame.h"
#include "MVST3TestHost.h"
#include "MVst2TestHost.h"
#include "X11GlDriverLeaks.h"
#include "bitmap/MBitmap.h"
#include "product/custom/MProductEditorRender.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"

namespace X11ProductEditorHostsTestFile
{
using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int EditorWidth = 1024, EditorHeight = 384;
// Host parameters are the multiparameters in patch order, from 0.
constexpr int TimeMulti = 13, LinkMulti = 2;
constexpr ParamID TimeId = TimeMulti - 1, LinkId = LinkMulti - 1;
// The largest difference of one channel that a capture may show against a
// software render (the drawer's output may reach the screen through GL).
constexpr int Tolerance = 2;

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
};

// One control of the editor as the layout script works it out from the
// definition file and the image list alone.
struct Element
{
    std::string kind, target;
    Rect rect;
};

std::vector<Element> Layout()
{
    std::string const command = std::string("python3 '") + DRIFT_EDITOR_LAYOUT_SCRIPT + "' '" +
                                DRIFT_DEFINITION_SOURCE + "' '" + DRIFT_IMAGE_LIST + "' 2>/dev/null";
    std::vector<Element> elements;
    FILE* const pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return elements;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        char kind[32] = {}, target[32] = {};
        Element e;
        if (std::sscanf(line, "%31s %31s %d,%d %dx%d", kind, target, &e.rect.x, &e.rect.y, &e.rect.w, &e.rect.h) == 6)
        {
            e.kind = kind;
            e.target = target;
            elements.push_back(e);
        }
    }
    if (::pclose(pipe) != 0)
        elements.clear();
    return elements;
}

Rect Find(std::vector<Element> const& elements, std::string const& kind, std::string const& target)
{
    for (Element const& e : elements)
        if (e.kind == kind && e.target == target)
            return e.rect;
    ADD_FAILURE() << "no " << kind << " " << target << " in the layout";
    return {};
}

// Pixels as 0xRRGGBB words, row by row.
struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

Picture FromBitmap(MBitmap const& bitmap)
{
    Picture p;
    p.width = bitmap.Width;
    p.height = bitmap.Height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            MColor const c = bitmap.PixelAt(x, y);
            p.pixels.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
        }
    return p;
}

Picture Golden()
{
    std::string const path = std::string(DRIFT_PRODUCT_GOLDENS) + "/ProductEditor.png";
    MBitmap bitmap;
    if (std::filesystem::exists(path))
        bitmap.LoadPNG(MStringT<60>(path.c_str()));
    return FromBitmap(bitmap);
}

// The largest channel difference of two pictures over a rectangle; 256
// when either does not cover it.
int Difference(Picture const& a, Picture const& b, Rect r)
{
    if (r.x < 0 || r.y < 0 || r.x + r.w > a.width || r.y + r.h > a.height || r.x + r.w > b.width ||
        r.y + r.h > b.height || a.pixels.empty() || b.pixels.empty())
        return 256;
    int worst = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
        {
            std::uint32_t const p = a.At(x, y), q = b.At(x, y);
            for (int shift = 0; shift <= 16; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
        }
    return worst;
}

// The module's GPU settings in the test's data home: painting through
// OpenGL (the shipped default) or by the software drawer.
void WriteGpuSettings(MTestDataHome const& home, bool gl)
{
    std::filesystem::create_directories(home.Data());
    FILE* const file = std::fopen(home.Data("GPU.xml").c_str(), "wb");
    if (file == nullptr)
        return;
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPU Enable=\"%d\"/>\n", gl ? 2 : 0);
    std::fclose(file);
}

Rect Whole()
{
    return {0, 0, EditorWidth, EditorHeight};
}

// The product's editor as a host shows it, built in this process and
// painted headless by the software drawer, with the given multiparameters
// (numbered from 1) set first; bare: with every control hidden, the
// background alone.
Picture Headless(std::vector<std::pair<int, double>> const& values, bool bare = false, int width = 0, int height = 0)
{
    MProductEditorRender render(values);
    if (render.Editor() == nullptr)
        return {};
    if (width > 0 && height > 0)
        render.Resize({width, height});
    if (bare)
        render.HideControls();
    render.Paint();
    return FromBitmap(render.Bitmap);
}

// Two pixels within the tolerance in every channel.
bool Near(std::uint32_t p, std::uint32_t q)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)) > Tolerance)
            return false;
    return true;
}

std::string Hex(std::uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", word);
    return text;
}

// Where a capture first leaves the tolerance against a reference, for the
// failure message.
std::string FirstDifference(Picture const& a, Picture const& b, Rect r)
{
    for (int y = r.y; y < r.y + r.h && y < a.height && y < b.height; ++y)
        for (int x = r.x; x < r.x + r.w && x < a.width && x < b.width; ++x)
            if (Difference(a, b, {x, y, 1, 1}) > Tolerance)
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Hex(a.At(x, y)) + " against " +
                       Hex(b.At(x, y));
    return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " + std::to_string(b.width) +
           "x" + std::to_string(b.height);
}

// With DRIFT_DUMP_DIR set to a folder, a comparison that fails writes the
// capture and its reference there as binary PPM files (N.ppm, N+1.ppm,
// numbered on through the run), to be looked at side by side.
void DumpPictures(char const* dir, Picture const& capture, Picture const& reference)
{
    static int next = 0;
    for (Picture const* picture : {&capture, &reference})
    {
        std::string const path = std::string(dir) + "/" + std::to_string(next++) + ".ppm";
        FILE* const file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            continue;
        std::fprintf(file, "P6 %d %d 255\n", picture->width, picture->height);
        for (std::uint32_t word : picture->pixels)
        {
            unsigned char const rgb[3] = {static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8),
                                          static_cast<unsigned char>(word)};
            std::fwrite(rgb, 1, 3, file);
        }
        std::fclose(file);
    }
}

// What both hosts give the checks: their loop round, the editor's window
// and the host's edit gestures.
class HostFace
{
public:
    virtual ~HostFace() = default;
    // One round of the host's loop (events, timers or an idle call).
    virtual void Round() = 0;
    // The gestures of a parameter since the last Forget, as "b", "p", "e"
    // letters, and the value of its last edit.
    virtual std::string Gestures(int id, double* last) = 0;
    virtual void Forget() = 0;
    // The host's view of a parameter's normalised value.
    virtual double HostValue(int id) = 0;
    // Automation playback: the host sets a parameter.
    virtual void Automate(int id, double value) = 0;
    // From now on the host answers the editor's size requests as Qtractor
    // (VST 2) and Ardour (VST 3) do: on its next turn (after the next round)
    // and with its window a few pixels off the size asked for (Granted).
    virtual void AnswerSizeRequests(MX11TestDisplay& display, xcb_window_t parent) = 0;
    // The size requests so far, and those made while the host had not
    // answered the one before.
    virtual int SizeRequests() = 0;
    virtual int OverlappingRequests() = 0;

    // What the hosts' layout makes of a requested size: a few pixels off,
    // differently for different sizes, so that granting the granted size
    // again moves it again.
    static std::pair<int, int> Granted(int width, int height)
    {
        return {width + width % 5 - 2, height + height % 3 - 1};
    }

    bool RoundsUntil(std::function<bool()> const& done, int milliseconds = 3000)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Round();
        }
        return true;
    }
    void Rounds(int n)
    {
        for (int i = 0; i < n; ++i)
            Round();
    }
};

// The checks both hosts go through once the editor's child window is up.
class EditorChecks
{
public:
    EditorChecks(MX11TestDisplay& display_, HostFace& host_, xcb_window_t child_)
        : display(display_), host(host_), child(child_)
    {
    }

    Picture Capture() const
    {
        Picture p;
        p.width = EditorWidth;
        p.height = EditorHeight;
        p.pixels = display.ReadPixels(child, EditorWidth, EditorHeight);
        if (p.pixels.size() != std::size_t(EditorWidth) * EditorHeight)
            p = {};
        return p;
    }

    // The capture settles on the reference over r within the tolerance.
    ::testing::AssertionResult Shows(Picture const& reference, Rect r)
    {
        Picture last;
        bool const settled = host.RoundsUntil(
            [&]
            {
                last = Capture();
                return Difference(last, reference, r) <= Tolerance;
            });
        if (settled)
            return ::testing::AssertionSuccess();
        if (char const* dir = std::getenv("DRIFT_DUMP_DIR"))
            DumpPictures(dir, last, reference);
        return ::testing::AssertionFailure() << "the window's pixels differ by " << Difference(last, reference, r)
                                             << ", first " << FirstDifference(last, reference, r);
    }

    void Opened(std::vector<Element> const& layout)
    {
        EXPECT_TRUE(Shows(Golden(), Whole())) << "the editor at the defaults as reviewed";
        Picture const bare = Headless({}, true);
        Picture const shown = Capture();
        for (Element const& e : layout)
        {
            // A slider paints only its highlight, up to its value (the
            // groove is the background's): at its minimum it shows nothing.
            if (e.kind == "slider" && host.HostValue(std::stoi(e.target) - 1) == 0.0)
                continue;
            int const d = Difference(shown, bare, e.rect);
            EXPECT_GT(d, Tolerance) << e.kind << " " << e.target << " shows nothing over the background";
        }
    }

    // A point of the editor on the root window.
    std::pair<int, int> OnRoot(int x, int y) const
    {
        xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
            display.Get(), xcb_translate_coordinates(display.Get(), child, display.Root(), 0, 0), nullptr);
        std::pair<int, int> p{-1, -1};
        if (at != nullptr)
            p = {at->dst_x + x, at->dst_y + y};
        std::free(at);
        return p;
    }

    // Pressed on the knob's ring above its value display (which covers
    // the middle), moved in ten steps, released.
    void Drag(Rect knob, int dy)
    {
        auto const [x, y] = OnRoot(knob.x + knob.w / 2, knob.y + knob.h / 5);
        display.WarpPointer(x, y);
        host.Rounds(5);
        display.FakeButton(1, true);
        host.Rounds(5);
        for (int step = 1; step <= 10; ++step)
        {
            display.WarpPointer(x, y + dy * step / 10);
            host.Rounds(2);
        }
        display.FakeButton(1, false);
        host.Rounds(10);
    }

    void Click(Rect r)
    {
        auto const [x, y] = OnRoot(r.x + r.w / 2, r.y + r.h / 2);
        display.WarpPointer(x, y);
        host.Rounds(5);
        display.FakeButton(1, true);
        host.Rounds(5);
        display.FakeButton(1, false);
        host.Rounds(10);
    }

    // Rounds of the host's loop until the parameter's last gesture ended
    // (an editor may tell the host on its next timer tick), at most a second.
    void GestureEnds(int id)
    {
        host.RoundsUntil(
            [&]
            {
                std::string const g = host.Gestures(id, nullptr);
                return !g.empty() && g.back() == 'e';
            },
            1000);
    }

    void DragsAndClicks(std::vector<Element> const& layout)
    {
        Rect const knob = Find(layout, "knob", std::to_string(TimeMulti));
        double const before = host.HostValue(TimeId);
        host.Forget();
        Drag(knob, -100);
        GestureEnds(TimeId);
        double edited = -1;
        std::string const gestures = host.Gestures(TimeId, &edited);
        ASSERT_GE(gestures.size(), 3u) << gestures;
        EXPECT_EQ(gestures.front(), 'b') << gestures;
        EXPECT_EQ(gestures.back(), 'e') << gestures;
        EXPECT_EQ(gestures.substr(1, gestures.size() - 2).find_first_not_of('p'), std::string::npos) << gestures;
        EXPECT_NE(edited, before) << "the drag moved the value";
        EXPECT_NEAR(host.HostValue(TimeId), edited, 1e-6) << "the host agrees with the last edit";
        EXPECT_TRUE(Shows(Headless({{TimeMulti, edited}}), knob)) << "the knob at " << edited;

        Rect const link = Find(layout, "switch", std::to_string(LinkMulti));
        for (double expected : {0.0, 1.0})
        {
            SCOPED_TRACE(expected);
            host.Forget();
            Click(link);
            GestureEnds(LinkId);
            double value = -1;
            EXPECT_EQ(host.Gestures(LinkId, &value), "bpe") << "one gesture";
            EXPECT_EQ(value, expected);
            EXPECT_EQ(host.HostValue(LinkId), expected);
        }
    }

    // Drags on the editor's corner, pressed three pixels inside it, moved
    // in twelve steps of two rounds each, held, released: the window
    // settles on a size after at most three size requests made once the
    // pointer stopped, never asks while a request is unanswered, fills the
    // host's window exactly, and its picture is the editor drawn at that
    // size.
    void CornerDrags(xcb_window_t parent)
    {
        struct Row
        {
            int dx, dy;
        } const rows[] = {{-300, -110}, {150, 60}, {-200, 50}, {100, -80}, {-40, -3}, {7, 2}, {260, 0}, {-377, 0}};
        host.AnswerSizeRequests(display, parent);
        for (Row const& r : rows)
        {
            SCOPED_TRACE(std::to_string(r.dx) + "," + std::to_string(r.dy));
            MRectT<int> const before = display.Placement(child);
            int const w = before.GetWidth(), h = before.GetHeight();
            auto const [x, y] = OnRoot(w - 3, h - 3);
            display.WarpPointer(x, y);
            host.Rounds(5);
            display.FakeButton(1, true);
            host.Rounds(5);
            int const started = host.SizeRequests();
            for (int step = 1; step <= 12; ++step)
            {
                display.WarpPointer(x + r.dx * step / 12, y + r.dy * step / 12);
                host.Rounds(2);
            }
            int const stopped = host.SizeRequests();
            host.Rounds(10);
            display.FakeButton(1, false);
            // Settled: no request for 100 rounds in a row.
            int quiet = 0, seen = host.SizeRequests();
            bool const settled = host.RoundsUntil(
                [&]
                {
                    quiet = host.SizeRequests() == seen ? quiet + 1 : 0;
                    seen = host.SizeRequests();
                    return quiet >= 100;
                },
                5000);
            EXPECT_TRUE(settled) << "still asking after " << host.SizeRequests() - stopped << " requests";
            EXPECT_GT(stopped, started) << "the drag asked for sizes";
            EXPECT_LE(host.SizeRequests() - stopped, 3) << "requests after the pointer stopped";
            EXPECT_EQ(host.OverlappingRequests(), 0);
            MRectT<int> const hostWindow = display.Placement(parent);
            MRectT<int> const view = display.Placement(child);
            EXPECT_NE(hostWindow.GetWidth(), w) << "the drag resized the host's window";
            EXPECT_EQ(view.GetWidth(), hostWindow.GetWidth());
            EXPECT_EQ(view.GetHeight(), hostWindow.GetHeight());
            Picture const reference = Headless({}, false, view.GetWidth(), view.GetHeight());
            ASSERT_EQ(reference.width, view.GetWidth());
            ASSERT_EQ(reference.height, view.GetHeight());
            // The edges equal the reference's; inside, a control's scaled
            // image may have been drawn from a variant an earlier size
            // left (a few pixels of the slider's groove), so at most a
            // five-hundredth of the pixels may differ.
            int const cw = reference.width, ch = reference.height;
            Rect const edges[] = {{0, 0, cw, 1}, {0, ch - 1, cw, 1}, {0, 0, 1, ch}, {cw - 1, 0, 1, ch}};
            Picture shown;
            int differing = 0;
            bool const same = host.RoundsUntil(
                [&]
                {
                    shown.width = cw;
                    shown.height = ch;
                    shown.pixels = display.ReadPixels(child, cw, ch);
                    if (shown.pixels.size() != reference.pixels.size())
                        return false;
                    for (Rect const& e : edges)
                        if (Difference(shown, reference, e) > Tolerance)
                            return false;
                    differing = 0;
                    for (std::size_t i = 0; i < shown.pixels.size(); ++i)
                        differing += Near(shown.pixels[i], reference.pixels[i]) ? 0 : 1;
                    return differing * 500 <= cw * ch;
                });
            if (!same)
                if (char const* dir = std::getenv("DRIFT_DUMP_DIR"))
                    DumpPictures(dir, shown, reference);
            EXPECT_TRUE(same) << "the picture differs " << FirstDifference(shown, reference, {0, 0, cw, ch}) << " ("
                              << differing << " pixels)";
        }
    }

    // The mapped pop-up windows (override-redirect children of the root):
    // an open menu.
    int OpenPopups() const
    {
        int count = 0;
        for (xcb_window_t const w : display.Children(display.Root()))
            if (display.IsOverrideRedirect(w) && display.IsMapped(w))
                ++count;
        return count;
    }

    // A right click on the "Time" knob and one on the background open
    // their menus while the host's loop goes on: the loop gets its rounds
    // with the menu open (a nested loop inside the click would hold them
    // until the menu closed), and a press outside closes it. A watchdog
    // presses outside from a connection of its own should a nested loop
    // hold the test, so that the test fails instead of hanging.
    void MenusLeaveTheHostLoopRunning(std::vector<Element> const& layout)
    {
        Rect const knob = Find(layout, "knob", std::to_string(TimeMulti));
        Rect background{-1, -1, 1, 1};
        for (int y = 4; y < EditorHeight && background.x < 0; y += 8)
            for (int x = 4; x < EditorWidth && background.x < 0; x += 8)
                if (std::none_of(layout.begin(), layout.end(),
                                 [&](Element const& e) {
                                     return x >= e.rect.x - 4 && x < e.rect.x + e.rect.w + 4 && y >= e.rect.y - 4 &&
                                            y < e.rect.y + e.rect.h + 4;
                                 }))
                    background = {x, y, 1, 1};
        ASSERT_GE(background.x, 0) << "a point of the background";
        for (Rect const at : {knob, background})
        {
            SCOPED_TRACE(at.x == knob.x ? "knob" : "background");
            ASSERT_EQ(OpenPopups(), 0);
            std::mutex lock;
            std::condition_variable done;
            bool released = false;
            std::thread watchdog(
                [&]
                {
                    std::unique_lock<std::mutex> held(lock);
                    if (done.wait_for(held, std::chrono::seconds(8), [&] { return released; }))
                        return;
                    MX11TestDisplay other;
                    other.WarpPointer(1, 1);
                    other.FakeButton(1, true);
                    other.FakeButton(1, false);
                });
            auto const [x, y] = OnRoot(at.x + at.w / 2, at.y + at.h / 2);
            display.WarpPointer(x, y);
            host.Rounds(5);
            display.FakeButton(3, true);
            host.Rounds(2);
            display.FakeButton(3, false);
            bool const opened = host.RoundsUntil([&] { return OpenPopups() > 0; });
            int rounds = 0;
            if (opened)
                for (; rounds < 30 && OpenPopups() > 0; ++rounds)
                    host.Round();
            EXPECT_TRUE(opened) << "the menu showed while the host's loop ran";
            EXPECT_EQ(rounds, 30) << "the menu stayed open through the host's rounds";
            display.WarpPointer(1, 1);
            host.Rounds(2);
            display.FakeButton(1, true);
            host.Rounds(2);
            display.FakeButton(1, false);
            EXPECT_TRUE(host.RoundsUntil([&] { return OpenPopups() == 0; })) << "a press outside closes it";
            {
                std::lock_guard<std::mutex> const held(lock);
                released = true;
            }
            done.notify_all();
            watchdog.join();
            host.Rounds(10);
        }
    }

    void FollowsAutomation(std::vector<Element> const& layout)
    {
        Rect const knob = Find(layout, "knob", std::to_string(TimeMulti));
        for (double value : {0.0, 0.5, 1.0})
        {
            SCOPED_TRACE(value);
            host.Automate(TimeId, value);
            EXPECT_TRUE(Shows(Headless({{TimeMulti, value}}), knob));
        }
    }

    MX11TestDisplay& display;
    HostFace& host;
    xcb_window_t child;
};

// Blocks on a thread of their own for as long as this lives, as a host's
// audio thread runs them while its main thread shows the editor.
class AudioThread
{
public:
    explicit AudioThread(std::function<void()> block_) : block(std::move(block_))
    {
        thread = std::thread(
            [this]
            {
                while (!stop.load())
                {
                    block();
                    ++blocks;
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            });
    }
    ~AudioThread()
    {
        stop.store(true);
        thread.join();
    }
    std::atomic<long> blocks{0};

private:
    std::function<void()> block;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// ---------------------------------------------------------------------------
// VST 3

class VST3Face : public HostFace
{
public:
    explicit VST3Face(IEditController& controller_) : controller(controller_) {}
    void Round() override { frame.RunOnce(); }
    std::string Gestures(int id, double* last) override
    {
        std::lock_guard<std::mutex> lock(handler.callsLock);
        std::string letters;
        for (MVST3RecordingHandler::Call const& c : handler.calls)
            if (c.id == std::uint32_t(id) && c.kind != 'r')
            {
                letters += c.kind;
                if (c.kind == 'p' && last != nullptr)
                    *last = c.value;
            }
        return letters;
    }
    void Forget() override
    {
        std::lock_guard<std::mutex> lock(handler.callsLock);
        handler.calls.clear();
    }
    double HostValue(int id) override { return controller.getParamNormalized(ParamID(id)); }
    // Ardour's way: its toolkit gives the socket a size of its own on its
    // next turn, the view's constraint adjusts it, and onSize tells the
    // view.
    void AnswerSizeRequests(MX11TestDisplay& display, xcb_window_t parent) override
    {
        frame.answerResizes = false;
        frame.answerLater = [&display, parent](IPlugView* view, int width, int height)
        {
            auto const [w, h] = Granted(width, height);
            display.Resize(parent, w, h);
            ViewRect rect(0, 0, w, h);
            if (view->checkSizeConstraint(&rect) == kResultOk)
                display.Resize(parent, rect.getWidth(), rect.getHeight());
            view->onSize(&rect);
        };
    }
    int SizeRequests() override { return int(frame.resizes.size()); }
    int OverlappingRequests() override { return frame.overlapping; }
    // As automation playback does: the controller is told the value, and
    // the next block carries it to the processor.
    void Automate(int id, double value) override
    {
        controller.setParamNormalized(ParamID(id), value);
        std::lock_guard<std::mutex> lock(automatedLock);
        automated.push_back({ParamID(id), value});
    }
    // On the audio thread, before a block: the values automation handed
    // over since the last block.
    void TakeAutomation(MProductVST3Session& session)
    {
        std::lock_guard<std::mutex> lock(automatedLock);
        for (auto const& [id, value] : automated)
            session.SetParameter(id, value);
        automated.clear();
    }

    IEditController& controller;
    MVST3PollFrame frame{true};
    MVST3RecordingHandler handler;

private:
    std::mutex automatedLock;
    std::vector<std::pair<ParamID, double>> automated;
};

class VST3Fixture : public MX11Test
{
protected:
    void SetUpOnDisplay() override
    {
        layout = Layout();
        ASSERT_FALSE(layout.empty()) << "the layout script failed";
        WriteGpuSettings(home, OpenGL());
        display = std::make_unique<MX11TestDisplay>();
        std::string error;
        ASSERT_TRUE(session.Open(DRIFT_PRODUCT_BUNDLE, 48000, 128, false, error)) << error;
        face = std::make_unique<VST3Face>(*session.Controller());
        session.Controller()->setComponentHandler(&face->handler);
        // A host's audio thread runs blocks while its main thread shows the
        // editor.
        audio = std::make_unique<AudioThread>(
            [this]
            {
                face->TakeAutomation(session);
                session.Process();
            });
    }
    void TearDown() override
    {
        audio.reset();
        if (face != nullptr)
            session.Controller()->setComponentHandler(nullptr);
        face.reset();
        session.Close();
    }

    // Creates and attaches the editor; its child window, or 0.
    xcb_window_t Attach(IPlugView*& view)
    {
        view = session.Controller()->createView(ViewType::kEditor);
        if (view == nullptr)
            return 0;
        view->setFrame(&face->frame);
        if (view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID) != kResultOk)
            return 0;
        xcb_window_t child = 0;
        face->RoundsUntil(
            [&]
            {
                std::vector<xcb_window_t> const children = display->Children(parent);
                child = children.size() == 1 && display->IsMapped(children[0]) ? children[0] : 0;
                return child != 0;
            });
        return child;
    }
    void Detach(IPlugView* view)
    {
        EXPECT_EQ(view->removed(), kResultFalse);
        view->setFrame(nullptr);
        view->release();
        EXPECT_TRUE(face->RoundsUntil([&] { return display->Children(parent).empty(); })) << "the child goes";
    }
    // The editor attached in a host window of width x height, check run on
    // its mapped child, then the editor detached and the host window gone.
    void WithEditor(int width, int height, std::function<void(EditorChecks&)> const& check)
    {
        parent = display->CreateHostParent(width, height);
        IPlugView* view = nullptr;
        xcb_window_t const child = Attach(view);
        ASSERT_NE(child, 0u);
        EditorChecks checks(*display, *face, child);
        check(checks);
        Detach(view);
        display->Destroy(parent);
    }

    // Whether the module paints through OpenGL, as it does by default.
    virtual bool OpenGL() const { return false; }

    MIgnoreGlDriverLeaks ignoreGlDriverLeaks;
    MTestDataHome home;
    std::vector<Element> layout;
    std::unique_ptr<MX11TestDisplay> display;
    MProductVST3Session session;
    std::unique_ptr<VST3Face> face;
    std::unique_ptr<AudioThread> audio;
    xcb_window_t parent = 0;
};

// The shipped default: painting through OpenGL.
class VST3OpenGLFixture : public VST3Fixture
{
protected:
    bool OpenGL() const override { return true; }
};

// ---------------------------------------------------------------------------
// VST 2

class VST2Face : public HostFace
{
public:
    void Round() override
    {
        std::vector<std::pair<int, int>> const due = std::move(queued);
        queued.clear();
        host.Dispatch(Vst2::Eff::EditIdle);
        for (auto const& [width, height] : due)
        {
            --unanswered;
            auto const [w, h] = Granted(width, height);
            display->Resize(parent, w, h);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Qtractor's way: the editor's form takes the size on the host's next
    // turn, and the window manager makes of it what it does.
    void AnswerSizeRequests(MX11TestDisplay& display_, xcb_window_t parent_) override
    {
        display = &display_;
        parent = parent_;
        host.onSizeWindow = [this](std::int32_t width, std::int32_t height)
        {
            ++requests;
            if (unanswered > 0)
                ++overlapping;
            ++unanswered;
            queued.emplace_back(width, height);
        };
    }
    int SizeRequests() override { return requests; }
    int OverlappingRequests() override { return overlapping; }
    std::string Gestures(int id, double* last) override
    {
        std::string letters;
        std::vector<MVst2TestHost::HostCall> const calls = host.CopyCalls();
        for (std::size_t i = forgotten; i < calls.size(); ++i)
        {
            MVst2TestHost::HostCall const& c = calls[i];
            if (c.index != id)
                continue;
            if (c.opcode == Vst2::Host::BeginEdit)
                letters += 'b';
            else if (c.opcode == Vst2::Host::EndEdit)
                letters += 'e';
            else if (c.opcode == Vst2::Host::Automate)
            {
                letters += 'p';
                if (last != nullptr)
                    *last = c.opt;
            }
        }
        return letters;
    }
    void Forget() override { forgotten = host.CopyCalls().size(); }
    double HostValue(int id) override { return host.GetParameter(id); }
    void Automate(int id, double value) override { host.SetParameter(id, float(value)); }

    MVst2TestHost host;
    std::size_t forgotten = 0;
    MX11TestDisplay* display = nullptr;
    xcb_window_t parent = 0;
    std::vector<std::pair<int, int>> queued;
    int requests = 0, overlapping = 0, unanswered = 0;
};

class VST2Fixture : public MX11Test
{
protected:
    void SetUpOnDisplay() override
    {
        layout = Layout();
        ASSERT_FALSE(layout.empty()) << "the layout script failed";
        WriteGpuSettings(home, false);
        display = std::make_unique<MX11TestDisplay>();
        ASSERT_TRUE(face.host.Load(DRIFT_PRODUCT_VST2_MODULE)) << face.host.GetError();
        Vst2::AEffect* const effect = face.host.Create();
        ASSERT_NE(effect, nullptr);
        parent = display->CreateHostParent(1200, 900);
        face.host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
        face.host.Dispatch(Vst2::Eff::SetBlockSize, 0, Frames);
        face.host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        in.assign(2 * Frames, 0.0f);
        out.assign(2 * Frames, 0.0f);
        audio = std::make_unique<AudioThread>(
            [this, effect]
            {
                float* inputs[2] = {in.data(), in.data() + Frames};
                float* outputs[2] = {out.data(), out.data() + Frames};
                effect->processReplacing(effect, inputs, outputs, Frames);
            });
    }
    void TearDown() override
    {
        if (audio != nullptr)
        {
            audio.reset();
            face.host.Dispatch(Vst2::Eff::MainsChanged, 0, 0);
        }
        face.host.Unload();
        if (display != nullptr && parent != 0)
        {
            EXPECT_TRUE(display->Exists(parent));
            display->Destroy(parent);
            EXPECT_EQ(xcb_connection_has_error(display->Get()), 0);
        }
    }

    xcb_window_t Open()
    {
        if (face.host.Dispatch(Vst2::Eff::EditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(parent))) != 1)
            return 0;
        xcb_window_t child = 0;
        face.RoundsUntil(
            [&]
            {
                std::vector<xcb_window_t> const children = display->Children(parent);
                child = children.size() == 1 && display->IsMapped(children[0]) ? children[0] : 0;
                return child != 0;
            });
        return child;
    }
    void Close()
    {
        face.host.Dispatch(Vst2::Eff::EditClose);
        EXPECT_TRUE(face.RoundsUntil([&] { return display->Children(parent).empty(); })) << "close takes the child";
    }
    // The editor opened in the host's window, check run on its mapped
    // child, then the editor closed.
    void WithEditor(std::function<void(EditorChecks&)> const& check)
    {
        xcb_window_t const child = Open();
        ASSERT_NE(child, 0u);
        EditorChecks checks(*display, face, child);
        check(checks);
        Close();
    }

    MIgnoreGlDriverLeaks ignoreGlDriverLeaks;
    MTestDataHome home;
    std::vector<Element> layout;
    std::unique_ptr<MX11TestDisplay> display;
    VST2Face face;
    xcb_window_t parent = 0;
    static constexpr int Frames = 128;
    std::vector<float> in, out;
    std::unique_ptr<AudioThread> audio;
};

} // namespace X11ProductEditorHostsTestFile

using X11ProductEditorVST3Host = X11ProductEditorHostsTestFile::VST3Fixture;
using X11ProductEditorVST2Host = X11ProductEditorHostsTestFile::VST2Fixture;
using X11ProductEditorVST3HostOpenGL = X11ProductEditorHostsTestFile::VST3OpenGLFixture;
using X11ProductEditorHostsTestFile::AudioThread;
using X11ProductEditorHostsTestFile::Difference;
using X11ProductEditorHostsTestFile::EditorChecks;
using X11ProductEditorHostsTestFile::EditorHeight;
using X11ProductEditorHostsTestFile::EditorWidth;
using X11ProductEditorHostsTestFile::Element;
using X11ProductEditorHostsTestFile::Golden;
using X11ProductEditorHostsTestFile::Hex;
using X11ProductEditorHostsTestFile::Near;
using X11ProductEditorHostsTestFile::Picture;
using X11ProductEditorHostsTestFile::Tolerance;
using namespace Steinberg;
using namespace Steinberg::Vst;

// Open: the size the host is told, the child window mapped inside the
// host's window, the reviewed picture, and something of every control.
TEST_F(X11ProductEditorVST3Host, OpensAsReviewedWithEveryControlShown)
{
    parent = display->CreateHostParent(1200, 900);
    IPlugView* view = nullptr;
    xcb_window_t const child = Attach(view);
    ASSERT_NE(view, nullptr);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), EditorWidth);
    EXPECT_EQ(size.getHeight(), EditorHeight);
    ASSERT_NE(child, 0u) << "a mapped child of the host's window";
    EditorChecks checks(*display, *face, child);
    checks.Opened(layout);
    Detach(view);
    display->Destroy(parent);
}

// A drag on "Time" and two clicks on "Link D/W" reach the host as edit
// gestures, and the knob shows the value the host was told.
TEST_F(X11ProductEditorVST3Host, DragsAndClicksReachTheHostAsGestures)
{
    WithEditor(1200, 900, [&](EditorChecks& checks) { checks.DragsAndClicks(layout); });
}

// Inside the host the knob's and the background's right-click menus leave
// the host's loop running.
TEST_F(X11ProductEditorVST3Host, MenusLeaveTheHostLoopRunning)
{
    WithEditor(1200, 900, [&](EditorChecks& checks) { checks.MenusLeaveTheHostLoopRunning(layout); });
}

// Automation playback through setParamNormalized reaches the knob.
TEST_F(X11ProductEditorVST3Host, TheKnobFollowsTheHostsAutomation)
{
    WithEditor(1200, 900, [&](EditorChecks& checks) { checks.FollowsAutomation(layout); });
}

// Ten opens and closes while the host's audio thread runs blocks: each
// time a mapped child, and the host window's tree clean after each (and,
// under AddressSanitizer, nothing used after it is freed).
TEST_F(X11ProductEditorVST3Host, OpensAndClosesTenTimesWhileBlocksRun)
{
    parent = display->CreateHostParent(1200, 900);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        IPlugView* view = nullptr;
        ASSERT_NE(Attach(view), 0u);
        face->Rounds(20);
        Detach(view);
    }
    EXPECT_GT(audio->blocks.load(), 0);
    EXPECT_TRUE(display->Exists(parent));
    display->Destroy(parent);
    EXPECT_EQ(xcb_connection_has_error(display->Get()), 0);
}

// The host's loop shows the first full picture in its first rounds after
// attached, opening after opening: the view's first paint waits for no
// timer nor for an event that a reply left in the connection's queue.
TEST_F(X11ProductEditorVST3Host, TheFirstPictureComesWithTheLoopsFirstRounds)
{
    parent = display->CreateHostParent(1200, 900);
    Picture const golden = Golden();
    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE(opening);
        IPlugView* view = session.Controller()->createView(ViewType::kEditor);
        ASSERT_NE(view, nullptr);
        view->setFrame(&face->frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        std::vector<xcb_window_t> const children = display->Children(parent);
        ASSERT_EQ(children.size(), 1u);
        X11ProductEditorHostsTestFile::EditorChecks checks(*display, *face, children[0]);
        int rounds = 0;
        int difference = -1;
        while (rounds < 2)
        {
            face->Round();
            ++rounds;
            difference = X11ProductEditorHostsTestFile::Difference(checks.Capture(), golden,
                                                                   X11ProductEditorHostsTestFile::Whole());
            if (difference <= Tolerance)
                break;
        }
        EXPECT_LE(difference, Tolerance) << "after " << rounds << " rounds";
        Detach(view);
    }
    display->Destroy(parent);
}

// Corner drags with a host that answers as Ardour does settle, and the
// picture fills the host's window.
TEST_F(X11ProductEditorVST3Host, CornerDragsSettleAndThePictureFillsTheWindow)
{
    WithEditor(EditorWidth, EditorHeight, [&](EditorChecks& checks) { checks.CornerDrags(parent); });
}

// The same with a host that answers as Qtractor does.
TEST_F(X11ProductEditorVST2Host, CornerDragsSettleAndThePictureFillsTheWindow)
{
    display->Resize(parent, EditorWidth, EditorHeight);
    WithEditor([&](EditorChecks& checks) { checks.CornerDrags(parent); });
}

TEST_F(X11ProductEditorVST2Host, OpensAsReviewedWithEveryControlShown)
{
    Vst2::ERect* rect = nullptr;
    ASSERT_EQ(face.host.Dispatch(Vst2::Eff::EditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, EditorWidth);
    EXPECT_EQ(rect->bottom - rect->top, EditorHeight);
    xcb_window_t const child = Open();
    ASSERT_NE(child, 0u) << "a mapped child of the host's window";
    EditorChecks checks(*display, face, child);
    checks.Opened(layout);
    Close();
}

TEST_F(X11ProductEditorVST2Host, DragsAndClicksReachTheHostAsGestures)
{
    WithEditor([&](EditorChecks& checks) { checks.DragsAndClicks(layout); });
}

TEST_F(X11ProductEditorVST2Host, TheKnobFollowsTheHostsAutomation)
{
    WithEditor([&](EditorChecks& checks) { checks.FollowsAutomation(layout); });
}

TEST_F(X11ProductEditorVST2Host, OpensAndClosesTenTimesWhileBlocksRun)
{
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_NE(Open(), 0u);
        face.Rounds(20);
        Close();
    }
    EXPECT_GT(audio->blocks.load(), 0);
}

// The shipped default, painting through OpenGL, against the reviewed
// picture of the software drawer. Two differences are the drawers' own:
// - a knob's arc is a triangle fan in OpenGL and a per-pixel direction test
//   in software, so pixels along the sectors' edges differ (a few of the
//   knobs' pixels);
// - the OpenGL drawer's scissor box reaches one pixel beyond the clip's
//   right and bottom edges (without scaling), so what a control draws up to
//   its clip continues for one pixel there: the XY pad's lines, which end
//   at its edges, in the column right of it and the row below it; the
//   slider's highlight, clipped to its bar, one column past the bar's end
//   (the column shows what the reference has just left of it).
// Everything else equals the reference within the tolerance.
TEST_F(X11ProductEditorVST3HostOpenGL, OpensAsReviewedButForTheDrawersOwnEdges)
{
    parent = display->CreateHostParent(1200, 900);
    IPlugView* view = nullptr;
    xcb_window_t const child = Attach(view);
    ASSERT_NE(child, 0u);
    EditorChecks checks(*display, *face, child);
    Picture const golden = Golden();
    ASSERT_EQ(golden.pixels.size(), std::size_t(EditorWidth) * EditorHeight);
    // Where each pixel lies, worked out once: the count runs every round,
    // and under the sanitizers a walk of the layout per pixel outlasted
    // the rounds' time.
    enum : unsigned char
    {
        OnKnob = 1,
        PastPad = 2,
        InSlider = 4
    };
    std::vector<unsigned char> where(std::size_t(EditorWidth) * EditorHeight, 0);
    auto mark = [&](int x, int y, unsigned char bit)
    {
        if (x >= 0 && x < EditorWidth && y >= 0 && y < EditorHeight)
            where[std::size_t(y) * EditorWidth + x] |= bit;
    };
    int knobPixels = 0;
    for (Element const& e : layout)
    {
        X11ProductEditorHostsTestFile::Rect const r = e.rect;
        if (e.kind == "knob")
        {
            knobPixels += r.w * r.h;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    mark(x, y, OnKnob);
        }
        // The pad's lines end at its edges: the column right of it and the
        // row below it.
        if (e.kind == "xypad")
        {
            for (int y = r.y; y <= r.y + r.h; ++y)
                mark(r.x + r.w, y, PastPad);
            for (int x = r.x; x <= r.x + r.w; ++x)
                mark(x, r.y + r.h, PastPad);
        }
        if (e.kind == "slider")
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    mark(x, y, InSlider);
    }
    int onKnobs = 0, elsewhere = 0;
    std::string first;
    Picture shown;
    auto count = [&]
    {
        shown = checks.Capture();
        onKnobs = elsewhere = 0;
        first.clear();
        if (shown.pixels.size() != golden.pixels.size())
        {
            elsewhere = 1;
            return;
        }
        for (int y = 0; y < EditorHeight; ++y)
            for (int x = 0; x < EditorWidth; ++x)
            {
                if (Near(shown.At(x, y), golden.At(x, y)))
                    continue;
                unsigned char const w = where[std::size_t(y) * EditorWidth + x];
                // The highlight's clip ends inside the slider: one column
                // more of what is left of it.
                bool const beyondClip =
                    (w & PastPad) != 0 || ((w & InSlider) != 0 && x > 0 && Near(shown.At(x, y), golden.At(x - 1, y)));
                if ((w & OnKnob) != 0)
                    ++onKnobs;
                else if (!beyondClip && elsewhere++ == 0)
                    first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Hex(shown.At(x, y)) +
                            " against " + Hex(golden.At(x, y));
            }
    };
    face->RoundsUntil(
        [&]
        {
            count();
            return elsewhere == 0 && onKnobs * 50 <= knobPixels;
        });
    EXPECT_EQ(elsewhere, 0) << first;
    EXPECT_LE(onKnobs * 50, knobPixels) << onKnobs << " of the knobs' " << knobPixels << " pixels differ";
    Detach(view);
    display->Destroy(parent);
}

// The windows that graphs and the colour button open, inside a plug-in
// host on the test display: the editor's window embedded in a host's
// window, the real pointer (XTest) opening the bar graph's menu, the
// envelope's context window with its units menu, step editor, CSV import
// and expression evaluator, the level analyzer's audio file window, the
// colour selector, and the audio file windows of the signal generator's
// advanced settings and harmonics generator windows. Each opening call
// returns at once with its window open, the host's loop (here the test's
// own rounds) keeps turning and serves the GUI timer while it is open, and
// the answer — an item chosen, an Ok clicked — acts when the window
// closes. A window run
// in a nested loop instead is caught by a watchdog on the GUI timer (a
// tick the test did not give), which cancels it so that the old code fails
// rather than hangs. The same cases with the editor's window destroyed
// while the last window is open leave nothing open and apply nothing (run
// under ASan for the lifetimes).
#include "containers/MArray.h"
#include "coloreditor/MColorEditor.h"
#include "coloreditor/MColorEditorField.h"
#include "coloreditor/MColorSelectButton.h"
#include "controls/MContentReference.h"
#include "core/MControl.h"
#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeItem.h"
#include "events/MEvent.h"
#include "files/MFileDialog.h"
#include "files/MFileSelector.h"
#include "graphs/MGraphEditor.h"
#include "graphs/bars/MStepSequencerGraph.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MEnvelopeGraphMenu.h"
#include "graphs/envelope/MExpressionEvaluator.h"
#include "graphs/envelope/MSampleLevelAnalyzer.h"
#include "graphs/oscillator/MOscillatorEditorAdvanced.h"
#include "graphs/oscillator/MOscillatorEditorHarmonicsGenerator.h"
#include "graphs/oscillator/MStepSequencerEditor.h"
#include "menus/MMenu.h"
#include "modulators/MOscillator.h"
#include "support/audio/MTestWav.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MEdit.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace X11GraphWindowsInsideAHostTest
{
namespace fs = std::filesystem;
using CF = MControl::ControlFlag;
using V = MVector2DT<int>;

// The modal window of type W open and mapped now, the newest first; null
// for none.
template <class W>
W* Shown(MX11TestDisplay& display)
{
    MWindows* const registry = MWindows::Instance;
    for (int i = registry->Windows.GetCount() - 1; i >= 0; --i)
        if (auto* const window = dynamic_cast<W*>(registry->Windows[i]); window != nullptr && window->Has(CF::Modal))
        {
            MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
            return d != nullptr && display.IsMapped(d->Frame) ? window : nullptr;
        }
    return nullptr;
}

// Modal windows in the registry (shown or not).
int ModalWindows()
{
    int count = 0;
    MWindows* const registry = MWindows::Instance;
    for (int i = 0; i < registry->Windows.GetCount(); ++i)
        if (registry->Windows[i]->Has(CF::Modal))
            ++count;
    return count;
}

// Counts the GUI timer's ticks; one the test did not give comes from a
// nested loop, whose windows it then cancels, newest first.
struct Watchdog : MEventTarget
{
    void OnTick(MOnNotifyParams&)
    {
        if (ours)
        {
            ++served;
            return;
        }
        nested = true;
        MWindows* const registry = MWindows::Instance;
        for (int i = registry->Windows.GetCount() - 1; i >= 0; --i)
            if (registry->Windows[i]->Has(CF::Modal))
            {
                registry->Windows[i]->EndModal(MModalValue::Cancel);
                return;
            }
    }
    bool ours = false;
    bool nested = false;
    int served = 0;
};

// Counts change events.
struct Changes : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// A window of the editor's (the signal generator's), destroyed with the
// editor's window as the generator's editor destroys the windows it keeps.
struct KeptWindow : MEventTarget
{
    void OnEditorGone(MOnNotifyParams&) { window.reset(); }
    std::unique_ptr<MControl> window;
};

// The editor's window embedded in a host's window: an envelope graph (three
// points), a step graph (four bars), a colour button and a signal
// generator, with the CSV file the import reads and two audio files: a
// second at 8 kHz of a constant level for the level analyzer, and 9000
// samples of an 80 Hz sine for the generator's windows.
struct Scene
{
    Scene()
    {
        fonts = MControlTestRig::LoadFonts(gui.style);
        folder = fs::temp_directory_path() / ("X11GraphWindowsInsideAHost-" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "points.csv", std::ios::binary) << "0.1;0.9\r\n0.7;0.2\r\n";
        MTestWav::Write((folder / "level.wav").string(), std::vector<std::int16_t>(8000, 16384));
        std::vector<std::int16_t> sine(ToneLength);
        for (int i = 0; i < ToneLength; ++i)
            sine[std::size_t(i)] = std::int16_t(std::lround(16000 * std::sin(2 * std::acos(-1.0) * i / 100.0)));
        MTestWav::Write((folder / "tone.wav").string(), sine);
        oscillator.settingsNormal.transformEnable = 1;
        oscillator.highlightPosition.store(0.0);
        MEnvelope& points = *envelope.GetEnvelope();
        double const xs[3] = {0.2, 0.5, 0.8}, ys[3] = {0.3, 0.6, 0.4};
        for (int i = 0; i < 3; ++i)
            points.items.Add(new MEnvelopeItem(xs[i], ys[i], 0.0));
        bars.count = &barCount;
        bars.values = &barValues;
        bars.minValue = -1;
        bars.maxValue = 1;
        bars.baseValue = 0.5;
        for (int i = 0; i < 32; ++i)
            barValues[i] = 0;
        barValues[2] = -0.75;

        window = std::make_unique<MControl>(gui.root, MStringT<60>("W"));
        window->Set(CF::AutoSize, false);
        window->Size = {560, 300};
        envelopeEditor = Editor(envelope, 10);
        barEditor = Editor(bars, 290);
        colour = &MContentReference::Place(
            *new MColorSelectButton(*window, MStringT<60>("Colour"), MTypeStorage<MColor, MColor const&>(Original)),
            MRectT<int>(10, 260, 89, 289));
        colour->OnChange.Add(&colourChanges, &Changes::On);
        host = display.CreateHostParent(560, 300);
        window->MakeWindow(nullptr, MStringT<60>("Editor"), 1, {0, 0}, {560, 300}, 1);
        window->SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(host)), nullptr);
        window->Show();
        window->OnDestroy.Add(&kept, &KeptWindow::OnEditorGone);
        gui.Settle();
        for (MGraphEditor* editor : {envelopeEditor, barEditor})
        {
            // A field of 101 x 101 pixels: one pixel is 0.01 of the view.
            editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
            editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        }
        window->InitializeAllControls();
        bars.Zoomed(*barEditor);
        MWindows::RightClickDefault = false;
        MWindows::Instance->OnNotify.Add(&watchdog, &Watchdog::OnTick);
        Round();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
        ready = fonts && d != nullptr && gui.WaitFor([&] { return display.IsMapped(d->View); }) &&
                envelopeEditor->field.x2 - envelopeEditor->field.x1 == 100 &&
                barEditor->field.x2 - barEditor->field.x1 == 100 && MModalRun::IsModeless(*colour);
        origin = display.OnRoot(*window);
    }
    ~Scene()
    {
        MWindows::Instance->OnNotify.Delete(&watchdog);
        display.WarpPointer(0, 0);
        window.reset();
        gui.Settle();
        MWindows::RightClickDefault = false;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    MGraphEditor* Editor(MGraph& graph, int x)
    {
        auto* const editor = new MGraphEditor(*window, MStringT<60>("Graph"));
        editor->Set(CF::AutoSize, false);
        editor->Position = {x, 10};
        editor->Size = {240, 240};
        editor->AddGraph(graph, 1);
        return editor;
    }
    // One round of the host's loop: the GUI timer's tick, then the window
    // system's events.
    void Round()
    {
        watchdog.ours = true;
        gui.Tick();
        watchdog.ours = false;
    }
    // Rounds of the host's loop until done holds, within five seconds.
    bool Until(std::function<bool()> const& done)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            Round();
            gui.Settle();
            if (done())
                return true;
        }
        return false;
    }
    void Click(V at, int button)
    {
        display.WarpPointer(at.x, at.y);
        gui.Settle();
        display.FakeButton(button, true);
        gui.Settle();
        display.FakeButton(button, false);
        gui.Settle();
    }
    // A left click at the centre of control in window (a window of ours on
    // the screen).
    void ClickOn(MControl& shown, MControl& control)
    {
        V const at = display.OnRoot(shown);
        Click({at.x + control.WindowPosition.x + control.Size.x / 2,
               at.y + control.WindowPosition.y + control.Size.y / 2},
              1);
    }
    // A left click on the button of shown whose text is text; false when
    // it has none.
    bool ClickButton(MControl& shown, char const* text)
    {
        MControl* const button = MDialogScript::FindButton(shown, text);
        if (button == nullptr || button->Size.x <= 0)
            return false;
        ClickOn(shown, *button);
        return true;
    }
    // A left click on the item of value in the menu shown now.
    bool ChooseInMenu(long long value)
    {
        MMenu* const menu = Shown<MMenu>(display);
        if (menu == nullptr)
            return false;
        V const at = display.OnRoot(*menu);
        for (int i = 0; i < menu->GetItemCount(); ++i)
            if (menu->GetMenuItem(i)->Value == value)
            {
                MRectT<int> const row = menu->GetItemRect(i);
                Click({at.x + (row.x1 + row.x2) / 2, at.y + (row.y1 + row.y2) / 2}, 1);
                return true;
            }
        return false;
    }
    // A right click at (u, v) of an editor's field, both 0..1 from its
    // bottom left.
    void RightClick(MGraphEditor& editor, double u, double v)
    {
        Click({origin.x + editor.WindowPosition.x + editor.field.x1 + int(u * 100),
               origin.y + editor.WindowPosition.y + editor.field.y2 - int(v * 100)},
              3);
    }
    // The envelope's context window for the middle point.
    bool OpenContextWindow()
    {
        RightClick(*envelopeEditor, 0.5, 0.6);
        return Until([&] { return Shown<MEnvelopeGraphMenu>(display) != nullptr; });
    }
    // A click on the control of the context window shown now named name,
    // or else on its button of that text.
    bool ClickInContextWindow(char const* name)
    {
        MEnvelopeGraphMenu* const menu = Shown<MEnvelopeGraphMenu>(display);
        if (menu == nullptr)
            return false;
        MControl* control = MDialogScript::Find(*menu, name);
        if (control == nullptr)
            control = MDialogScript::FindButton(*menu, name);
        if (control == nullptr || control->Size.x <= 0)
            return false;
        ClickOn(*menu, *control);
        return true;
    }
    MEnvelope& Points() { return *envelope.GetEnvelope(); }
    // The signal generator's window made by make, owned by the editor's
    // window, shown, and its button named button clicked: true once the
    // audio file window shows.
    bool OpenAudioWindow(std::function<MControl*(Scene&)> const& make, char const* button)
    {
        kept.window.reset(make(*this));
        kept.window->Show();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*kept.window);
        if (d == nullptr || !Until([&] { return display.IsMapped(d->Frame); }))
            return false;
        MControl* const load = MDialogScript::Find(*kept.window, button);
        if (load == nullptr || load->Size.x <= 0)
            return false;
        ClickOn(*kept.window, *load);
        return Until([&] { return Shown<MFileDialog>(display) != nullptr; });
    }
    // The file of the folder named name chosen in the audio file window
    // shown now, and its "Ok" clicked.
    bool ChooseAudioFile(char const* name)
    {
        MFileDialog* const dialog = Shown<MFileDialog>(display);
        if (dialog == nullptr)
            return false;
        dialog->Selector->SetFilePath(MTestText::Owned((folder / name).string()));
        Round();
        return MTestText::Str(dialog->GetFilePath()) == (folder / name).string() && ClickButton(*dialog, "Ok");
    }
    // The moment the answer is due.
    void Mark() { colourChangesReached = colourChanges.count; }

    static inline MColor const Original{200, 40, 40, 255};
    static constexpr int ToneLength = 9000;
    MX11TestDisplay display;
    MX11TestGui gui;
    bool fonts = false;
    fs::path folder;
    MEnvelopeGraph envelope;
    MStepSequencerGraph bars;
    int barCount = 4;
    MArray<double, 32, 0> barValues;
    std::unique_ptr<MControl> window;
    MGraphEditor* envelopeEditor = nullptr;
    MGraphEditor* barEditor = nullptr;
    MColorSelectButton* colour = nullptr;
    xcb_window_t host = 0;
    V origin{-1, -1};
    Watchdog watchdog;
    MOscillator oscillator;
    KeptWindow kept;
    Changes colourChanges;
    // The colour's change events when the answer was due (Mark).
    int colourChangesReached = 0;
    bool ready = false;
};

// A window run: the gesture that opens it (true once its window shows),
// what the user does in it until the last window asked for is open (the
// one the answer or the destruction meets), the answer, and whether the
// answer acted or nothing did.
struct Case
{
    char const* name;
    std::function<bool(Scene&)> open;
    std::function<bool(Scene&)> reachLast;
    std::function<bool(Scene&)> answer;
    std::function<bool(Scene&)> acted;
    std::function<bool(Scene&)> untouched;
};

bool Always(Scene&)
{
    return true;
}

bool EnvelopeAsBuilt(Scene& s)
{
    MEnvelope& e = s.Points();
    return e.items.GetCount() == 3 && e.overrideUnitsX == 0 && e.items.Point(1).y == 0.6;
}

std::vector<Case> Cases()
{
    return {
        {"the bar graph's menu: Default value",
         [](Scene& s)
         {
             s.RightClick(*s.barEditor, 0.6, 0.5);
             return s.Until([&] { return Shown<MMenu>(s.display) != nullptr; });
         },
         Always, [](Scene& s) { return s.ChooseInMenu(1); }, [](Scene& s) { return s.barValues[2] == 0.5; },
         [](Scene& s)
         {
             return s.barValues[2] == -0.75;
         }},
        {"the envelope's context window: Clear points", [](Scene& s) { return s.OpenContextWindow(); }, Always,
         [](Scene& s) { return s.ClickInContextWindow("Clear points"); },
         [](Scene& s) { return s.Points().items.GetCount() == 2 && s.Points().items.Point(1).x == 0.8; },
         EnvelopeAsBuilt},
        {"the context window's units menu: 5", [](Scene& s) { return s.OpenContextWindow(); },
         [](Scene& s)
         {
             // The units button is an icon, drawn at no size by the test
             // style: its click handler runs for it.
             MEnvelopeGraphMenu* const menu = Shown<MEnvelopeGraphMenu>(s.display);
             MControl* const button = menu != nullptr ? MDialogScript::Find(*menu, "SnapX") : nullptr;
             if (button == nullptr)
                 return false;
             MOnNotifyParams click(nullptr, button, 0);
             menu->OnUnitsOverride(click);
             return s.Until([&] { return Shown<MMenu>(s.display) != nullptr; });
         },
         [](Scene& s) { return s.ChooseInMenu(5); }, [](Scene& s) { return s.Points().overrideUnitsX == 5; },
         EnvelopeAsBuilt},
        {"the context window's step editor: Ok", [](Scene& s) { return s.OpenContextWindow(); },
         [](Scene& s)
         {
             return s.ClickInContextWindow("Step sequencer") &&
                    s.Until([&] { return Shown<MStepSequencerEditor>(s.display) != nullptr; });
         },
         [](Scene& s)
         {
             MStepSequencerEditor* const editor = Shown<MStepSequencerEditor>(s.display);
             return editor != nullptr && s.ClickButton(*editor, "Ok");
         },
         [](Scene& s)
         {
             // Eight steps of the base level replace the points, and Ok
             // ends the context window too.
             return s.envelope.stepCount == 8 && s.Points().items.GetCount() > 3 &&
                    Shown<MEnvelopeGraphMenu>(s.display) == nullptr;
         },
         EnvelopeAsBuilt},
        {"the context window's CSV import: Ok, then the message closed", [](Scene& s) { return s.OpenContextWindow(); },
         [](Scene& s)
         {
             if (!s.ClickInContextWindow("Import CSV"))
                 return false;
             if (!s.Until([&] { return Shown<MFileDialog>(s.display) != nullptr; }))
                 return false;
             MFileDialog& dialog = *Shown<MFileDialog>(s.display);
             dialog.SetSubPath(MTestText::Owned(s.folder.string()), 1);
             if (dialog.FileNameEdit != nullptr)
                 dialog.FileNameEdit->SetText(MStringT<60>("points.csv"));
             s.Round();
             return true;
         },
         [](Scene& s)
         {
             MFileDialog* const dialog = Shown<MFileDialog>(s.display);
             if (dialog == nullptr || !s.ClickButton(*dialog, "Ok"))
                 return false;
             if (!s.Until([&] { return Shown<MMessageDialogWindow>(s.display) != nullptr; }))
                 return false;
             MMessageDialogWindow& message = *Shown<MMessageDialogWindow>(s.display);
             return MDialogScript::Look(message).message == "2 points have been imported." &&
                    s.ClickButton(message, "Close");
         },
         [](Scene& s)
         {
             MEnvelope& e = s.Points();
             return e.items.GetCount() == 2 && e.items.Point(0).x == 0.1 && e.items.Point(1).y == 0.2;
         },
         EnvelopeAsBuilt},
        {"the context window's expression evaluator: a formula, then Ok",
         [](Scene& s) { return s.OpenContextWindow(); },
         [](Scene& s)
         {
             if (!s.ClickInContextWindow("Expression evaluator") ||
                 !s.Until([&] { return Shown<MExpressionEvaluator>(s.display) != nullptr; }))
                 return false;
             // The formula set as typed: the curve follows it at once.
             MExpressionEvaluator& evaluator = *Shown<MExpressionEvaluator>(s.display);
             evaluator.Edit->SetText(MStringT<60>("x"));
             MOnNotifyParams typed(nullptr, evaluator.Edit, 0);
             evaluator.OnExpressionChange(typed);
             return s.Points().items.GetCount() == MExpressionEvaluator::DefaultCount;
         },
         [](Scene& s)
         {
             MExpressionEvaluator* const evaluator = Shown<MExpressionEvaluator>(s.display);
             return evaluator != nullptr && s.ClickButton(*evaluator, "Ok");
         },
         // At the close the context window (open on) takes the new points:
         // none is selected, so all of them.
         [](Scene& s)
         {
             MEnvelopeGraphMenu* const menu = Shown<MEnvelopeGraphMenu>(s.display);
             return Shown<MExpressionEvaluator>(s.display) == nullptr &&
                    s.Points().items.GetCount() == MExpressionEvaluator::DefaultCount &&
                    (menu == nullptr || menu->GetItems().GetCount() == MExpressionEvaluator::DefaultCount);
         },
         // Until then it still names the point clicked.
         [](Scene& s)
         {
             MEnvelopeGraphMenu* const menu = Shown<MEnvelopeGraphMenu>(s.display);
             return menu == nullptr || menu->GetItems().GetCount() == 1;
         }},
        {"the level analyzer's audio file window: a file, then Ok", [](Scene& s) { return s.OpenContextWindow(); },
         [](Scene& s)
         {
             return s.ClickInContextWindow("Analyse audio") &&
                    s.Until([&] { return Shown<MSampleLevelAnalyzer>(s.display) != nullptr; }) &&
                    s.ClickButton(*Shown<MSampleLevelAnalyzer>(s.display), "Load file") &&
                    s.Until([&] { return Shown<MFileDialog>(s.display) != nullptr; });
         },
         // The file chosen and loaded when its window has closed, then the
         // analyzer closed (its caption's close button), which lies over the
         // context window.
         [](Scene& s)
         {
             MSampleLevelAnalyzer* const analyzer = Shown<MSampleLevelAnalyzer>(s.display);
             if (analyzer == nullptr || !s.ChooseAudioFile("level.wav") ||
                 !s.Until([&] { return analyzer->HasSample(); }))
                 return false;
             analyzer->CloseWindow();
             return true;
         },
         // A second from 0 to the end mark at 1 s, one point per 10 ms
         // (80 samples): 100 points of one level.
         [](Scene& s)
         {
             MEnvelope& e = s.Points();
             if (e.items.GetCount() != 100)
                 return false;
             for (int i = 1; i < 100; ++i)
                 if (e.items.Point(i).y != e.items.Point(0).y)
                     return false;
             return true;
         },
         EnvelopeAsBuilt},
        {"the advanced settings' audio file window: a file, then Ok",
         [](Scene& s)
         {
             return s.OpenAudioWindow(
                 [](Scene& t) { return new MOscillatorEditorAdvanced(t.oscillator, t.gui.root, t.window.get()); },
                 "Load");
         },
         Always, [](Scene& s) { return s.ChooseAudioFile("tone.wav"); },
         [](Scene& s) { return s.oscillator.settingsNormal.customSamplePresent != 0; },
         [](Scene& s)
         {
             return s.oscillator.settingsNormal.customSamplePresent == 0;
         }},
        {"the harmonics generator's audio file window: a file, then Ok",
         [](Scene& s)
         {
             return s.OpenAudioWindow(
                 [](Scene& t)
                 { return new MOscillatorEditorHarmonicsGenerator(t.oscillator, t.gui.root, t.window.get(), nullptr); },
                 "File");
         },
         Always, [](Scene& s) { return s.ChooseAudioFile("tone.wav"); },
         // The analysis buffer holds the file, named by its path.
         [](Scene& s)
         {
             return s.oscillator.loadedSample.GetLength() == Scene::ToneLength &&
                    MTestText::Str(s.oscillator.sampleFilePath) == (s.folder / "tone.wav").string();
         },
         [](Scene& s)
         {
             return s.oscillator.loadedSample.GetLength() == 0 && s.oscillator.sampleFilePath.IsEmpty();
         }},
        {"the colour selector: an edit, then Ok",
         [](Scene& s)
         {
             s.ClickOn(*s.window, *s.colour);
             return s.Until([&] { return Shown<MColorEditor>(s.display) != nullptr; });
         },
         [](Scene& s)
         {
             MColorEditor& editor = *Shown<MColorEditor>(s.display);
             V const at = s.display.OnRoot(editor);
             s.Click({at.x + editor.Field->WindowPosition.x + 30, at.y + editor.Field->WindowPosition.y + 200}, 1);
             return s.Until([&] { return s.colour->GetColor().GetWord() != Scene::Original.GetWord(); });
         },
         [](Scene& s)
         {
             MColorEditor* const editor = Shown<MColorEditor>(s.display);
             return editor != nullptr && s.ClickButton(*editor, "Ok");
         },
         // The edited colour kept, with the closing change event.
         [](Scene& s)
         {
             return s.colour->GetColor().GetWord() != Scene::Original.GetWord() &&
                    s.colourChanges.count == s.colourChangesReached + 1;
         },
         // No change since the answer was due, the live edit kept (unless
         // the button is gone).
         [](Scene& s)
         {
             return s.colourChanges.count == s.colourChangesReached &&
                    (s.window == nullptr || s.colour->GetColor().GetWord() != Scene::Original.GetWord());
         }},
    };
}

// The case's windows opened up to the last one, in a scene that came out
// as it should; a failure when they did not stay open (a nested loop's
// window is cancelled by the watchdog).
bool Reach(Scene& s, Case const& c)
{
    if (!s.ready)
    {
        ADD_FAILURE() << "an embedded window with 101-pixel fields";
        return false;
    }
    if (c.open(s) && c.reachLast(s))
        return true;
    ADD_FAILURE() << "the window did not stay open";
    return false;
}

// body for every case, each in a scene of its own with its windows open up
// to the last one, none of them in a nested loop.
void ForEachCase(std::function<void(Scene&, Case const&)> const& body)
{
    for (Case const& c : Cases())
    {
        SCOPED_TRACE(c.name);
        Scene s;
        bool const reached = Reach(s, c);
        EXPECT_FALSE(s.watchdog.nested) << "no nested loop";
        if (!reached)
            continue;
        EXPECT_GE(MModalRun::GetOpenCount(), 1);
        body(s, c);
    }
}
} // namespace X11GraphWindowsInsideAHostTest

class X11GraphWindowsInsideAHost : public MX11Test
{
};

// Each window opens without a nested loop: the opening call has returned
// with the window shown, the host's rounds go on and serve the GUI timer,
// and the answer acts when the window closes, leaving no run open.
TEST_F(X11GraphWindowsInsideAHost, EachWindowLeavesTheHostLoopTurningAndItsAnswerActsAtTheClose)
{
    namespace T = X11GraphWindowsInsideAHostTest;
    T::ForEachCase(
        [](T::Scene& s, T::Case const& c)
        {
            int const open = MModalRun::GetOpenCount();
            int const served = s.watchdog.served;
            for (int i = 0; i < 5; ++i)
                s.Round();
            EXPECT_EQ(s.watchdog.served, served + 5) << "the host's loop serves the GUI timer";
            EXPECT_EQ(MModalRun::GetOpenCount(), open) << "still open";
            s.Mark();
            EXPECT_TRUE(c.untouched(s)) << "nothing before the answer";
            ASSERT_TRUE(c.answer(s));
            EXPECT_TRUE(s.Until([&] { return c.acted(s); })) << "the answer acts";
            // The context window stays open after its own commands: closed
            // here, it applies nothing more.
            if (auto* const menu = T::Shown<MEnvelopeGraphMenu>(s.display))
                s.ClickButton(*menu, "Close");
            EXPECT_TRUE(s.Until([] { return MModalRun::GetOpenCount() == 0 && T::ModalWindows() == 0; }));
            EXPECT_TRUE(c.acted(s));
            EXPECT_FALSE(s.watchdog.nested) << "no nested loop";
        });
}

// The editor's window destroyed (the host closing the editor) while the
// last window is open: every window it opened goes with it, no answer runs
// on freed memory, nothing acts.
TEST_F(X11GraphWindowsInsideAHost, TheEditorClosedWhileAWindowIsOpenLeavesNothingRunning)
{
    namespace T = X11GraphWindowsInsideAHostTest;
    T::ForEachCase(
        [](T::Scene& s, T::Case const& c)
        {
            s.Mark();
            s.window.reset();
            s.gui.Settle();
            EXPECT_EQ(MModalRun::GetOpenCount(), 0);
            EXPECT_EQ(T::ModalWindows(), 0);
            for (int i = 0; i < 5; ++i)
                s.Round();
            s.gui.Settle();
            EXPECT_TRUE(c.untouched(s));
            EXPECT_FALSE(s.watchdog.nested);
        });
}

// A question, a message and an audio file window opened inside the host
// run modeless and are kept above the editor: each window's frame is
// transient for the host's top-level window, so that the window manager
// never puts it behind the editor.
TEST_F(X11GraphWindowsInsideAHost, QuestionsMessagesAndFileWindowsAreTransientForTheHostsWindow)
{
    namespace T = X11GraphWindowsInsideAHostTest;
    struct Row
    {
        char const* what;
        std::function<void(MControl&)> open;
    } const rows[] = {
        {"a question",
         [](MControl& opener)
         {
             MAskYesNo(opener, MContent(MStringT<60>("Replace?"), MSet<char>()), 1, MStringT<60>(), [](bool) {});
         }},
        {"a message",
         [](MControl& opener)
         {
             MShowError(opener, MContent(MStringT<60>("Failed."), MSet<char>()), MStringT<60>());
         }},
        {"an audio file window",
         [](MControl& opener)
         {
             MFileDialog::AskAudioFile(opener, MStringT<60>(), MStringT<60>(), MStringT<60>("/"), {});
         }},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        T::Scene s;
        ASSERT_TRUE(s.ready);
        r.open(*s.envelopeEditor);
        ASSERT_TRUE(s.Until([&] { return T::ModalWindows() == 1 && MModalRun::GetOpenCount() == 1; }))
            << "open and modeless";
        MControl* shown = nullptr;
        for (int i = 0; i < MWindows::Instance->Windows.GetCount(); ++i)
            if (MWindows::Instance->Windows[i]->Has(T::CF::Modal))
                shown = MWindows::Instance->Windows[i];
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*shown);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(s.Until([&] { return s.display.IsMapped(d->Frame); }));
        EXPECT_EQ(s.display.Property(d->Frame, XCB_ATOM_WM_TRANSIENT_FOR), std::vector<std::uint32_t>{s.host});
        shown->EndModal(MModalValue::Cancel);
        EXPECT_TRUE(s.Until([] { return MModalRun::GetOpenCount() == 0 && T::ModalWindows() == 0; }));
        EXPECT_FALSE(s.watchdog.nested);
    }
}

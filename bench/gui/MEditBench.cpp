// The text entry field with 65,536 characters of text in DejaVu Sans.
//
// MultiLineKeystroke: one keystroke in a word-wrapped multi-line field of
// 300 x 200 pixels, the caret in the middle of the text: alternately a
// typed letter and Backspace (each rebuilds the line list in full, keeps
// the caret visible and repaints). The ratio "vs_width" is the time of one
// MFont::GetTextWidth of the whole text over the keystroke's (0.5 would
// mean the keystroke costs twice that measurement).
//
// SingleLinePaint: PaintControl of a single-line field of 300 x 20 pixels
// holding the same text, the caret at its end. The ratio "vs_width" is the
// same measurement over the paint's.
#include "text/MEdit.h"

#include "core/MRenderer.h"
#include "fonts/MFont.h"
#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <string>

#include "../audio/AudioBenchSupport.h"

namespace MEditBench
{
MStringT<60> LongText()
{
    static char const* const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    std::string text;
    for (int i = 0; text.size() < 65536; ++i)
    {
        text += words[i % 8];
        text += ' ';
    }
    text.resize(65536);
    MStringT<60> out;
    for (char c : text)
        out << MChar(char16_t(c));
    return out;
}

MEdit& Field(MControlTestRig& rig, bool multiLine, MVector2DT<int> size)
{
    MEdit& edit = multiLine ? *new MEditMultiLine(*rig.Window, MStringT<60>("E"))
                            : *new MEdit(*rig.Window, MStringT<60>("E"), MStringT<60>(), 0);
    edit.Set(MControl::ControlFlag::AutoSize, false);
    edit.Position = {0, 0};
    edit.Size = size;
    return edit;
}

void MultiLineKeystroke(benchmark::State& state)
{
    MControlTestRig rig({320, 220});
    if (!rig.LoadFonts())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    MEdit& edit = Field(rig, true, {300, 200});
    rig.Initialize();
    MStringT<60> const text = LongText();
    edit.SetText(text);
    edit.SetTextCursorPos(text.GetLength() / 2);
    MFont& font = *edit.GetFontObject();
    bool typed = false;
    auto const keystroke = [&]
    {
        MSystemEventParams event;
        if (typed)
        {
            event.type = MSystemEventParams::KeyDown;
            event.key = MSystemEventParams::KeyBackspace;
        }
        else
        {
            event.type = MSystemEventParams::Character;
            event.character = u'x';
        }
        typed = !typed;
        benchmark::DoNotOptimize(edit.Event(event));
        // The queued change notifications are not the keystroke's cost.
        MEventProcessor::Global.ExecuteEvents();
    };
    auto const reference = [&]
    {
        benchmark::DoNotOptimize(font.GetTextWidth(text));
    };
    for (auto _ : state)
        keystroke();
    AudioBench::ReportRatio(state, "vs_width", keystroke, reference, 50);
}

void SingleLinePaint(benchmark::State& state)
{
    MControlTestRig rig({320, 40});
    if (!rig.LoadFonts())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    MEdit& edit = Field(rig, false, {300, 20});
    rig.Initialize();
    MStringT<60> const text = LongText();
    edit.SetText(text);
    edit.SetTextCursorPos(text.GetLength());
    edit.SetFocus();
    MRenderer& renderer = *rig.Window->Renderer;
    MFont& font = *edit.GetFontObject();
    auto const paint = [&]
    {
        renderer.PaintControl(edit, MRectT<int>(0, 0, 299, 19));
        benchmark::ClobberMemory();
    };
    auto const reference = [&]
    {
        benchmark::DoNotOptimize(font.GetTextWidth(text));
    };
    for (auto _ : state)
        paint();
    AudioBench::ReportRatio(state, "vs_width", paint, reference, 50);
}

BENCHMARK(MultiLineKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(SingleLinePaint)->Unit(benchmark::kMicrosecond);
} // namespace MEditBench

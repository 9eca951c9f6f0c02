// The signal generator editor beside an audio thread that plays its
// generator the way the LFO does: per block, under the render lock taken
// only when free, a render when the generator is marked changed, the
// table read and the playing position published. The editor meanwhile
// changes the shape, the depths and the mode, announces changes and paints.
// Meant for the thread sanitizer tree; in the others it checks that the
// table stays finite and the position readable.
#include "graphs/oscillator/MOscillatorEditor.h"

#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "events/MRealTimeScope.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "threads/MSynchronizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace MOscillatorEditorThreadsTest
{
TEST(MOscillatorEditorThreads, AnAudioThreadPlaysTheGeneratorWhileTheEditorChangesShapeAndMode)
{
    MControlTestRig rig({400, 300});
    auto* const editor = new MOscillatorEditor(*rig.Window, MStringT<60>("Generator"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Size = {400, 300};
    rig.Initialize();
    MOscillator& oscillator = editor->GetOscillator();
    MControl* const quick[] = {MDialogScript::Find(*editor, "sin"), MDialogScript::Find(*editor, "saw"),
                               MDialogScript::Find(*editor, "rect"), MDialogScript::Find(*editor, "tri")};
    for (MControl* control : quick)
        ASSERT_NE(control, nullptr);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            MRealTimeScope realTime;
            double phase = 0.0;
            while (!done.load(std::memory_order_acquire))
            {
                MSynchronizer* const lock = oscillator.GetRenderLock();
                if (lock != nullptr && !lock->Enter(false))
                {
                    std::this_thread::yield();
                    continue;
                }
                if (oscillator.changed.load(std::memory_order_acquire) && oscillator.Initialize())
                    oscillator.changed.store(0, std::memory_order_release);
                float const* const table = oscillator.GetTable();
                for (int i = 0; i < 64; ++i)
                {
                    phase += 1.0 / 700.0;
                    phase -= std::floor(phase);
                    if (!std::isfinite(table[int(phase * 8192.0) % 8192]))
                        finite.store(false, std::memory_order_relaxed);
                }
                oscillator.highlightPosition.store(phase, std::memory_order_relaxed);
                if (lock != nullptr)
                    lock->Exit();
                oscillator.NotifyHighlightPosition();
                blocks.fetch_add(1, std::memory_order_relaxed);
                std::this_thread::yield();
            }
        });

    for (int i = 0; i < 120; ++i)
    {
        MOnNotifyParams click(nullptr, quick[i % 4]);
        editor->OnSetShape(click);
        editor->customValue.SetValue((i % 5) * 0.2);
        editor->customKnob->ExecuteOnChangeImmediately();
        if (i % 10 == 9)
        {
            MOnNotifyParams mode(nullptr, (i / 10) % 2 == 0 ? editor->harmonicsModeButton : editor->normalModeButton);
            editor->OnModeChange(mode);
        }
        oscillator.SetChanged();
        if (i % 20 == 0)
        {
            rig.Pump();
            rig.Paint();
        }
    }
    // Let the audio thread see the last change.
    while (blocks.load(std::memory_order_relaxed) < 50)
        std::this_thread::yield();
    done.store(true, std::memory_order_release);
    audio.join();
    rig.Pump();
    EXPECT_TRUE(finite.load());
    double const position = oscillator.highlightPosition.load(std::memory_order_relaxed);
    EXPECT_GE(position, 0.0);
    EXPECT_LT(position, 1.0);
}
} // namespace MOscillatorEditorThreadsTest

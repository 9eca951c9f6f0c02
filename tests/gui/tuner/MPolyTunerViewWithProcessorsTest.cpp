// The tuner view with its own tuners: the view shows its two members, the
// plug-in core's hooks reach them, and the feed allocates nothing and
// feeds only what the view's switches let through.
#include "tuner/MPolyTunerViewWithProcessors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/MTunerViewSlot.h"
#include "support/realtime/MAllocationTrap.h"

namespace MPolyTunerViewWithProcessorsTest
{

// Feeds seconds of a 220 Hz tone with its harmonics through the core's
// hook; the allocations counted while feeding.
long FeedThroughTheHook(MPolyTunerViewWithProcessors& view, double seconds)
{
    std::vector<float> block(64);
    int const blocks = int(seconds * 48000 / 64);
    MAllocationTrap trap;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 64; ++i)
        {
            double const t = (b * 64 + i) / 48000.0;
            double v = 0;
            for (int h = 1; h <= 8; ++h)
                v += 0.1 / h * std::sin(2 * 3.141592653589793 * h * 220.0 * t);
            block[size_t(i)] = float(v);
        }
        MTunerViewServices::Installed.Get()->Feed(view, block.data(), 64);
    }
    return trap.GetCount();
}

TEST(TunerViewWithProcessors, TheViewShowsItsOwnTunersAndTheHooksReachThem)
{
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    auto* view = new MPolyTunerViewWithProcessors(window, MStringT<60>(""));
    EXPECT_EQ(view->singleTuner, &view->tuner);
    EXPECT_EQ(view->polyTuner, &view->polyTunerProcessor);
    MTunerViewServices* const services = MTunerViewServices::Installed.Get();
    ASSERT_NE(services, nullptr);
    view->referenceFrequency = 440;
    services->Initialize(*view, 48000);
    EXPECT_EQ(view->tuner.frameSize, 4096);
    EXPECT_EQ(view->polyTunerProcessor.frameSize, 16384);

    // Switched off: nothing is fed.
    view->SetFlag(MPolyTunerView::TunerOn, false);
    FeedThroughTheHook(*view, 0.05);
    EXPECT_EQ(view->tuner.fillPosition, 0);
    EXPECT_EQ(view->polyTunerProcessor.fillPosition, 0);
    // The note view alone: only the single tuner. Its frames also give this
    // thread the pooled scratch block of the pitch detector's
    // autocorrelation, which a thread takes once, at its first frame.
    view->SetFlag(MPolyTunerView::TunerOn, true);
    view->SetFlag(MPolyTunerView::NoteViewOnly, true);
    FeedThroughTheHook(*view, 0.2);
    EXPECT_NE(view->tuner.fillPosition, 0);
    EXPECT_EQ(view->polyTunerProcessor.fillPosition, 0);
    // Both, without a single allocation on the feeding thread.
    view->SetFlag(MPolyTunerView::NoteViewOnly, false);
    long const allocations = FeedThroughTheHook(*view, 1.0);
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations, 0);
    }
    double f = 0, d = 0;
    MStringT<60> note;
    ASSERT_TRUE(view->tuner.GetState(f, d, note));
    EXPECT_NEAR(f, 220, 0.5);
    // The poly tuner analysed frames of the tone: its harmonics are peaks.
    EXPECT_GE(view->polyTunerProcessor.transformer.peakCount, 8);
    services->Destroy(view);
    EXPECT_EQ(window.SubControls.GetCount(), 0);
}

} // namespace MPolyTunerViewWithProcessorsTest

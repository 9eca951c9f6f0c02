// The product's own editor, every control of the shipped definition on the
// shipped skin, repainted in full at 1024 x 384 and at 2048 x 768, against
// pixman's bilinear scaled composite (SRC) of the background alone onto
// the same size. Goals beside the ratio: under 10 ms at 1024 wide, under
// 25 ms at 2048.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "MPluginCreateParams.h"
#include "bitmap/MBitmapRepository.h"
#include "custom/MCustomPlugin.h"
#include "plugin/MCustomEditor.h"
#include "support/gui/MControlTestRig.h"
#include "threads/MLock.h"

#include "../audio/AudioBenchSupport.h"

#ifdef DRIFT_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace MProductEditorBenchFile
{
namespace
{
// Builds a window rig, a plugin and its editor, then times full paints of that editor. The same
// paint closure feeds the benchmark loop and, where pixman is present, the ratio against one
// background composite, so both figures measure identical work. The inner scope ends before the
// event lock is detached, so the plugin and rig are destroyed with it still attached.
void ProductEditorRepaintAgainstPixman(benchmark::State& state)
{
    int const width = static_cast<int>(state.range(0));
    // Multiplying first keeps the integer division exact: 1024 * 768 / 2048 = 384, whereas 1024 /
    // 2048 would truncate to 0.
    int const height = width * 768 / 2048;
    static MLock eventLock;
    MEventSynchronizer::AttachEventLock(&eventLock);
    {
        MControlTestRig rig(MVector2DT<int>(width, height));
        static MPluginCreateParams params(nullptr, "BenchPlugin", "Bench");
        MCustomPlugin plugin{params};
        plugin.InitializePlugin();
        MControl* const editor = plugin.CreatePluginWindowObject(*rig.Window, MStringT<60>("Editor"));
        editor->Size = {width, height};
        rig.Initialize();
        rig.Window->InitializeAllControls();
        auto const ours = [&]
        {
            rig.Paint();
            // Makes the compiler treat the painted pixels as observed, so the writes can't be
            // optimised away.
            benchmark::ClobberMemory();
        };
        for (auto _ : state)
            ours();
        // Items are pixels, so the reported rate compares across both sizes.
        state.SetItemsProcessed(state.iterations() * width * height);
        state.counters["goal_ms"] = width <= 1024 ? 10.0 : 25.0;
#ifdef DRIFT_HAVE_PIXMAN
        MBitmap& background = MGlobalBitmapRepository().Get(MStringT<60>("plugin"))->bitmap;
        MBitmap target(MVector2DT<int>(width, height));
        // Bytes R, G, B, A are the little-endian word a8b8g8r8.
        pixman_image_t* const from =
            pixman_image_create_bits(PIXMAN_a8b8g8r8, background.Width, background.Height,
                                     reinterpret_cast<std::uint32_t*>(background.Pixels), background.Width * 4);
        pixman_image_t* const to = pixman_image_create_bits(PIXMAN_a8b8g8r8, width, height,
                                                            reinterpret_cast<std::uint32_t*>(target.Pixels), width * 4);
        pixman_transform_t transform;
        // The transform maps target coordinates to source coordinates, hence source over target: a
        // background twice the target's width gives 2.0. The width's factor serves both axes.
        double const scale = double(background.Width) / double(width);
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
        pixman_image_set_transform(from, &transform);
        pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // Bilinear samples at the border can reach outside the source; padding repeats the edge
        // pixels instead of blending in transparency.
        pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
        AudioBench::ReportRatio(
            state, "vs_pixman_background_src", ours,
            [&]
            {
                pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, height);
                benchmark::ClobberMemory();
            },
            3);
        pixman_image_unref(to);
        pixman_image_unref(from);
#endif
        // The editor is deleted by hand while its plugin and window still exist.
        delete editor;
        plugin.DestroyPlugin();
    }
    MEventSynchronizer::AttachEventLock(nullptr);
}
} // namespace
} // namespace MProductEditorBenchFile

BENCHMARK(MProductEditorBenchFile::ProductEditorRepaintAgainstPixman)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);

// The product editor's full repaint: the 2048 x 768 background shown at
// 1024 x 384 and at 2048 x 768, against pixman's bilinear scaled composite
// (SRC) of the same bitmap onto the same window size.
#include "plugin/MCustomEditor.h"

#include <benchmark/benchmark.h>

#include "MPluginCreateParams.h"
#include "bitmap/MBitmapRepository.h"
#include "drawer/MDrawerToMBitmap.h"
#include "support/gui/MTestGui.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"

#include "../audio/AudioBenchSupport.h"

#ifdef DRIFT_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace MCustomEditorBenchFile
{
namespace
{
// Times a full paint of a skinned editor into an off-screen bitmap, and the reference scaler on
// the same pixels. The background is a generated pattern registered by name, which the editor's
// definition refers to through its Background attribute. One lambda does the paint for both the
// timed loop and the ratio report, so both measure the same work. Without pixman only the paint
// itself is timed.
constexpr int DesignWidth = 2048, DesignHeight = 768;

// Builds the pattern on the first call only; later calls find it by name in the global repository,
// so both sizes share one bitmap and its creation stays outside the timed loop.
MBitmap& Background()
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    MStringT<60> const name("BenchEditorBackground");
    if (repository.Get(name) == nullptr)
    {
        auto* item = new MBitmapOnDemand;
        item->bitmap.Create({DesignWidth, DesignHeight});
        // The casts wrap modulo 256, so x = 100 gives red 300 - 256 = 44; alpha is opaque
        // throughout.
        for (int y = 0; y < DesignHeight; ++y)
            for (int x = 0; x < DesignWidth; ++x)
                item->bitmap.PixelAt(x, y) = MColor(std::uint8_t(x * 3), std::uint8_t(y * 5), std::uint8_t(x ^ y), 255);
        item->loaded = 1;
        repository.Add(name, item);
    }
    return repository.Get(name)->bitmap;
}

void CustomEditorRepaintAgainstPixman(benchmark::State& state)
{
    int const width = static_cast<int>(state.range(0));
    // Multiplying first matters in integer arithmetic: 1024 * 768 / 2048 = 384, while 768 / 2048
    // alone would be 0.
    int const height = width * DesignHeight / DesignWidth;
    // Static, so the attached address stays valid after this function returns and when it runs
    // again for the next size.
    static MLock eventLock;
    MEventSynchronizer::AttachEventLock(&eventLock);
    MTestGui gui;
    MPluginCreateParams params(MStringT<60>("BenchPlugin"), MStringT<60>("Bench"));
    MAudioPlugin plugin(params);
    // Must come before the editor loads its definition, which names this bitmap.
    MBitmap& background = Background();
    MXmlItem definition(MStringT<60>("plugin"));
    definition.SetAttribute(MStringT<24>("Background"), MVariant("BenchEditorBackground"));
    MAudioPlugin::MCustomEditor editor(gui.root, MStringT<60>("Editor"), plugin);
    editor.Load(&definition);
    editor.Size = {width, height};
    editor.InitializeControl();
    MBitmap target(MVector2DT<int>(width, height));
    MDrawerToMBitmap drawer(&target);
    auto const ours = [&]
    {
        editor.Paint(drawer);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * width * height);
#ifdef DRIFT_HAVE_PIXMAN
    // Bytes R, G, B, A are the little-endian word a8b8g8r8.
    pixman_image_t* const from =
        pixman_image_create_bits(PIXMAN_a8b8g8r8, DesignWidth, DesignHeight,
                                 reinterpret_cast<std::uint32_t*>(background.Pixels), DesignWidth * 4);
    // Wraps the target's own pixels, so both sides write the same memory. The stride is in bytes
    // and relies on rows without padding.
    pixman_image_t* const to = pixman_image_create_bits(PIXMAN_a8b8g8r8, width, height,
                                                        reinterpret_cast<std::uint32_t*>(target.Pixels), width * 4);
    pixman_transform_t transform;
    // Pixman's transform maps destination to source, hence 2048 / 1024 = 2 for the half-size
    // window.
    double const scale = double(DesignWidth) / double(width);
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    AudioBench::ReportRatio(
        state, "vs_pixman_bilinear_src", ours,
        [&]
        {
            pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, height);
            benchmark::ClobberMemory();
        },
        3);
    // Drops only the pixman wrappers; the pixels still belong to the two bitmaps.
    pixman_image_unref(to);
    pixman_image_unref(from);
#else
    static_cast<void>(background);
#endif
}
} // namespace
} // namespace MCustomEditorBenchFile

BENCHMARK(MCustomEditorBenchFile::CustomEditorRepaintAgainstPixman)->Arg(1024)->Arg(2048);

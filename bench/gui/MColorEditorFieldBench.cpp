// The colour editor field's refill per drag step: FillFieldBitmap of the
// 256 x 256 field in strip mode 0 (saturation across, value upwards, one
// hue). The ratio "vs_plain_loop" is the time of a plain loop of the same
// byte HSV formula into a buffer of the same size over the refill's (1
// would mean the refill costs no more than the bare arithmetic).
#include "coloreditor/MColorEditorField.h"

#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MColorEditorFieldBench
{
// The byte HSV formula written out once, hue fixed.
__attribute__((noinline)) void PlainField(std::uint32_t* out, unsigned hue)
{
    unsigned const x6 = hue * 6;
    unsigned const sector = x6 >> 8;
    unsigned const f = x6 & 255;
    for (unsigned y = 0; y < 256; ++y)
    {
        std::uint32_t* const row = out + (255 - y) * 256;
        unsigned const v = y;
        for (unsigned s = 0; s < 256; ++s)
        {
            unsigned r = v, g = v, b = v;
            if (s != 0)
            {
                unsigned const p = ((255 - s) * (v + 1)) >> 8;
                unsigned const q = ((255 - (((s + 1) * f) >> 8)) * (v + 1)) >> 8;
                unsigned const t = ((255 - (((255 - f) * (s + 1)) >> 8)) * (v + 1)) >> 8;
                switch (sector)
                {
                case 0:
                    r = v, g = t, b = p;
                    break;
                case 1:
                    r = q, g = v, b = p;
                    break;
                case 2:
                    r = p, g = v, b = t;
                    break;
                case 3:
                    r = p, g = q, b = v;
                    break;
                case 4:
                    r = t, g = p, b = v;
                    break;
                default:
                    r = v, g = p, b = q;
                    break;
                }
            }
            row[s] = r | g << 8 | b << 16 | 0xff000000u;
        }
    }
}

void FieldRefill(benchmark::State& state)
{
    MControlTestRig rig;
    MColorEditorField field(*rig.Window, MStringT<60>("field"));
    field.Hue = 100;
    std::vector<std::uint32_t> plain(256 * 256);
    auto const refill = [&]
    {
        field.FillFieldBitmap();
        benchmark::ClobberMemory();
    };
    auto const reference = [&]
    {
        PlainField(plain.data(), 100);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        refill();
    state.SetItemsProcessed(state.iterations() * 256 * 256);
    AudioBench::ReportRatio(state, "vs_plain_loop", refill, reference, 50);
}

BENCHMARK(FieldRefill)->Unit(benchmark::kMicrosecond);
} // namespace MColorEditorFieldBench

// The OpenGL drawer on Mesa (llvmpipe in an off-screen EGL context, on the
// calling thread), each with a ratio against a reference measured in the
// same run (reference time / ours; above 1 means ours is faster):
// - a 1000 x 700 frame of 50 panels (fill, outline, bitmap), 30 knobs
//   (disc, ring, bitmap and mask), 2 graphs (the area under a curve of 400
//   points and the curve two pixels wide) and 200 text labels
//   painted through the OpenGL drawer up to glFinish, against the same
//   calls through the software drawer into a bitmap (vs_software); the
//   counter second_frame_uploads is the number of texture uploads of a
//   frame after the first (0: unchanged images are not uploaded again);
// - the upload of a modified 2048 x 768 bitmap through the texture cache
//   against a bare glTexImage2D of the same bytes into one texture
//   (vs_glTexImage2D).
#include "MOffscreenGLContext.h"

#include "bitmap/MBitmap.h"
#include "drawer/MDrawerToMBitmap.h"
#include "fonts/MFont.h"
#include "text/MRenderingDrawer.h"
#include "geometry/MPolygon.h"
#include "mask/MAlphaMask.h"
#include "opengl/MDrawerOpenGL.h"
#include "opengl/MOpenGLFunctions.h"
#include "opengl/MOpenGLTexture.h"
#include "streams/MMemoryStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MDrawerOpenGLBench
{
constexpr int FrameWidth = 1000, FrameHeight = 700;

MOffscreenGLContext* Context()
{
    static std::unique_ptr<MOffscreenGLContext> context = []
    {
        auto made = std::make_unique<MOffscreenGLContext>();
        if (!made->IsValid() || !MOpenGLFunctions::LoadFramebufferFunctions(MOffscreenGLContext::GetProcAddress))
            made.reset();
        return made;
    }();
    return context.get();
}

struct Assets
{
    MBitmap panel, knob;
    MAlphaMask ring;
    MFont font;
    bool hasFont = false;

    Assets() : panel(MVector2DT<int>(90, 60)), knob(MVector2DT<int>(48, 48))
    {
        for (int y = 0; y < panel.Height; ++y)
            for (int x = 0; x < panel.Width; ++x)
                panel.PixelAt(x, y) = MColor(std::uint8_t(60 + x), std::uint8_t(70 + y), 90, 255);
        ring.Create(MVector2DT<int>(48, 48));
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
            {
                double const d = std::hypot(x - 23.5, y - 23.5);
                knob.PixelAt(x, y) = MColor(200, std::uint8_t(4 * x), std::uint8_t(4 * y), d < 22 ? 255 : 0);
                ring.At(x, y) = std::uint8_t(d > 18 && d < 22 ? 255 : 0);
            }
        std::string const path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (std::filesystem::exists(path))
        {
            MFont::Init();
            std::ifstream file(path, std::ios::binary);
            std::vector<char> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            MMemoryStream stream;
            stream.Write(bytes.data(), (long long)bytes.size());
            stream.Seek(0, MStream::FromStart);
            font.LoadFile(stream, 0, 0, -12.0, 0.0);
            hasFont = font.Processor != nullptr;
        }
    }
};

// The frame's calls; the software drawer has no text slot of its own yet,
// so its labels are the layout walker's glyph masks through its AlphaMask
// slot, which is what the OpenGL drawer's text slot does.
void PaintFrame(MDrawer& d, Assets& a, bool software)
{
    d.FillRectangle(MRectT<int>(0, 0, FrameWidth - 1, FrameHeight - 1), MColor(28, 30, 36, 255), MColorOp::Copy);
    for (int i = 0; i < 50; ++i)
    {
        int const x = 10 + (i % 10) * 98, y = 10 + (i / 10) * 110;
        d.FillRectangle(MRectT<int>(x, y, x + 92, y + 100), MColor(60, 64, 80, 200), MColorOp::AlphaBlend);
        d.Rectangle(MRectT<int>(x, y, x + 92, y + 100), MColor(120, 130, 160, 255), MColorOp::AlphaBlend);
        d.BitBlt(MRectT<int>(x + 1, y + 20, x + 90, y + 79), a.panel, MVector2DT<int>(0, 0), 230, MColorOp::AlphaBlend);
    }
    for (int i = 0; i < 30; ++i)
    {
        int const x = 20 + (i % 15) * 64, y = 560 + (i / 15) * 64;
        MVector2DT<int> const centre(x + 23, y + 23);
        d.FillCircle(centre, 22, MColor(70, 75, 90, 255), MColorOp::AlphaBlend);
        d.Circle(centre, 22, MColor(150, 160, 190, 255), MColorOp::AlphaBlend);
        d.BitBlt(MRectT<int>(x, y, x + 47, y + 47), a.knob, MVector2DT<int>(0, 0), 128, MColorOp::AlphaBlend);
        d.AlphaMask(MRectT<int>(x, y, x + 47, y + 47), a.ring, MVector2DT<int>(0, 0), MColor(255, 200, 40, 255),
                    MColorOp::AlphaBlend);
    }
    for (int g = 0; g < 2; ++g)
    {
        MPolygonT<MVector2DT<double>> curve;
        for (int x = 0; x < 400; ++x)
            curve.Add(MVector2DT<double>(80 + 450 * g + x, 460 + 40 * std::sin(x / (17.0 + 9 * g))));
        d.PaintHorizontalGraph(curve, 540, MColor(80, 200, 120, 160), MColor(80, 200, 120, 160), MColorOp::AlphaBlend,
                               MVector2DT<int>(0, 0));
        MLineParams line;
        line.Color = MColor(200, 255, 210, 255);
        line.Width = 2;
        d.PaintHorizontalPolyLine(curve, line, MVector2DT<int>(0, 0));
    }
    if (!a.hasFont)
        return;
    for (int i = 0; i < 200; ++i)
    {
        MStringT<60> label("Label ");
        label << MStringT<60>(i);
        int const x = 12 + (i % 20) * 49, y = 14 + (i / 20) * 55;
        MRectT<int> const box(x, y, x + 48, y + 14);
        MColor const ink(230, 230, 240, 255);
        if (!software)
        {
            d.AlignedTextOutCore(a.font, box, label, 1, ink, MColorOp::AlphaBlend);
            continue;
        }
        MRenderingStringSource source(label, &a.font);
        MRenderingDrawer walker(box, source, 1);
        MRenderingNextParams item;
        while (walker.GetNext(item))
            if (item.Mask != nullptr)
                d.AlphaMask(MRectT<int>(item.X, item.Y, item.X + item.Mask->Width - 1, item.Y + item.Mask->Height - 1),
                            *item.Mask, MVector2DT<int>(0, 0), ink, MColorOp::AlphaBlend);
    }
}

void FrameAgainstSoftware(benchmark::State& state)
{
    MOffscreenGLContext* context = Context();
    if (context == nullptr || !context->SetFrameSize(FrameWidth, FrameHeight))
    {
        state.SkipWithError("No OpenGL context (Mesa's surfaceless EGL platform)");
        return;
    }
    GLint max = 0;
    MOpenGL().GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    MDrawerOpenGL::MaxTextureSize = max;
    MDrawerOpenGL::NPOTTexturesSupported = true;
    Assets assets;
    MDrawerOpenGL drawer;
    auto ours = [&]
    {
        drawer.StartPainting(MVector2DT<int>(FrameWidth, FrameHeight), MVector2DT<double>(1.0, 1.0));
        PaintFrame(drawer, assets, false);
        drawer.FinishPainting();
        glFinish();
    };
    ours();
    long long const before = MOpenGLTexture::Uploads;
    ours();
    state.counters["second_frame_uploads"] = double(MOpenGLTexture::Uploads - before);
    for (auto _ : state)
        ours();
    MBitmap target(MVector2DT<int>(FrameWidth, FrameHeight));
    MDrawerToMBitmap software(&target);
    AudioBench::ReportRatio(
        state, "vs_software", ours,
        [&]
        {
            PaintFrame(software, assets, true);
            benchmark::ClobberMemory();
        },
        3);
    if (!assets.hasFont)
        state.SetLabel("no DejaVu Sans: without labels");
}
BENCHMARK(FrameAgainstSoftware)->Unit(benchmark::kMillisecond)->Iterations(10);

void UploadAgainstTexImage2D(benchmark::State& state)
{
    MOffscreenGLContext* context = Context();
    if (context == nullptr || !context->SetFrameSize(16, 16))
    {
        state.SkipWithError("No OpenGL context (Mesa's surfaceless EGL platform)");
        return;
    }
    MDrawerOpenGL::NPOTTexturesSupported = true;
    MBitmap bitmap(MVector2DT<int>(2048, 768));
    for (int y = 0; y < bitmap.Height; ++y)
        for (int x = 0; x < bitmap.Width; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255);
    MDrawerOpenGL drawer;
    auto ours = [&]
    {
        bitmap.SetModified();
        benchmark::DoNotOptimize(MOpenGLTexture::Get(bitmap, drawer, 0));
        glFinish();
    };
    for (auto _ : state)
        ours();
    state.SetBytesProcessed(state.iterations() * 2048ll * 768 * 4);
    GLuint name = 0;
    glGenTextures(1, &name);
    AudioBench::ReportRatio(
        state, "vs_glTexImage2D", ours,
        [&]
        {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2048, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.Pixels);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFinish();
        },
        5);
    glDeleteTextures(1, &name);
}
BENCHMARK(UploadAgainstTexImage2D)->Unit(benchmark::kMillisecond);
} // namespace MDrawerOpenGLBench

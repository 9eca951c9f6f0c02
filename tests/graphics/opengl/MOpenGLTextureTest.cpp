// The OpenGL texture cache through a recording function table: records,
// upload sizes and bytes, the fallbacks of a GL that refuses sizes that are
// not powers of two, sub-rectangle records, tiles of bitmaps too large for
// one texture, and the deletion of names at the next frame.
#include "RecordingGL.h"

#include "bitmap/MBitmap.h"
#include "bitmap/MBitmapRepository.h"
#include "mask/MAlphaMask.h"
#include "opengl/MDrawerOpenGL.h"
#include "opengl/MOpenGLTexture.h"
#include "runtime/MException.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace MOpenGLTextureTest
{
using RecordingGLSupport::Call;
using RecordingGLSupport::RecordingGL;

MBitmap Numbered(int w, int h)
{
    MBitmap b(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y), std::uint8_t(10 * y + x), 255);
    return b;
}

// Width x height of each upload.
std::vector<std::pair<int, int>> UploadSizes(RecordingGL const& gl)
{
    std::vector<std::pair<int, int>> sizes;
    for (Call const& c : gl.Named("TexImage2D"))
        sizes.emplace_back(int(c.args[3]), int(c.args[4]));
    return sizes;
}

std::string Text(MStringT<60> const& text)
{
    std::string s;
    for (int i = 0; i < text.GetLength(); ++i)
        s += char(char16_t(text[i]));
    return s;
}

TEST(MOpenGLTexture, AnEmptyBitmapHasNoRecordAndDrawsNothing)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    MBitmap empty;
    EXPECT_EQ(MOpenGLTexture::Get(empty, drawer, 0), nullptr);
    MRectT<int> rect(0, 0, 3, 3);
    EXPECT_EQ(MOpenGLTexture::Get(empty, rect, drawer, 1), nullptr);
    MAlphaMask mask;
    EXPECT_EQ(MOpenGLTexture::Get(mask, drawer), nullptr);
    drawer.BitBlt(MRectT<int>(0, 0, 9, 9), empty, MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
    EXPECT_TRUE(gl.Named("Begin").empty());
    EXPECT_EQ(empty.Texture, nullptr);
}

TEST(MOpenGLTexture, AModifiedBitmapIsUploadedAgainIntoTheSameNameAndDropsItsParts)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    MBitmap bitmap = Numbered(6, 4);
    MOpenGLTexture* const record = MOpenGLTexture::Get(bitmap, drawer, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Size, MVector2DT<int>(6, 4));
    EXPECT_EQ(record->SourceRect, MRectT<int>(0, 0, 5, 3));
    EXPECT_EQ(record->Bitmap, &bitmap);
    unsigned int const name = record->Name;
    MRectT<int> part(1, 1, 2, 2);
    ASSERT_NE(MOpenGLTexture::Get(bitmap, part, drawer, 1), nullptr);
    EXPECT_EQ(record->SubTextures.GetCount(), 1);
    // Unchanged: no upload at all.
    gl.Forget();
    EXPECT_EQ(MOpenGLTexture::Get(bitmap, drawer, 0), record);
    EXPECT_TRUE(gl.Named("TexImage2D").empty());
    // Changed pixels without the flag keep showing the old texture.
    bitmap.PixelAt(0, 0) = MColor(1, 1, 1, 1);
    EXPECT_EQ(MOpenGLTexture::Get(bitmap, drawer, 0), record);
    EXPECT_TRUE(gl.Named("TexImage2D").empty());
    // With the flag: the same record and name, uploaded again, parts gone.
    bitmap.SetModified();
    EXPECT_EQ(MOpenGLTexture::Get(bitmap, drawer, 0), record);
    EXPECT_EQ(record->Name, name);
    EXPECT_EQ(UploadSizes(gl), (std::vector<std::pair<int, int>>{{6, 4}}));
    EXPECT_EQ(record->SubTextures.GetCount(), 0);
    EXPECT_FALSE(bitmap.IsModified());
}

TEST(MOpenGLTexture, RefusedSizesFallBackToPaddedOrResampledPowersOfTwo)
{
    // 3 x 5 without repeat: the upload at its own size fails, the process
    // switches to powers of two, the texture is 4 x 8 with the last column
    // and row repeated into the padding.
    RecordingGL gl;
    MDrawerOpenGL drawer;
    MBitmap bitmap = Numbered(3, 5);
    gl.errors = {GL_NO_ERROR, GL_INVALID_VALUE};
    MOpenGLTexture* const record = MOpenGLTexture::Get(bitmap, drawer, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(MDrawerOpenGL::NPOTTexturesSupported);
    EXPECT_EQ(UploadSizes(gl), (std::vector<std::pair<int, int>>{{3, 5}, {4, 8}}));
    EXPECT_EQ(record->TextureSize, MVector2DT<int>(4, 8));
    EXPECT_EQ(record->Size, MVector2DT<int>(3, 5));
    EXPECT_DOUBLE_EQ(record->UsedFraction.x, 0.75);
    EXPECT_DOUBLE_EQ(record->UsedFraction.y, 0.625);
    std::vector<unsigned char> const bytes = gl.Named("TexImage2D")[1].bytes;
    ASSERT_EQ(bytes.size(), 4u * 8u * 4u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
        {
            MColor const expected = bitmap.PixelAt(std::min(x, 2), std::min(y, 4));
            unsigned char const* p = &bytes[std::size_t(y * 4 + x) * 4];
            EXPECT_EQ(MColor(p[0], p[1], p[2], p[3]), expected) << x << "," << y;
        }
    // With repeat (another bitmap, uploaded straight as powers of two): the
    // bitmap resampled to 4 x 8, scales 1.0.
    gl.Forget();
    MBitmap tile = Numbered(3, 5);
    MOpenGLTexture* const tiled = MOpenGLTexture::Get(tile, drawer, 1);
    EXPECT_EQ(UploadSizes(gl), (std::vector<std::pair<int, int>>{{4, 8}}));
    EXPECT_EQ(tiled->UsedFraction, MVector2DT<double>(1.0, 1.0));
    MBitmap resampled;
    resampled.CreateSized(tile, MVector2DT<int>(4, 8), 1);
    std::vector<unsigned char> const tileBytes = gl.Named("TexImage2D")[0].bytes;
    EXPECT_TRUE(std::equal(tileBytes.begin(), tileBytes.end(), resampled.Pixels));
    EXPECT_EQ(gl.Texts({"TexParameteri"}).back(),
              Call({"TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT}, {}, {}, {}}).Text());
}

TEST(MOpenGLTexture, PaddedAndTilingFormsOfOneBitmapAreKeptApart)
{
    // Without sizes other than powers of two, a bitmap blitted (padded) and
    // then tiled (resampled) needs both forms: the second is kept as a
    // sub-texture of the whole rectangle, and each draw finds its own.
    RecordingGL gl;
    MDrawerOpenGL::NPOTTexturesSupported = false;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(64, 64), MVector2DT<double>(1.0, 1.0));
    MBitmap bitmap = Numbered(3, 5);
    drawer.BitBlt(MRectT<int>(0, 0, 2, 4), bitmap, MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
    MOpenGLTexture* const main = bitmap.Texture;
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->Serves(0));
    EXPECT_FALSE(main->Serves(1));
    drawer.PatBltFromRect(MRectT<int>(0, 0, 20, 20), bitmap, MRectT<int>(0, 0, 2, 4), 255, MColorOp::AlphaBlend);
    ASSERT_EQ(main->SubTextures.GetCount(), 1);
    MOpenGLTexture& tiling = main->SubTextures.ElementAt(0);
    EXPECT_TRUE(tiling.Serves(1));
    EXPECT_EQ(tiling.SourceRect, MRectT<int>(0, 0, 2, 4));
    EXPECT_EQ(UploadSizes(gl), (std::vector<std::pair<int, int>>{{4, 8}, {4, 8}}));
    // Drawn again: no upload, each form bound for its own draw.
    gl.Forget();
    drawer.PatBltFromRect(MRectT<int>(0, 0, 20, 20), bitmap, MRectT<int>(0, 0, 2, 4), 255, MColorOp::AlphaBlend);
    drawer.BitBlt(MRectT<int>(0, 0, 2, 4), bitmap, MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
    EXPECT_TRUE(gl.Named("TexImage2D").empty());
    std::vector<std::string> const binds = gl.Texts({"BindTexture"});
    auto bind = [](unsigned int name)
    {
        return Call({"BindTexture", {GL_TEXTURE_2D, double(name)}, {}, {}, {}}).Text();
    };
    EXPECT_EQ(binds, (std::vector<std::string>{bind(tiling.Name), bind(0), bind(main->Name), bind(0)}));

    // With sizes of any kind one texture serves both, its wrap mode set at
    // every bind from the draw.
    MDrawerOpenGL::NPOTTexturesSupported = true;
    MBitmap other = Numbered(3, 5);
    drawer.BitBlt(MRectT<int>(0, 0, 2, 4), other, MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
    gl.Forget();
    drawer.PatBltFromRect(MRectT<int>(0, 0, 20, 20), other, MRectT<int>(0, 0, 2, 4), 255, MColorOp::AlphaBlend);
    drawer.BitBlt(MRectT<int>(0, 0, 2, 4), other, MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
    EXPECT_TRUE(gl.Named("TexImage2D").empty());
    EXPECT_EQ(other.Texture->SubTextures.GetCount(), 0);
    std::vector<std::string> wraps;
    for (Call const& c : gl.Named("TexParameteri"))
        if (c.args[1] == GL_TEXTURE_WRAP_S)
            wraps.push_back(c.Text());
    auto wrap = [](int mode)
    {
        return Call({"TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, double(mode)}, {}, {}, {}}).Text();
    };
    EXPECT_EQ(wraps, (std::vector<std::string>{wrap(GL_REPEAT), wrap(GL_CLAMP_TO_EDGE)}));
}

TEST(MOpenGLTexture, AFailedUploadReportsTheGLErrorAndIsNotRetried)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    MOpenGLTexture record;
    gl.errors = {GL_OUT_OF_MEMORY};
    try
    {
        record.CreateFinish(0);
        ADD_FAILURE() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Error loading OpenGL texture: recorded error 1285");
    }
    // Through Get the error is dropped; the record stays uploaded and the
    // next request uploads nothing.
    MBitmap bitmap = Numbered(4, 4);
    gl.errors = {GL_NO_ERROR, GL_NO_ERROR, GL_OUT_OF_MEMORY};
    MOpenGLTexture* const made = MOpenGLTexture::Get(bitmap, drawer, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Has(MOpenGLTexture::Uploaded));
    EXPECT_TRUE(MDrawerOpenGL::NPOTTexturesSupported);
    gl.Forget();
    EXPECT_EQ(MOpenGLTexture::Get(bitmap, drawer, 0), made);
    EXPECT_TRUE(gl.Named("TexImage2D").empty());
}

TEST(MOpenGLTexture, AnErrorLeftByDrawingDoesNotFailTheNextUpload)
{
    // A line of width 0 leaves GL_INVALID_VALUE unread; the upload after it
    // must not take that for its own failure.
    RecordingGL gl;
    MDrawerOpenGL drawer;
    MBitmap bitmap = Numbered(3, 5);
    gl.errors = {GL_INVALID_VALUE};
    ASSERT_NE(MOpenGLTexture::Get(bitmap, drawer, 0), nullptr);
    EXPECT_TRUE(MDrawerOpenGL::NPOTTexturesSupported);
    EXPECT_EQ(UploadSizes(gl), (std::vector<std::pair<int, int>>{{3, 5}}));
}

TEST(MOpenGLTexture, MasksArePowerOfTwoAlphaTexturesOfAtLeastFour)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    struct Case
    {
        int w, h, tw, th;
    } const cases[] = {{3, 3, 4, 4}, {5, 1, 8, 4}, {4, 17, 4, 32}};
    for (Case const& c : cases)
    {
        gl.Forget();
        MAlphaMask mask;
        mask.Create(MVector2DT<int>(c.w, c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                mask.At(x, y) = std::uint8_t(16 * y + x + 1);
        MOpenGLTexture* const record = MOpenGLTexture::Get(mask, drawer);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Mask, &mask);
        EXPECT_EQ(record->TextureSize, MVector2DT<int>(c.tw, c.th));
        EXPECT_DOUBLE_EQ(record->UsedFraction.x, double(c.w) / c.tw);
        EXPECT_DOUBLE_EQ(record->UsedFraction.y, double(c.h) / c.th);
        std::vector<Call> const uploads = gl.Named("TexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].Text(),
                  Call({"TexImage2D",
                        {GL_TEXTURE_2D, 0, GL_ALPHA, double(c.tw), double(c.th), 0, GL_ALPHA, GL_UNSIGNED_BYTE},
                        {},
                        {},
                        {}})
                      .Text());
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x)
                EXPECT_EQ(uploads[0].bytes[std::size_t(y * c.tw + x)],
                          mask.At(std::min(x, c.w - 1), std::min(y, c.h - 1)));
    }
}

TEST(MOpenGLTexture, PartsAreKeptSortedAndFoundByTheirExactRectangle)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(64, 64), MVector2DT<double>(1.0, 1.0));
    MBitmap bitmap = Numbered(16, 8);
    drawer.PatBltFromRect(MRectT<int>(0, 0, 30, 30), bitmap, MRectT<int>(8, 0, 11, 3), 255, MColorOp::AlphaBlend);
    drawer.PatBltFromRect(MRectT<int>(0, 0, 30, 30), bitmap, MRectT<int>(2, 4, 5, 7), 255, MColorOp::AlphaBlend);
    MOpenGLTexture* const main = bitmap.Texture;
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->SubTextures.GetCount(), 2);
    EXPECT_EQ(main->SubTextures.ElementAt(0).SourceRect, MRectT<int>(2, 4, 5, 7));
    EXPECT_EQ(main->SubTextures.ElementAt(1).SourceRect, MRectT<int>(8, 0, 11, 3));
    // The part's pixels were uploaded, not the bitmap's.
    std::vector<Call> const uploads = gl.Named("TexImage2D");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].bytes[0], 8);
    EXPECT_EQ(uploads[1].bytes[1], 4);
    // A third fill of a known part makes nothing.
    gl.Forget();
    drawer.PatBltFromRect(MRectT<int>(0, 0, 30, 30), bitmap, MRectT<int>(8, 0, 11, 3), 255, MColorOp::AlphaBlend);
    EXPECT_TRUE(gl.Named("GenTextures").empty());
    EXPECT_TRUE(gl.Named("TexImage2D").empty());
    EXPECT_EQ(main->SubTextures.GetCount(), 2);
}

TEST(MOpenGLTexture, APartOfABitmapWiderThanATextureGetsItsOwnRecord)
{
    RecordingGL gl;
    MDrawerOpenGL::MaxTextureSize = 8;
    MDrawerOpenGL drawer;
    MBitmap bitmap = Numbered(12, 4);
    MRectT<int> rect(2, 0, 5, 3);
    MOpenGLTexture* const record = MOpenGLTexture::Get(bitmap, rect, drawer, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(rect, MRectT<int>(0, 0, 3, 3));
    EXPECT_EQ(record->SourceRect, MRectT<int>(2, 0, 5, 3));
    EXPECT_EQ(UploadSizes(gl), (std::vector<std::pair<int, int>>{{4, 4}}));
}

TEST(MOpenGLTexture, ABitmapLargerThanATextureIsDrawnInTiles)
{
    // Uploaded whole it would fail (and switch the process to powers of
    // two): it is drawn in tiles of at most the largest texture side, each
    // tile the part of the quad that falls on it.
    RecordingGL gl;
    MDrawerOpenGL::MaxTextureSize = 8;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(64, 64), MVector2DT<double>(1.0, 1.0));
    MBitmap bitmap = Numbered(20, 10);
    gl.Forget();
    drawer.BitBlt(MRectT<int>(10, 10, 29, 19), bitmap, MVector2DT<int>(0, 0), 255, MColorOp::AlphaBlend);
    EXPECT_EQ(UploadSizes(gl), (std::vector<std::pair<int, int>>{{8, 8}, {8, 8}, {4, 8}, {8, 2}, {8, 2}, {4, 2}}));
    EXPECT_TRUE(MDrawerOpenGL::NPOTTexturesSupported);
    EXPECT_EQ(gl.Named("Begin").size(), 6u);
    // The first tile's polygon: the quad's top-left eighth, texture (0..1).
    std::vector<Call> const vertices = gl.Named("Vertex2f");
    std::vector<Call> const coords = gl.Named("TexCoord2f");
    ASSERT_GE(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].args, (std::vector<double>{9.5, 9.5}));
    EXPECT_EQ(vertices[2].args, (std::vector<double>{17.5, 17.5}));
    EXPECT_EQ(coords[2].args, (std::vector<double>{1, 1}));
    // The tiles are kept: drawn again, nothing is uploaded.
    gl.Forget();
    drawer.StretchBlt(MRectT<int>(0, 0, 39, 19), bitmap, MRectT<int>(0, 0, 19, 9), 255, MColorOp::AlphaBlend);
    EXPECT_TRUE(gl.Named("TexImage2D").empty());
    EXPECT_EQ(gl.Named("Begin").size(), 6u);
    // A tiling fill of an area larger than a texture is drawn as copies.
    gl.Forget();
    drawer.PatBltFromRect(MRectT<int>(0, 0, 44, 9), bitmap, MRectT<int>(0, 0, 19, 9), 255, MColorOp::AlphaBlend);
    EXPECT_EQ(gl.Named("Begin").size(), 6u * 2 + 2);
    EXPECT_TRUE(gl.Named("TexImage2D").empty());
}

TEST(MOpenGLTexture, NamesOfDeadRecordsAreDeletedAtTheNextFrameStart)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    unsigned int names[2];
    {
        MBitmap a = Numbered(2, 2), b = Numbered(3, 3);
        names[0] = MOpenGLTexture::Get(a, drawer, 0)->Name;
        names[1] = MOpenGLTexture::Get(b, drawer, 0)->Name;
        gl.Forget();
    }
    // No GL call where the records died.
    EXPECT_TRUE(gl.Texts().empty());
    drawer.StartPainting(MVector2DT<int>(8, 8), MVector2DT<double>(1.0, 1.0));
    std::vector<Call> const deleted = gl.Named("DeleteTextures");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].args, (std::vector<double>{2, double(names[1]), double(names[0])}));
    EXPECT_EQ(gl.Calls()[0].name, "DeleteTextures");
    gl.Forget();
    drawer.StartPainting(MVector2DT<int>(8, 8), MVector2DT<double>(1.0, 1.0));
    EXPECT_TRUE(gl.Named("DeleteTextures").empty());
}

int sharedContextReleases = 0;
void CountRelease()
{
    ++sharedContextReleases;
}

TEST(MOpenGLTexture, ReleaseGlobalsDetachesEveryRecordAndReleasesTheSharedContext)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    int const before = MOpenGLTexture::GetLiveCount();
    MBitmap bitmap = Numbered(16, 8);
    MRectT<int> part(1, 1, 4, 4);
    MOpenGLTexture::Get(bitmap, part, drawer, 1);
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(3, 3));
    MOpenGLTexture::Get(mask, drawer);
    // A main record made for a part is never uploaded, and still belongs to
    // its bitmap.
    EXPECT_FALSE(bitmap.Texture->Has(MOpenGLTexture::Uploaded));
    MBitmapOnDemand* onDemand = new MBitmapOnDemand;
    onDemand->loaded = 1;
    onDemand->bitmap.Create(MVector2DT<int>(2, 2));
    MGlobalBitmapRepository().Add(MStringT<60>("opengl-release-test"), onDemand);
    MOpenGLTexture::Get(onDemand->bitmap, drawer, 0);
    EXPECT_EQ(MOpenGLTexture::GetLiveCount(), before + 4);

    struct : MSharedContextRelease
    {
        void Release() override { CountRelease(); }
    } counting;
    sharedContextReleases = 0;
    {
        MScopedService<MSharedContextRelease> const installed(MSharedContextRelease::Installed, counting);
        MDrawerOpenGL::ReleaseGlobals();
    }
    EXPECT_EQ(sharedContextReleases, 1);
    EXPECT_EQ(MOpenGLTexture::GetLiveCount(), 0);
    EXPECT_EQ(bitmap.Texture, nullptr);
    EXPECT_EQ(mask.Texture, nullptr);
    EXPECT_EQ(onDemand->bitmap.Texture, nullptr);
    std::vector<unsigned int> queued;
    MOpenGLTexture::TakeDeletedNames(queued);
    EXPECT_GE(queued.size(), 4u);
    // The images draw again afterwards.
    EXPECT_NE(MOpenGLTexture::Get(mask, drawer), nullptr);
}

TEST(MOpenGLTexture, RecordsMadeAndDestroyedOnWorkersKeepTheLiveListWhole)
{
    // Workers that destroy images (and so records) while the painting side
    // reads the list: the list is guarded by the deletion list's lock. The
    // system table is used (no context: names stay 0), since the recording
    // one belongs to one thread.
    int const before = MOpenGLTexture::GetLiveCount();
    constexpr int workers = 2, rounds = 2000;
    std::latch start(workers + 1);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back(
            [&start]
            {
                start.arrive_and_wait();
                for (int i = 0; i < rounds; ++i)
                {
                    MBitmap image(MVector2DT<int>(2, 2));
                    image.Texture = new MOpenGLTexture;
                }
            });
    start.arrive_and_wait();
    long long seen = 0;
    for (int i = 0; i < rounds; ++i)
        seen += MOpenGLTexture::GetLiveCount();
    for (std::thread& t : threads)
        t.join();
    EXPECT_GE(seen, 0);
    EXPECT_EQ(MOpenGLTexture::GetLiveCount(), before);
}
} // namespace MOpenGLTextureTest

#include "opengl/MOpenGLTexture.h"

#include "bitmap/MBitmap.h"
#include "mask/MAlphaMask.h"
#include "opengl/MDrawerOpenGL.h"
#include "opengl/MOpenGLFunctions.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "threads/MLock.h"

#include <cstring>
#include <memory>

long long MOpenGLTexture::Uploads = 0;

namespace MOpenGLTextureDetail
{
// The side rounded up to a power of two (1 and 2 stay), in 64 bits.
long long PowerOfTwoAbove(long long side)
{
    long long p = 1;
    while (p < side)
        p <<= 1;
    return p;
}

// The form of a record in the sort order of the sub-textures: 0 at the
// content's own size (serves both repeat choices), 1 padded, 2 resampled.
int Form(MOpenGLTexture const& t)
{
    return !t.Has(MOpenGLTexture::PowerOfTwo) ? 0 : t.Has(MOpenGLTexture::Repeats) ? 2 : 1;
}

int CompareRects(MRectT<int> const& a, MRectT<int> const& b)
{
    if (a.x1 != b.x1)
        return a.x1 < b.x1 ? -1 : 1;
    if (a.y1 != b.y1)
        return a.y1 < b.y1 ? -1 : 1;
    if (a.x2 != b.x2)
        return a.x2 < b.x2 ? -1 : 1;
    if (a.y2 != b.y2)
        return a.y2 < b.y2 ? -1 : 1;
    return 0;
}

// The sub-texture order: by rectangle, then by form.
struct RecordOrder
{
    int Compare(MOpenGLTexture const& a, MOpenGLTexture const& b) const
    {
        int const c = CompareRects(a.SourceRect, b.SourceRect);
        return c != 0 ? c : Form(a) - Form(b);
    }
};

// The sub-texture of exactly rect that serves repeat, or null: the first
// record of the rectangle by bisection, then its neighbours of other forms.
MOpenGLTexture* Find(MList<MOpenGLTexture, 0>& list, MRectT<int> const& rect, char repeat)
{
    int first = 0, last = list.GetCount();
    while (first < last)
    {
        int const mid = first + (last - first) / 2;
        if (CompareRects(list.ElementAt(mid).SourceRect, rect) < 0)
            first = mid + 1;
        else
            last = mid;
    }
    for (int i = first; i < list.GetCount() && list.ElementAt(i).SourceRect == rect; ++i)
        if (list.ElementAt(i).Serves(repeat))
            return &list.ElementAt(i);
    return nullptr;
}

void Upload(GLint format, int width, int height, void const* pixels)
{
    ++MOpenGLTexture::Uploads;
    MOpenGL().TexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GLenum(format), GL_UNSIGNED_BYTE, pixels);
}

// An upload is judged by glGetError, and drawing calls leave their errors
// unread (a line width of 0, say): an error left from before would fail a
// good upload and switch the process to power-of-two textures. Bounded, as
// a context in error may never stop reporting.
void ForgetEarlierErrors()
{
    MOpenGLFunctions& gl = MOpenGL();
    for (int i = 0; i < 32 && gl.GetError() != GL_NO_ERROR; ++i)
    {
    }
}

// Pixels of bytesPerPixel bytes rows of width, padded to the texture size:
// texture row i is image row min(i, height - 1), its last pixel repeated to
// the right edge.
std::unique_ptr<unsigned char[]> Padded(unsigned char const* pixels, int width, int height, int bytesPerPixel,
                                        MVector2DT<int> texture)
{
    std::size_t const rowBytes = std::size_t(texture.x) * std::size_t(bytesPerPixel);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[rowBytes * std::size_t(texture.y)]);
    std::size_t const imageRow = std::size_t(width) * std::size_t(bytesPerPixel);
    for (int i = 0; i < texture.y; ++i)
    {
        unsigned char* row = buffer.get() + rowBytes * std::size_t(i);
        unsigned char const* from = pixels + imageRow * std::size_t(i < height ? i : height - 1);
        std::memcpy(row, from, imageRow);
        for (std::size_t at = imageRow; at < rowBytes; at += std::size_t(bytesPerPixel))
            std::memcpy(row + at, from + imageRow - std::size_t(bytesPerPixel), std::size_t(bytesPerPixel));
    }
    return buffer;
}

// Makes the sub-texture of rect (inside the bitmap) of a main record and
// uploads the area; the record joins the sorted list whether or not its
// upload succeeded (a failed one is not tried again), and the call gives
// null for a failed upload.
MOpenGLTexture* MakeSubTexture(MBitmap& bitmap, MOpenGLTexture& main, MRectT<int> const& rect, char repeat,
                               bool keepNearest)
{
    std::unique_ptr<MOpenGLTexture> made(new MOpenGLTexture);
    made->Bitmap = &bitmap;
    made->Owner = &bitmap;
    made->SourceRect = rect;
    bool uploaded = false;
    try
    {
        MBitmap area(MVector2DT<int>(rect.GetWidth(), rect.GetHeight()));
        if (keepNearest && bitmap.Flags.Contains(MBaseBitmap::NearestWhenEnlarged))
            area.Flags.Include(MBaseBitmap::NearestWhenEnlarged);
        area.BitBltFast(MRectT<int>(0, 0, rect.GetWidth() - 1, rect.GetHeight() - 1), bitmap,
                        MVector2DT<int>(rect.x1, rect.y1));
        made->Create(area, repeat);
        uploaded = true;
    }
    catch (MException const&)
    {
    }
    MOpenGLTexture* const record = made.get();
    main.SubTextures.InsertSorted(made.release(), RecordOrder());
    return uploaded ? record : nullptr;
}

// The sub-texture of rect of a bitmap's main record, found or made.
MOpenGLTexture* SubTexture(MBitmap& bitmap, MOpenGLTexture& main, MRectT<int> const& rect, char repeat,
                           bool keepNearest)
{
    if (MOpenGLTexture* found = Find(main.SubTextures, rect, repeat))
        return found;
    return MakeSubTexture(bitmap, main, rect, repeat, keepNearest);
}

bool Inside(MBitmap const& bitmap, MRectT<int> const& rect)
{
    return !rect.IsEmpty() && rect.x1 >= 0 && rect.y1 >= 0 && rect.x2 < bitmap.Width && rect.y2 < bitmap.Height;
}
} // namespace MOpenGLTextureDetail

MOpenGLTexture::MOpenGLTexture()
{
    {
        MLockerT<1> locker(MGlobalsInstance.textureLock, true, 1);
        MGlobalsInstance.liveTextures.Add(this);
    }
    MOpenGL().GenTextures(1, &Name);
}

MOpenGLTexture::~MOpenGLTexture()
{
    // After the globals' destruction (a static image outliving them at the
    // end of the process) there is no queue left to fill.
    if (!MGlobalsInstance.IsConstructed())
        return;
    MLockerT<1> locker(MGlobalsInstance.textureLock, true, 1);
    MStaticList<MOpenGLTexture*, 0>& live = MGlobalsInstance.liveTextures;
    // Records mostly die in the reverse order of their making.
    for (int i = live.GetCount() - 1; i >= 0; --i)
        if (live[i] == this)
        {
            live.Delete(i);
            break;
        }
    // A destructor cannot report a failed allocation; the name is then lost
    // and the texture stays allocated in the GL until the context goes.
    if (Name != 0)
    {
        try
        {
            MGlobalsInstance.textureDeletionQueue.Add(Name);
        }
        catch (...)
        {
        }
    }
}

bool MOpenGLTexture::CreateDescriptor(MBaseBitmap& image, MDrawerOpenGL&, MOpenGLTexture** result)
{
    if (image.Width <= 0 || image.Height <= 0)
        return false;
    if (!image.IsModified() && image.Texture != nullptr)
    {
        *result = image.Texture;
        return false;
    }
    try
    {
        image.Flags.Exclude(MBaseBitmap::Modified);
        if (image.Texture == nullptr)
            image.Texture = new MOpenGLTexture;
        MOpenGLTexture& record = *image.Texture;
        record.Owner = &image;
        *result = &record;
        record.SourceRect = MRectT<int>(0, 0, image.Width - 1, image.Height - 1);
        record.Set(Uploaded, false);
        record.SubTextures.Clear();
        return true;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MOpenGLTexture::CreateDescriptor");
    }
    return false;
}

MOpenGLTexture* MOpenGLTexture::Get(MBitmap& bitmap, MDrawerOpenGL& drawer, char repeat)
{
    // A bitmap too large for one texture is drawn in tiles; uploading it
    // whole would fail, switch the process to power-of-two textures and
    // show nothing.
    if (!Fits(MVector2DT<int>(bitmap.Width, bitmap.Height)))
        return nullptr;
    MOpenGLTexture* record = nullptr;
    bool const renew = CreateDescriptor(bitmap, drawer, &record);
    if (record == nullptr)
        return nullptr;
    if (!renew && record->Has(Uploaded))
    {
        if (record->Serves(repeat))
            return record;
        // A power-of-two texture of the other form: that form is kept as a
        // sub-texture of the whole rectangle.
        try
        {
            return MOpenGLTextureDetail::SubTexture(bitmap, *record, record->SourceRect, repeat, true);
        }
        catch (MException const&)
        {
        }
        catch (...)
        {
            MReportUnexpectedException("MOpenGLTexture::Get (create texture)");
        }
        return nullptr;
    }
    record->Bitmap = &bitmap;
    try
    {
        record->Create(bitmap, repeat);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MOpenGLTexture::Get (create texture)");
    }
    return record;
}

MOpenGLTexture* MOpenGLTexture::Get(MBitmap& bitmap, MRectT<int>& rect, MDrawerOpenGL& drawer, char repeat)
{
    namespace D = MOpenGLTextureDetail;
    try
    {
        MVector2DT<int> const size(bitmap.Width, bitmap.Height);
        if (rect == MRectT<int>(0, 0, size.x - 1, size.y - 1))
            return Get(bitmap, drawer, repeat);
        if (repeat == 0 && Fits(size))
            return Get(bitmap, drawer, 0);
        if (!D::Inside(bitmap, rect) || !Fits(MVector2DT<int>(rect.GetWidth(), rect.GetHeight())))
            return nullptr;
        MOpenGLTexture* main = nullptr;
        CreateDescriptor(bitmap, drawer, &main);
        if (main == nullptr)
            return nullptr;
        MOpenGLTexture* const record = D::SubTexture(bitmap, *main, rect, repeat, false);
        if (record != nullptr && repeat == 0)
            rect = MRectT<int>(0, 0, record->Size.x - 1, record->Size.y - 1);
        return record;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MOpenGLTexture::Get");
    }
    return nullptr;
}

MOpenGLTexture* MOpenGLTexture::Get(MAlphaMask& mask, MDrawerOpenGL& drawer)
{
    MOpenGLTexture* record = nullptr;
    if (!CreateDescriptor(mask, drawer, &record))
        return record;
    record->Mask = &mask;
    try
    {
        record->Create(mask);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MOpenGLTexture::Get (create texture alphamask)");
    }
    return record;
}

bool MOpenGLTexture::Fits(MVector2DT<int> size)
{
    namespace D = MOpenGLTextureDetail;
    long long const max = MDrawerOpenGL::MaxTextureSize;
    if (size.x > max || size.y > max)
        return false;
    return MDrawerOpenGL::NPOTTexturesSupported ||
           (D::PowerOfTwoAbove(size.x) <= max && D::PowerOfTwoAbove(size.y) <= max);
}

int MOpenGLTexture::TileSide()
{
    long long side = 1;
    while (side * 2 <= MDrawerOpenGL::MaxTextureSize)
        side *= 2;
    return int(side);
}

MOpenGLTexture* MOpenGLTexture::GetTile(MBitmap& bitmap, MRectT<int> const& cell, MDrawerOpenGL& drawer)
{
    try
    {
        if (!MOpenGLTextureDetail::Inside(bitmap, cell))
            return nullptr;
        MOpenGLTexture* main = nullptr;
        CreateDescriptor(bitmap, drawer, &main);
        if (main == nullptr)
            return nullptr;
        return MOpenGLTextureDetail::SubTexture(bitmap, *main, cell, 0, true);
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MOpenGLTexture::Get");
    }
    return nullptr;
}

void MOpenGLTexture::Create(MBitmap& bitmap, char repeat)
{
    namespace D = MOpenGLTextureDetail;
    MOpenGLFunctions& gl = MOpenGL();
    Set(Uploaded, true);
    gl.BindTexture(GL_TEXTURE_2D, Name);
    Set(NearestWhenEnlarged, bitmap.Flags.Contains(MBaseBitmap::NearestWhenEnlarged));
    Set(PowerOfTwo, false);
    Set(Repeats, false);
    int const w = bitmap.Width, h = bitmap.Height;
    Size = TextureSize = MVector2DT<int>(w, h);
    UsedFraction = MVector2DT<double>(1.0, 1.0);
    // A palettised store is its palette and one index byte a pixel: the GL
    // is given the colours (reading the store as RGBA would run past it).
    MBitmap expanded;
    MBitmap const* source = &bitmap;
    if (bitmap.Palletized != 0)
    {
        expanded.Duplicate(bitmap);
        expanded.MakeNonpalletized();
        source = &expanded;
    }
    if (MDrawerOpenGL::NPOTTexturesSupported)
    {
        D::ForgetEarlierErrors();
        D::Upload(GL_RGBA, w, h, source->Pixels);
        if (gl.GetError() == GL_NO_ERROR)
        {
            CreateFinish(repeat);
            return;
        }
    }
    MDrawerOpenGL::NPOTTexturesSupported = false;
    TextureSize = MVector2DT<int>(int(D::PowerOfTwoAbove(w)), int(D::PowerOfTwoAbove(h)));
    Set(PowerOfTwo, true);
    D::ForgetEarlierErrors();
    if (repeat == 0)
    {
        std::unique_ptr<unsigned char[]> const padded = D::Padded(source->Pixels, w, h, 4, TextureSize);
        D::Upload(GL_RGBA, TextureSize.x, TextureSize.y, padded.get());
        UsedFraction = MVector2DT<double>(double(w) / TextureSize.x, double(h) / TextureSize.y);
        CreateFinish(0);
        return;
    }
    // One tile fills the texture, so GL_REPEAT tiles it.
    MBitmap resampled;
    resampled.CreateSized(*source, TextureSize, 1);
    Set(Repeats, true);
    D::Upload(GL_RGBA, TextureSize.x, TextureSize.y, resampled.Pixels);
    CreateFinish(repeat);
}

void MOpenGLTexture::Create(MAlphaMask& mask)
{
    namespace D = MOpenGLTextureDetail;
    MOpenGLFunctions& gl = MOpenGL();
    Set(Uploaded, true);
    gl.BindTexture(GL_TEXTURE_2D, Name);
    Set(NearestWhenEnlarged, mask.Flags.Contains(MBaseBitmap::NearestWhenEnlarged));
    Set(PowerOfTwo, true);
    Set(Repeats, false);
    int const w = mask.Width, h = mask.Height;
    Size = MVector2DT<int>(w, h);
    // At least 4 texels a row: GL's default row alignment is 4 bytes.
    TextureSize = MVector2DT<int>(int(std::max(4ll, D::PowerOfTwoAbove(w))), int(std::max(4ll, D::PowerOfTwoAbove(h))));
    UsedFraction = MVector2DT<double>(double(w) / TextureSize.x, double(h) / TextureSize.y);
    std::unique_ptr<unsigned char[]> const padded = D::Padded(mask.Coverage, w, h, 1, TextureSize);
    D::ForgetEarlierErrors();
    D::Upload(GL_ALPHA, TextureSize.x, TextureSize.y, padded.get());
    CreateFinish(0);
}

void MOpenGLTexture::CreateFinish(char repeat)
{
    MOpenGLFunctions& gl = MOpenGL();
    GLenum const error = gl.GetError();
    if (error != GL_NO_ERROR)
    {
        // Unbound, so that the untextured primitives after it stay plain.
        gl.BindTexture(GL_TEXTURE_2D, 0);
        MStringT<60> message("Error loading OpenGL texture: ");
        if (GLubyte const* text = gl.ErrorString(error))
            message << reinterpret_cast<char const*>(text);
        throw MException(message);
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLint const wrap = repeat == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

bool MOpenGLTexture::Serves(char repeat) const
{
    return !Has(PowerOfTwo) || Has(Repeats) == (repeat != 0);
}

void MOpenGLTexture::TakeDeletedNames(std::vector<unsigned int>& names)
{
    MLockerT<1> locker(MGlobalsInstance.textureLock, true, 1);
    MStaticList<unsigned int, 0>& queue = MGlobalsInstance.textureDeletionQueue;
    names.insert(names.end(), queue.begin(), queue.end());
    queue.Clear(false, false);
}

int MOpenGLTexture::GetLiveCount()
{
    MLockerT<1> locker(MGlobalsInstance.textureLock, true, 1);
    return MGlobalsInstance.liveTextures.GetCount();
}

// The program's own MIMG image records (zlib BGRA pixels, a JPEG, or a JPEG
// with a zlib alpha plane) and the load of any image file by extension.

#include "bitmap/MBitmap.h"
#include "imagefiles/MImageStreamReads.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
constexpr std::int32_t MIMGMaximumSide = 262144;

// At most size bytes of the target from its current position.
class WindowStream : public MStream
{
public:
    WindowStream(MStream& target, long long size) : target(target), left(size) {}
    long long Read(void* p, long long n) override
    {
        long long const asked = std::min(n, left);
        if (asked <= 0)
            return 0;
        long long const got = target.Read(p, asked);
        if (got > 0)
        {
            left -= got;
            position += got;
        }
        return got;
    }
    bool Eof() const override { return left <= 0 || target.Eof(); }
    long long GetPosition() const override { return position; }
    // Reads what is left of the window, so that the target stands at its end.
    void Drain()
    {
        unsigned char scratch[4096];
        while (left > 0 && Read(scratch, sizeof scratch) > 0)
        {
        }
    }

private:
    MStream& target;
    long long left;
    long long position = 0;
};

using MImageStreamReads::ReadUpTo;

std::int32_t Int32At(unsigned char const* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

using MImageStreamReads::Remaining;

// deflate never packs more than 1032 bytes into one.
constexpr long long MostInflated = 1032;

struct MIMGHeader
{
    std::int32_t width, height, alphaPeriod, type, payloadSize, alphaSize;
};

[[noreturn]] void MIMGCorrupt()
{
    throw MException(MStringT<60>("MIMG file is corrupt."));
}

MIMGHeader ReadHeader(MStream& stream)
{
    unsigned char header[36];
    if (ReadUpTo(stream, header, 36) != 36)
        MStream::ThrowOperatorError();
    if (std::memcmp(header, "MIMG", 4) != 0)
        MIMGCorrupt();
    MIMGHeader h{Int32At(header + 4),  Int32At(header + 8),  Int32At(header + 12),
                 Int32At(header + 16), Int32At(header + 20), Int32At(header + 24)};
    if (h.width < 0 || h.width > MIMGMaximumSide || h.height < 0 || h.height > MIMGMaximumSide)
        MIMGCorrupt();
    return h;
}
} // namespace

void MBitmap::LoadMIMG(MStream& stream)
{
    MIMGHeader const h = ReadHeader(stream);
    MVector2DT<int> const size(h.width, h.height);
    switch (h.type)
    {
    case 0:
    {
        long long const count = static_cast<long long>(h.width) * h.height;
        MBaseBitmap::PixelCount(size); // the bitmap bound, before allocation
        // Nor is a store allocated that the bytes left cannot fill.
        long long const left = Remaining(stream);
        if (left >= 0 && left * MostInflated < count * 4)
            MStream::ThrowOperatorError();
        Create(size);
        if (Pixels == nullptr)
        {
            Clear();
            return;
        }
        MZLibStream zlib;
        zlib.Reset(&stream, 0, 0);
        // Exactly the bytes the image needs are inflated.
        if (ReadUpTo(zlib, Pixels, count * 4) != count * 4)
            MStream::ThrowOperatorError();
        for (long long i = 0; i < count; ++i)
            std::swap(Pixels[i * 4], Pixels[i * 4 + 2]);
        ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
        return;
    }
    case 1:
        LoadJPG(stream);
        return;
    case 2:
    {
        if (h.payloadSize < 0 || h.alphaSize < 0)
            MIMGCorrupt();
        {
            WindowStream jpeg(stream, h.payloadSize);
            LoadJPG(jpeg);
            jpeg.Drain();
        }
        WindowStream alphaWindow(stream, h.alphaSize);
        MZLibStream zlib;
        zlib.Reset(&alphaWindow, 0, 0);
        MakeNonpalletized();
        long long const count = static_cast<long long>(Width) * Height;
        unsigned char chunk[4096];
        for (long long done = 0; done < count;)
        {
            long long const n = std::min<long long>(sizeof chunk, count - done);
            if (ReadUpTo(zlib, chunk, n) != n)
                MStream::ThrowOperatorError();
            for (long long k = 0; k < n; ++k)
                Pixels[(done + k) * 4 + 3] = chunk[k];
            done += n;
        }
        // Later bands are deltas against the first band, never against the
        // band before.
        long long const band = static_cast<long long>(h.alphaPeriod) * h.width;
        long long const headerCount = static_cast<long long>(h.width) * h.height;
        if (h.alphaPeriod > 0 && band < headerCount)
            for (long long i = band; i < std::min(headerCount, count); ++i)
                Pixels[i * 4 + 3] = static_cast<unsigned char>(Pixels[i * 4 + 3] + Pixels[(i % band) * 4 + 3] - 128);
        SetModified();
        return;
    }
    default:
        throw MException(MStringT<60>("Unknown MIMG file type. Please update the software."));
    }
}

void MBitmap::LoadMIMG(MStringT<60> const& path)
{
    MFileStream file(path, MOpenModes(MStream::OpenRead));
    LoadMIMG(file);
}

void MBitmap::LoadMIMGSize(MStream& stream)
{
    MIMGHeader const h = ReadHeader(stream);
    // No pixels are kept beside the new size: drawing code never meets a
    // store of another size.
    Clear();
    Width = h.width;
    Height = h.height;
}

void MBitmap::LoadMIMGSize(MStringT<60> const& path)
{
    MFileStream file(path, MOpenModes(MStream::OpenRead));
    LoadMIMGSize(file);
}

void MBitmap::Load(MStringT<60> const& path)
{
    SetModified();
    MStringT<60> const extension = MPathFormat<0>::ExtractExtension(path);
    try
    {
        if (extension == "png")
        {
            LoadPNG(path);
            return;
        }
        if (extension == "mimg")
        {
            LoadMIMG(path);
            return;
        }
        if (extension == "jpg" || extension == "jpeg")
        {
            LoadJPG(path);
            return;
        }
    }
    catch (MException const&)
    {
    }
    try
    {
        LoadTGA(path, 0);
    }
    catch (MException const&)
    {
        throw MException(MStringFormatter(MStringT<60>("Could not load image \"{0}\".")).arg(path));
    }
}

// MIMG records of the artwork: the 36-byte header, then zlib B, G, R, A
// pixels (type 0), a JPEG made by libjpeg's compressor (type 1), or a JPEG
// and a zlib alpha plane (type 2).
#include "MSkinArt.h"

#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace MSkinArt
{
namespace
{
using Bytes = std::vector<unsigned char>;

void PutU32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The colours as a baseline JPEG of quality 90 (4:2:0, optimised Huffman
// tables): the same pixels give the same bytes. libjpeg's own error exit
// ends the tool with its message.
Bytes JPEG(MBitmap const& picture)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(picture.Width);
    info.image_height = static_cast<JDIMENSION>(picture.Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    Bytes row(std::size_t(picture.Width) * 3);
    while (info.next_scanline < info.image_height)
    {
        int const y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < picture.Width; ++x)
        {
            MColor const c = picture.PixelAt(x, y);
            row[std::size_t(x) * 3] = c.R;
            row[std::size_t(x) * 3 + 1] = c.G;
            row[std::size_t(x) * 3 + 2] = c.B;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    Bytes result(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return result;
}
} // namespace

Bytes Deflate(Bytes const& data)
{
    MMemoryStream memory;
    MZLibStream zlib;
    zlib.Reset(&memory, 1, 100);
    zlib.Write(data.data(), static_cast<long long>(data.size()));
    zlib.Finalize();
    zlib.Close();
    unsigned char const* p = static_cast<unsigned char const*>(memory.GetData());
    return Bytes(p, p + memory.GetSize());
}

Bytes EncodeMIMG(MBitmap const& picture, int type, int alphaPeriod)
{
    int const w = picture.Width, h = picture.Height;
    std::size_t const n = std::size_t(w) * std::size_t(h);
    Bytes first, alpha;
    if (type == 0)
    {
        Bytes pixels;
        pixels.reserve(n * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                MColor const c = picture.PixelAt(x, y);
                pixels.insert(pixels.end(), {c.B, c.G, c.R, c.A});
            }
        first = Deflate(pixels);
    }
    else if (type == 1 || type == 2)
        first = JPEG(picture);
    else
        throw MException(MStringT<60>("no such MIMG type"));
    if (type == 2)
    {
        // The first alphaPeriod rows as they are; every later byte a delta
        // against the byte at the same place in that band.
        Bytes plane(n);
        std::size_t const band = alphaPeriod > 0 ? std::size_t(alphaPeriod) * std::size_t(w) : n;
        for (std::size_t i = 0; i < n; ++i)
        {
            int const a = picture.PixelAt(int(i % std::size_t(w)), int(i / std::size_t(w))).A;
            if (i < band)
                plane[i] = static_cast<unsigned char>(a);
            else
            {
                std::size_t const j = i % band;
                int const reference = picture.PixelAt(int(j % std::size_t(w)), int(j / std::size_t(w))).A;
                plane[i] = static_cast<unsigned char>((a - reference + 128) & 255);
            }
        }
        alpha = Deflate(plane);
    }
    Bytes out = {'M', 'I', 'M', 'G'};
    PutU32(out, static_cast<std::uint32_t>(w));
    PutU32(out, static_cast<std::uint32_t>(h));
    PutU32(out, static_cast<std::uint32_t>(type == 2 ? alphaPeriod : 0));
    PutU32(out, static_cast<std::uint32_t>(type));
    PutU32(out, static_cast<std::uint32_t>(type == 1 ? 0 : first.size()));
    PutU32(out, static_cast<std::uint32_t>(alpha.size()));
    out.insert(out.end(), 8, 0xFF);
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), alpha.begin(), alpha.end());
    return out;
}

} // namespace MSkinArt

// The image readers, each with a ratio against the library doing the same
// decode without our layer, measured in the same run (reference time /
// ours; 1 means our stream callbacks and bitmap stores cost nothing):
// - LoadPNG of a 1024 x 512 RGBA image against libpng's simplified reader
//   from memory;
// - LoadJPG of a 2048 x 768 picture (the size of the largest skin image)
//   against libjpeg-turbo with its memory source;
// - LoadMIMG type 0 of 1024 x 512 against zlib's uncompress of the payload.
#include "bitmap/MBitmap.h"
#include "streams/MMemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "../audio/AudioBenchSupport.h"

namespace MImageFilesBench
{
using Bytes = std::vector<unsigned char>;

// The 8-bit casts wrap modulo 256 (x + y = 300 stores 44). Alpha stays in range for widths up to
// 2048: 255 - (x >> 3) falls from 255 at x = 0 to 128 at x = 1023 and 0 at x = 2047.
MBitmap Picture(int w, int h)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x + y), std::uint8_t(x * 3 ^ y), std::uint8_t((x * y) >> 4),
                                          std::uint8_t(255 - (x >> 3)));
    return bitmap;
}

// The timed step the three readers share; the member pointer picks which one runs. The stream is
// new on each call, so reading starts at the first byte again, while the caller's bitmap is reused
// from pass to pass.
void Decode(MBitmap& bitmap, Bytes& file, void (MBitmap::*load)(MStream&))
{
    MMemoryStream stream;
    stream.Attach(file.data(), static_cast<long long>(file.size()));
    (bitmap.*load)(stream);
    benchmark::DoNotOptimize(bitmap.Pixels);
}

void PngAgainstLibpng(benchmark::State& state)
{
    MBitmap const source = Picture(1024, 512);
    MMemoryStream out;
    source.SavePNG(out);
    Bytes file(out.GetData(), out.GetData() + out.GetSize());
    MBitmap bitmap;
    Bytes pixels(std::size_t(1024) * 512 * 4);
    auto const ours = [&]
    {
        Decode(bitmap, file, &MBitmap::LoadPNG);
    };
    auto const reference = [&]
    {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // Set between the two calls because the first one stores the file's own format here; this
        // asks for RGBA output instead. The row stride of 0 below means tightly packed rows, 1024
        // * 4 = 4096 bytes each, which pixels is sized for.
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * 1024 * 512);
    AudioBench::ReportRatio(state, "vs_libpng", ours, reference, 5);
}

Bytes EncodeJpeg(MBitmap const& bitmap)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer and size 0, the library allocates the output and grows it as needed; the
    // block then belongs to this function, which releases it with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(bitmap.Width);
    info.image_height = JDIMENSION(bitmap.Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the
    // quantisation tables, so the quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(bitmap.Width) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. Alpha is dropped, as a row
    // holds three bytes a pixel.
    while (info.next_scanline < info.image_height)
    {
        for (int x = 0; x < bitmap.Width; ++x)
        {
            MColor const c = bitmap.PixelAt(x, int(info.next_scanline));
            row[std::size_t(x) * 3] = c.R;
            row[std::size_t(x) * 3 + 1] = c.G;
            row[std::size_t(x) * 3 + 2] = c.B;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied only after jpeg_finish_compress, which flushes the last bytes and stores the final
    // buffer and size.
    Bytes file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

void JpegAgainstLibjpeg(benchmark::State& state)
{
    Bytes file = EncodeJpeg(Picture(2048, 768));
    MBitmap bitmap;
    Bytes pixels(std::size_t(2048) * 768 * 3);
    auto const ours = [&]
    {
        Decode(bitmap, file, &MBitmap::LoadJPG);
    };
    auto const reference = [&]
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // Goes after jpeg_read_header, which picks a default colour space, and before
        // jpeg_start_decompress, which fixes the output layout.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW rows[1] = {pixels.data() + std::size_t(info.output_scanline) * info.output_width * 3};
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * 2048 * 768);
    AudioBench::ReportRatio(state, "vs_libjpeg", ours, reference, 5);
}

void MimgAgainstUncompress(benchmark::State& state)
{
    int const w = 1024, h = 512;
    MBitmap const source = Picture(w, h);
    Bytes raw(source.Pixels, source.Pixels + std::size_t(w) * h * 4);
    // compressBound gives the worst case; compress2 replaces it with the real length. The resize
    // matters because packed.size() goes into the header and packed is appended whole.
    uLongf packedSize = compressBound(uLong(raw.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);
    // Builds the file by hand: 4 letters, six 32-bit values low byte first (1024 becomes 00 04 00
    // 00), 8 bytes of 0xFF, then the zlib data at offset 4 + 24 + 8 = 36.
    Bytes file = {'M', 'I', 'M', 'G'};
    for (std::int32_t v : {w, h, 0, 0, std::int32_t(packed.size()), 0})
        for (int k = 0; k < 4; ++k)
            file.push_back(static_cast<unsigned char>(std::uint32_t(v) >> (8 * k)));
    file.insert(file.end(), 8, 0xFF);
    file.insert(file.end(), packed.begin(), packed.end());
    MBitmap bitmap;
    Bytes pixels(raw.size());
    auto const ours = [&]
    {
        Decode(bitmap, file, &MBitmap::LoadMIMG);
    };
    auto const reference = [&]
    {
        // uncompress reads n as the room available and overwrites it with the length produced, so
        // each pass sets it afresh.
        uLongf n = uLongf(pixels.size());
        uncompress(pixels.data(), &n, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(pixels.data());
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * w * h);
    AudioBench::ReportRatio(state, "vs_uncompress", ours, reference, 5);
}

BENCHMARK(PngAgainstLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegAgainstLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(MimgAgainstUncompress)->Unit(benchmark::kMillisecond);
} // namespace MImageFilesBench

// PNG reading and writing through libpng. libpng reports errors by a
// longjmp back to the setjmp of the function that called it, so every call
// into the library happens inside one C-style function per direction that
// holds the jump buffer and returns a status; C++ exceptions are thrown only
// after control is back in our own frame, and the stream callbacks never
// throw (they record the failure and raise libpng's error instead).

#include "bitmap/MBitmap.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <optional>

namespace
{
// Result of one pass through ReadPNGCore or WritePNGCore. The cores hand back a status, and
// LoadPNG and SavePNG turn it into an exception once the libpng structures are destroyed.
enum class PNGStatus
{
    Done,
    LibraryError,
    PaletteError,
    Failed // an MException of our own, kept in the context
};

// Shared by a core function, its stream callbacks and Guarded; the callbacks get it back through
// png_get_io_ptr. Loading sets stream and bitmap, saving sets stream and source. It lives in the
// frame of LoadPNG or SavePNG, so it outlives the jump.
struct PNGContext
{
    MStream* stream = nullptr;
    MBitmap* bitmap = nullptr;
    MBitmap const* source = nullptr;
    std::optional<MException> failure;
};

// libpng expects exactly length bytes or an error, while one Read may bring fewer, so the loop
// goes on until the request is met or Read returns nothing more.
extern "C" void MPNGReadData(png_structp png, png_bytep buffer, size_t length)
{
    auto* context = static_cast<PNGContext*>(png_get_io_ptr(png));
    long long got = 0;
    try
    {
        while (got < static_cast<long long>(length))
        {
            long long const n = context->stream->Read(buffer + got, static_cast<long long>(length) - got);
            if (n <= 0)
                break;
            got += n;
        }
    }
    catch (MException const& e)
    {
        context->failure = e;
        // A count of -1 can't equal length, so an exception takes the same way out as a short
        // read.
        got = -1;
    }
    catch (...)
    {
        got = -1;
    }
    // Raised after the try block has ended: png_error jumps out of this function, and the jump
    // must not leave a catch handler that is still active.
    if (got != static_cast<long long>(length))
        png_error(png, "read error");
}

extern "C" void MPNGWriteData(png_structp png, png_bytep buffer, size_t length)
{
    auto* context = static_cast<PNGContext*>(png_get_io_ptr(png));
    bool ok = true;
    try
    {
        // An exception is what marks a write as failed here; the flag carries it out of the
        // handler before png_error jumps.
        context->stream->Write(buffer, static_cast<long long>(length));
    }
    catch (...)
    {
        ok = false;
    }
    if (!ok)
        png_error(png, "write error");
}

extern "C" void MPNGFlushData(png_structp png)
{
    auto* context = static_cast<PNGContext*>(png_get_io_ptr(png));
    bool ok = true;
    try
    {
        context->stream->Flush();
    }
    catch (...)
    {
        ok = false;
    }
    if (!ok)
        png_error(png, "flush error");
}

// libpng's own handlers print to stderr; these only jump back (errors) or
// stay silent (warnings). The texts of our failures are chosen by status.
extern "C" void MPNGError(png_structp png, png_const_charp)
{
    // The value 1 makes setjmp return non-zero in the core function, which then returns
    // LibraryError. libpng requires that an error handler doesn't return.
    png_longjmp(png, 1);
}

extern "C" void MPNGWarning(png_structp, png_const_charp) {}

// Runs our own code (allocation, bitmap creation) inside the jump scope: an
// exception it throws is kept and turned into a status.
template <typename Body>
bool Guarded(PNGContext& context, Body&& body) noexcept
{
    try
    {
        body();
        return true;
    }
    catch (MException const& e)
    {
        context.failure = e;
    }
    catch (...)
    {
        // Other exceptions, such as a failed allocation, get a general text, so failure is filled
        // whenever Guarded returns false and LoadPNG can dereference it for the Failed status.
        context.failure.emplace(MStringT<60>("Error loading a PNG file."));
    }
    return false;
}

// Reads the header, checks the size, asks libpng for one of two row layouts (one index byte or
// four RGBA bytes per pixel) and decodes straight into the new bitmap. It destroys nothing itself:
// LoadPNG frees png and info whatever status comes back.
PNGStatus ReadPNGCore(png_structp png, png_infop info, PNGContext& context)
{
    // Must come before the other libpng calls in this function, because errors they raise jump
    // back to this point.
    if (setjmp(png_jmpbuf(png)))
        return PNGStatus::LibraryError;

    // Outside data: no dimension beyond the bitmap bound, no chunk buffer
    // beyond 8 MB; the pixel count itself is checked before allocation.
    png_set_user_limits(png, static_cast<png_uint_32>(MBaseBitmap::MaximumPixels),
                        static_cast<png_uint_32>(MBaseBitmap::MaximumPixels));
    png_set_chunk_malloc_max(png, 8000000);
    png_set_read_fn(png, &context, MPNGReadData);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    // These are the values stored in the file. The transformations requested below don't change
    // them, so the later tests on depth and colorType still speak of the file's own format.
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

    // The result of PixelCount isn't needed; it is called for the exception it throws when the
    // size is beyond the bound.
    if (!Guarded(context,
                 [&] { MBaseBitmap::PixelCount(MVector2DT<int>(static_cast<int>(width), static_cast<int>(height))); }))
        return PNGStatus::Failed;
    // Nor is a store allocated that the bytes left cannot fill: every row
    // brings a filter byte and its samples, deflated at most 1032 to 1.
    {
        long long left = -1;
        try
        {
            // A stream that can't tell its size or position leaves left at -1, and the check below
            // is then skipped rather than failed.
            left = context.stream->GetSize() - context.stream->GetPosition();
        }
        catch (...)
        {
        }
        long long const bits = static_cast<long long>(png_get_channels(png, info)) * depth;
        // Adding 7 rounds a row up to whole bytes. A 1000 by 1000 image with three 8-bit channels
        // needs 1000 * (1 + 3000) = 3001000 bytes, so fewer than 2908 remaining bytes are refused.
        long long const least = static_cast<long long>(height) * (1 + (static_cast<long long>(width) * bits + 7) / 8);
        if (left >= 0 && left * 1032 < least)
            png_error(png, "too little data");
    }

    // Brings 16-bit samples down to 8, so 16-bit grey also ends up as one byte per pixel.
    if (depth == 16)
        png_set_scale_16(png);
    // Grey images are kept as indices too, with the grey ramp built below as their palette.
    bool const palettised = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE;
    // Scales the samples as well as unpacking them: a 2-bit grey value of 2 becomes 170, which is
    // then the right index into the 256-step ramp.
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Palette indices are unpacked to a byte each but not scaled, since they must go on naming the
    // same entries.
    if (colorType == PNG_COLOR_TYPE_PALETTE && depth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte after each RGB triple to fill the four-byte pixel.
    if (colorType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 255, PNG_FILLER_AFTER);
    // Gives 7 passes for an interlaced image and 1 otherwise. It has to be called before
    // png_read_update_info, which fixes the final row layout.
    int const passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    std::size_t const rowBytes = png_get_rowbytes(png, info);
    std::size_t const expected = std::size_t(width) * (palettised ? 1 : 4);
    // Rows are written into the plane at steps of expected bytes, so a longer row from libpng
    // would run over the next one or past the end. A width of 5 must give 5 bytes for indices or
    // 20 for colours.
    if (rowBytes != expected)
        png_error(png, "unexpected row layout");

    // Entries the file doesn't define stay opaque white, so an index beyond a short palette still
    // has a colour.
    MPalette palette;
    for (MColor& c : palette.Colors)
        c = MColor(255, 255, 255, 255);
    if (colorType == PNG_COLOR_TYPE_GRAY)
    {
        for (int i = 0; i < 256; ++i)
            palette.Colors[i] = MColor(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255);
    }
    else if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) != 0)
        {
            if (count > 256)
                return PNGStatus::PaletteError;
            for (int i = 0; i < count; ++i)
                palette.Colors[i] = MColor(entries[i].red, entries[i].green, entries[i].blue, 255);
        }
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        // The transparency list may be shorter than the palette; entries after its end keep the
        // alpha of 255 set above.
        if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0 && alphas != nullptr)
            for (int i = 0; i < alphaCount && i < 256; ++i)
                palette.Colors[i].A = alphas[i];
    }

    MBitmap& bitmap = *context.bitmap;
    MVector2DT<int> const size(static_cast<int>(width), static_cast<int>(height));
    // Creating the bitmap may throw, and Guarded keeps that exception from passing through this
    // function.
    if (!Guarded(context,
                 [&]
                 {
                     MBaseBitmap::PixelCount(size); // the bound, before anything is allocated
                     if (palettised)
                         bitmap.CreatePalletized(size, palette);
                     else
                         bitmap.Create(size);
                 }))
        return PNGStatus::Failed;

    unsigned char* const plane = palettised ? bitmap.IndexPlane() : bitmap.Pixels;
    // Each pass visits all rows and libpng merges its pixels into what earlier passes left there,
    // so the rows must stay in place between passes. Decoding directly into the plane does that.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, plane + std::size_t(y) * expected, nullptr);
    // Reads on to the closing chunk, so a file cut off after its last row still fails to load.
    png_read_end(png, nullptr);
    return PNGStatus::Done;
}

// Writes 8-bit samples without interlacing: indices with a palette for a palettised bitmap, RGBA
// otherwise. SavePNG has already refused an empty bitmap.
PNGStatus WritePNGCore(png_structp png, png_infop info, PNGContext& context)
{
    if (setjmp(png_jmpbuf(png)))
        return PNGStatus::LibraryError;

    MBitmap const& bitmap = *context.source;
    png_set_write_fn(png, &context, MPNGWriteData, MPNGFlushData);
    png_set_compression_level(png, 9);
    bool const palettised = bitmap.Palletized != 0;
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width), static_cast<png_uint_32>(bitmap.Height), 8,
                 palettised ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    png_byte alphas[256];
    if (palettised)
    {
        MPalette const& palette = bitmap.GetPalette();
        bool translucent = false;
        for (int i = 0; i < 256; ++i)
        {
            entries[i].red = palette.Colors[i].R;
            entries[i].green = palette.Colors[i].G;
            entries[i].blue = palette.Colors[i].B;
            alphas[i] = palette.Colors[i].A;
            translucent = translucent || alphas[i] != 255;
        }
        png_set_PLTE(png, info, entries, 256);
        // The alpha list is written when at least one entry isn't opaque; a fully opaque palette
        // needs none.
        if (translucent)
            png_set_tRNS(png, info, alphas, 256, nullptr);
    }
    png_write_info(png, info);
    // Rows lie in the plane without padding, the same layout ReadPNGCore fills.
    std::size_t const rowBytes = std::size_t(bitmap.Width) * (palettised ? 1 : 4);
    unsigned char const* const plane = palettised ? bitmap.IndexPlane() : bitmap.Pixels;
    for (int y = 0; y < bitmap.Height; ++y)
        png_write_row(png, plane + std::size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    png_write_flush(png);
    return PNGStatus::Done;
}
} // namespace

void MBitmap::LoadPNG(MStream& stream)
{
    // The old image goes first, so a failed load doesn't bring it back.
    Clear();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, MPNGError, MPNGWarning);
    if (png == nullptr)
        throw MException(MStringT<60>("Could not initialize libpng."));
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw MException(MStringT<60>("Could not initialize libpng info structure."));
    }
    PNGContext context;
    context.stream = &stream;
    context.bitmap = this;
    PNGStatus const status = ReadPNGCore(png, info, context);
    // Freed before the status is looked at, so none of the throws below leaks the libpng
    // structures.
    png_destroy_read_struct(&png, &info, nullptr);
    switch (status)
    {
    case PNGStatus::Done:
        // The rectangle includes its right and bottom edges: a width of 640 gives 0 to 639.
        ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
        return;
    case PNGStatus::PaletteError:
        throw MException(MStringT<60>("Error loading PNG palette."));
    case PNGStatus::Failed:
        throw *context.failure;
    // Errors from the read callback end here too, as they leave through png_error, and get the
    // general text below.
    case PNGStatus::LibraryError:
        break;
    }
    throw MException(MStringT<60>("Error loading a PNG file."));
}

void MBitmap::LoadPNG(MStringT<60> const& path)
{
    MFileStream file(path, MOpenModes(MStream::OpenRead));
    LoadPNG(file);
}

void MBitmap::SavePNG(MStream& stream) const
{
    if (Width < 1 || Height < 1 || Pixels == nullptr)
        throw MException(MStringT<60>("Empty image cannot be saved to PNG."));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, MPNGError, MPNGWarning);
    if (png == nullptr)
        throw MException(MStringT<60>("Could not initialize libpng."));
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        throw MException(MStringT<60>("Could not initialize libpng info structure."));
    }
    PNGContext context;
    context.stream = &stream;
    context.source = this;
    PNGStatus const status = WritePNGCore(png, info, context);
    png_destroy_write_struct(&png, &info);
    if (status != PNGStatus::Done)
        throw MException(MStringT<60>("Error saving a PNG file."));
}

void MBitmap::SavePNG(MStringT<60> const& path) const
{
    // Checked before the file is touched, so that the old file stays.
    if (Width < 1 || Height < 1 || Pixels == nullptr)
        throw MException(MStringT<60>("Empty image cannot be saved to PNG."));
    MAtomicFileStream file;
    try
    {
        file.Open(path);
        SavePNG(file);
        // Reached when SavePNG has returned without throwing, so a partly written image isn't
        // committed.
        file.Commit();
    }
    catch (MException const&)
    {
        file.Close(); // drops the new file; the old one is untouched
        throw MException(MStringT<60>("Error saving a PNG file."));
    }
}

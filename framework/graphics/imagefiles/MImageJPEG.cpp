// JPEG reading through libjpeg-turbo with a source manager of our own over
// an MStream. libjpeg's fatal errors leave through a longjmp back to the one
// function that calls the library; the C++ exception is thrown after control
// is back in our frame, and the source callbacks never throw.

#include "bitmap/MBitmap.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "text/MStringFormatter.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>

#include <jerror.h>
#include <jpeglib.h>

namespace
{
constexpr std::size_t JPEGBufferSize = 4096;

struct JPEGErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    std::optional<MException> failure; // an exception of the stream or of our own code
};

struct JPEGSource
{
    jpeg_source_mgr manager;
    MStream* stream;
    JOCTET* buffer;
    bool startOfFile;
    JPEGErrorManager* errors;
};

extern "C" void MJPEGErrorHandler(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JPEGErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

extern "C" void mjpeg_init_source(j_decompress_ptr info)
{
    reinterpret_cast<JPEGSource*>(info->src)->startOfFile = true;
}

extern "C" boolean mjpeg_fill_input_buffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JPEGSource*>(info->src);
    long long got = 0;
    bool failed = false;
    try
    {
        got = source->stream->Read(source->buffer, JPEGBufferSize);
    }
    catch (MException const& e)
    {
        source->errors->failure = e;
        failed = true;
    }
    catch (...)
    {
        failed = true;
    }
    if (failed)
    {
        // The stream's own exception is thrown once we are out of libjpeg.
        std::strcpy(source->errors->message, "stream read failed");
        std::longjmp(source->errors->jump, 1);
    }
    if (got <= 0)
    {
        if (source->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<std::size_t>(got);
    source->startOfFile = false;
    return TRUE;
}

extern "C" void mjpeg_skip_input_data(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer))
    {
        count -= static_cast<long>(source->bytes_in_buffer);
        mjpeg_fill_input_buffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

extern "C" void mjpeg_term_source(j_decompress_ptr) {}

enum class JPEGStatus
{
    Done,
    LibraryError,
    Failed
};

// The one frame that calls libjpeg. Locals that change after setjmp are not
// read after the jump.
JPEGStatus ReadJPEGCore(jpeg_decompress_struct& info, JPEGErrorManager& errors, MStream& stream, MBitmap& bitmap)
{
    if (setjmp(errors.jump))
        return errors.failure ? JPEGStatus::Failed : JPEGStatus::LibraryError;

    jpeg_create_decompress(&info);
    // The decoder's own buffers (whole-image coefficients of progressive
    // files, about 2 bytes per pixel and component) stay within 96 MB
    // beside the bitmap; beyond it the library reports that it is out of
    // memory.
    info.mem->max_memory_to_use = 96l << 20;
    auto* source = static_cast<JPEGSource*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(JPEGSource)));
    source->buffer = static_cast<JOCTET*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, JPEGBufferSize));
    source->stream = &stream;
    source->errors = &errors;
    source->startOfFile = true;
    source->manager.init_source = mjpeg_init_source;
    source->manager.fill_input_buffer = mjpeg_fill_input_buffer;
    source->manager.skip_input_data = mjpeg_skip_input_data;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = mjpeg_term_source;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    info.src = &source->manager;

    jpeg_read_header(&info, TRUE);
    // Grey and colour files decode to RGB, as R, G, B and an opaque byte
    // straight into the bitmap's rows. libjpeg has no CMYK to RGB
    // conversion: CMYK and YCCK files decode to CMYK, stored inverted as
    // Adobe writes them, and R = C * K / 255 (likewise G, B) is done here.
    bool const cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;

    // Outside data: the bound is checked before the decoder allocates.
    MVector2DT<int> const size(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    try
    {
        if (info.image_width > 0x7FFFFFFFu || info.image_height > 0x7FFFFFFFu)
            throw MException(MStringT<60>("Error loading JPEG file - image too large"));
        MBaseBitmap::PixelCount(size);
    }
    catch (MException const& e)
    {
        errors.failure = e;
        return JPEGStatus::Failed;
    }

    jpeg_start_decompress(&info);
    if (info.output_components != 4 || info.output_width != info.image_width || info.output_height != info.image_height)
    {
        std::strcpy(errors.message, "unexpected output layout");
        return JPEGStatus::LibraryError;
    }
    try
    {
        bitmap.Create(size);
    }
    catch (MException const& e)
    {
        errors.failure = e;
        return JPEGStatus::Failed;
    }
    while (info.output_scanline < info.output_height)
    {
        unsigned char* const out = bitmap.Pixels + std::size_t(info.output_scanline) * info.output_width * 4;
        JSAMPROW rows[1] = {out};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        if (cmyk)
            for (unsigned char* p = out; p < out + std::size_t(info.output_width) * 4; p += 4)
            {
                unsigned const k = p[3];
                p[0] = static_cast<unsigned char>((p[0] * k + 127) / 255);
                p[1] = static_cast<unsigned char>((p[1] * k + 127) / 255);
                p[2] = static_cast<unsigned char>((p[2] * k + 127) / 255);
                p[3] = 255;
            }
    }
    jpeg_finish_decompress(&info);
    return JPEGStatus::Done;
}
} // namespace

void MBitmap::LoadJPG(MStream& stream)
{
    Clear();
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof(info));
    JPEGErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = MJPEGErrorHandler;
    errors.message[0] = 0;
    JPEGStatus const status = ReadJPEGCore(info, errors, stream, *this);
    jpeg_destroy_decompress(&info);
    if (status == JPEGStatus::Done)
    {
        ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
        return;
    }
    if (status == JPEGStatus::Failed)
        throw *errors.failure;
    throw MException(MStringFormatter(MStringT<60>("Error loading JPEG file - {0}")).arg(errors.message));
}

void MBitmap::LoadJPG(MStringT<60> const& path)
{
    MFileStream file(path, MOpenModes(MStream::OpenRead));
    LoadJPG(file);
}

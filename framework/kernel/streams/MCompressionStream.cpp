#include "streams/MCompressionStream.h"

#include "data/MCypher.h"
#include "streams/MStreamText.h"

#include <algorithm>

#include <bzlib.h>
#include <zlib.h>

namespace
{
// The libraries count in 32 bits: larger requests are handed over in pieces.
constexpr long long MaxPiece = 1LL << 30;

z_stream* Z(void* state)
{
    return static_cast<z_stream*>(state);
}

bz_stream* BZ(void* state)
{
    return static_cast<bz_stream*>(state);
}

[[noreturn]] void InvalidContent(unsigned short code)
{
    MStreamText::Raise("Source compressed stream has invalid content.", code);
}
} // namespace

int MCompressionLevelFromQuality(int quality)
{
    // Division rounds toward zero, so (0 - 1) / 10 is 0.
    int level = (quality - 1) / 10;
    return std::clamp(level, 0, 9);
}

// The bzip2 library calls this on an internal inconsistency when it is built
// without standard I/O; there is nothing sound to do about it here.
extern "C" void bz_internal_error(int) {}

// ---------------------------------------------------------------------------
// MZLibStream

MZLibStream::~MZLibStream()
{
    Release();
}

void MZLibStream::Release() noexcept
{
    if (State != nullptr)
    {
        if (Deflating)
            deflateEnd(Z(State));
        else
            inflateEnd(Z(State));
        delete Z(State);
        State = nullptr;
    }
    Target = nullptr;
}

void MZLibStream::Reset(MStream* target, char compress, int quality)
{
    Close();
    Deflating = compress != 0;
    Target = target;
    Position = 0;
    EndReached = false;
    ScramblerState = MCypherInitialState;
    if (target == nullptr)
        return;
    z_stream* z = new z_stream();
    int result = Deflating
                     ? deflateInit2(z, MCompressionLevelFromQuality(quality), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY)
                     : inflateInit(z);
    if (result != Z_OK)
    {
        delete z;
        MStreamText::Raise(Deflating ? "Could not initialize deflating." : "Could not initialize inflating.", 257);
    }
    State = z;
}

void MZLibStream::Write(void const* p, long long n)
{
    if (!Deflating || State == nullptr)
        MStream::Write(p, n);
    if (n < 0)
        MStreamText::Raise("Trying to write a block of negative size.", 0);
    z_stream* z = Z(State);
    unsigned char const* next = static_cast<unsigned char const*>(p);
    long long left = n;
    while (left > 0)
    {
        long long piece = std::min(left, MaxPiece);
        z->next_in = const_cast<Bytef*>(next);
        z->avail_in = static_cast<uInt>(piece);
        do
        {
            z->next_out = Output;
            z->avail_out = sizeof Output;
            if (deflate(z, Z_NO_FLUSH) == Z_STREAM_ERROR)
                MStreamText::Raise("Data could not be compressed.", 256);
            unsigned produced = static_cast<unsigned>(sizeof Output - z->avail_out);
            if (produced > 0)
            {
                if (Scramble)
                    MArray_MCypher(Output, static_cast<int>(produced), ScramblerState);
                Target->Write(Output, produced);
            }
        } while (z->avail_out == 0);
        next += piece;
        left -= piece;
    }
    Position += n;
}

void MZLibStream::Finalize()
{
    if (!Deflating || State == nullptr)
        return;
    z_stream* z = Z(State);
    z->next_in = nullptr;
    z->avail_in = 0;
    int result;
    do
    {
        z->next_out = Output;
        z->avail_out = sizeof Output;
        result = deflate(z, Z_FINISH);
        if (result == Z_STREAM_ERROR)
            MStreamText::Raise("Data could not be compressed.", 0);
        unsigned produced = static_cast<unsigned>(sizeof Output - z->avail_out);
        if (produced > 0)
        {
            if (Scramble)
                MArray_MCypher(Output, static_cast<int>(produced), ScramblerState);
            Target->Write(Output, produced);
        }
    } while (result != Z_STREAM_END);
    deflateEnd(z);
    delete z;
    State = nullptr;
}

long long MZLibStream::Read(void* p, long long n)
{
    if (Deflating && State != nullptr)
        return MStream::Read(p, n);
    if (n < 0)
        MStreamText::Raise("Trying to read a block of negative size.", 0);
    if (n == 0 || EndReached || State == nullptr)
        return 0;
    z_stream* z = Z(State);
    unsigned char* out = static_cast<unsigned char*>(p);
    long long given = std::min(n, MaxPiece); // bytes handed to the inflater so far
    z->next_out = out;
    z->avail_out = static_cast<uInt>(given);
    for (;;)
    {
        if (z->avail_in == 0)
        {
            long long got = Target->Read(Input, sizeof Input);
            if (got <= 0)
                InvalidContent(0); // the compressed data ended too early
            if (Scramble)
                MArray_MCypher(Input, static_cast<int>(got), ScramblerState);
            z->next_in = Input;
            z->avail_in = static_cast<uInt>(got);
        }
        int result = inflate(z, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
        {
            long long count = given - z->avail_out;
            Position += count;
            EndReached = true;
            return count;
        }
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            InvalidContent(256);
        if (z->avail_out == 0)
        {
            if (given == n)
            {
                Position += n;
                return n;
            }
            long long piece = std::min(n - given, MaxPiece);
            z->next_out = out + given;
            z->avail_out = static_cast<uInt>(piece);
            given += piece;
        }
    }
}

void MZLibStream::Flush()
{
    if (Target != nullptr)
        Target->Flush();
}

void MZLibStream::Close()
{
    if (Target == nullptr)
        return;
    if (Deflating && State != nullptr)
        MStreamText::Raise("ZLIB stream has not been terminated.", 256);
    Release();
}

// ---------------------------------------------------------------------------
// MBZIPStream

MBZIPStream::~MBZIPStream()
{
    Release();
}

void MBZIPStream::Release() noexcept
{
    if (State != nullptr)
    {
        if (Compressing)
            BZ2_bzCompressEnd(BZ(State));
        else
            BZ2_bzDecompressEnd(BZ(State));
        delete BZ(State);
        State = nullptr;
    }
    Target = nullptr;
}

void MBZIPStream::Reset(MStream* target, char compress, int quality)
{
    Close();
    Compressing = compress != 0;
    Target = target;
    Position = 0;
    EndReached = false;
    if (target == nullptr)
        return;
    bz_stream* bz = new bz_stream();
    int result = Compressing ? BZ2_bzCompressInit(bz, MCompressionLevelFromQuality(quality), 0, 30)
                             : BZ2_bzDecompressInit(bz, 0, 0);
    if (result != BZ_OK)
    {
        delete bz;
        MStreamText::Raise(Compressing ? "Could not initialize deflating." : "Could not initialize inflating.", 257);
    }
    State = bz;
}

void MBZIPStream::Write(void const* p, long long n)
{
    if (!Compressing || State == nullptr)
        MStream::Write(p, n);
    if (n < 0)
        MStreamText::Raise("Trying to write a block of negative size.", 0);
    bz_stream* bz = BZ(State);
    char const* next = static_cast<char const*>(p);
    long long left = n;
    while (left > 0)
    {
        long long piece = std::min(left, MaxPiece);
        bz->next_in = const_cast<char*>(next);
        bz->avail_in = static_cast<unsigned>(piece);
        do
        {
            bz->next_out = reinterpret_cast<char*>(Output);
            bz->avail_out = sizeof Output;
            if (BZ2_bzCompress(bz, BZ_RUN) < 0)
                MStreamText::Raise("Data could not be compressed.", 256);
            unsigned produced = static_cast<unsigned>(sizeof Output - bz->avail_out);
            if (produced > 0)
                Target->Write(Output, produced);
        } while (bz->avail_in > 0);
        next += piece;
        left -= piece;
    }
    Position += n;
}

void MBZIPStream::Finalize()
{
    if (!Compressing || State == nullptr)
        return;
    bz_stream* bz = BZ(State);
    bz->next_in = nullptr;
    bz->avail_in = 0;
    // Runs until the library reports the end: stopping earlier would cut the
    // last block off.
    for (;;)
    {
        bz->next_out = reinterpret_cast<char*>(Output);
        bz->avail_out = sizeof Output;
        int result = BZ2_bzCompress(bz, BZ_FINISH);
        if (result < 0)
            MStreamText::Raise("Data could not be compressed.", 0);
        unsigned produced = static_cast<unsigned>(sizeof Output - bz->avail_out);
        if (produced > 0)
            Target->Write(Output, produced);
        if (result == BZ_STREAM_END)
            break;
    }
    BZ2_bzCompressEnd(bz);
    delete bz;
    State = nullptr;
}

long long MBZIPStream::Read(void* p, long long n)
{
    if (Compressing && State != nullptr)
        return MStream::Read(p, n);
    if (n < 0)
        MStreamText::Raise("Trying to read a block of negative size.", 0);
    if (n == 0 || EndReached || State == nullptr)
        return 0;
    bz_stream* bz = BZ(State);
    char* out = static_cast<char*>(p);
    long long given = std::min(n, MaxPiece);
    bz->next_out = out;
    bz->avail_out = static_cast<unsigned>(given);
    for (;;)
    {
        if (bz->avail_in == 0)
        {
            long long got = Target->Read(Input, sizeof Input);
            if (got <= 0)
                InvalidContent(0);
            bz->next_in = reinterpret_cast<char*>(Input);
            bz->avail_in = static_cast<unsigned>(got);
        }
        int result = BZ2_bzDecompress(bz);
        if (result == BZ_STREAM_END)
        {
            long long count = given - bz->avail_out;
            Position += count;
            EndReached = true;
            return count;
        }
        if (result < 0)
            InvalidContent(256);
        if (bz->avail_out == 0)
        {
            if (given == n)
            {
                Position += n;
                return n;
            }
            long long piece = std::min(n - given, MaxPiece);
            bz->next_out = out + given;
            bz->avail_out = static_cast<unsigned>(piece);
            given += piece;
        }
    }
}

void MBZIPStream::Flush()
{
    if (Target != nullptr)
        Target->Flush();
}

void MBZIPStream::Close()
{
    if (Target == nullptr)
        return;
    if (Compressing && State != nullptr)
        MStreamText::Raise("BZIP2 stream has not been terminated.", 256);
    Release();
}

#include "streams/MCompressionStream.h"

#include "data/MCypher.h"
#include "streams/MStreamText.h"

#include <algorithm>

#include <bzlib.h>
#include <zlib.h>

// The steps of one library's stream record, in the terms the shared body
// needs: windows of input and output, one step of compressing (to the end
// when finishing) or decompressing, and the library's rule for running a
// compressing step again on the same input. The destructor ends the record.
class MCompressionStream::Codec
{
public:
    enum Step
    {
        Going,
        Ended,
        Failed
    };

    virtual ~Codec() = default;
    virtual void SetInput(unsigned char const* p, unsigned n) = 0;
    virtual unsigned InputLeft() const = 0;
    virtual void SetOutput(unsigned char* p, unsigned n) = 0;
    virtual unsigned OutputLeft() const = 0;
    virtual Step Compress(bool finish) = 0;
    virtual Step Decompress() = 0;
    virtual bool RunAgain() const = 0;
};

namespace
{
// The libraries count in 32 bits: larger requests are handed over in pieces.
constexpr long long MaxLibraryPiece = 1LL << 30;

using Codec = MCompressionStream::Codec;

[[noreturn]] void InvalidContent(unsigned short code)
{
    MStreamText::Raise("Source compressed stream has invalid content.", code);
}

class ZLibCodec final : public Codec
{
public:
    // Ready is false when the library could not start the record.
    ZLibCodec(bool compress, int quality) : compressing(compress)
    {
        ready =
            (compress ? deflateInit2(&Z, MCompressionLevelFromQuality(quality), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY)
                      : inflateInit(&Z)) == Z_OK;
    }
    ~ZLibCodec() override
    {
        if (!ready)
            return;
        if (compressing)
            deflateEnd(&Z);
        else
            inflateEnd(&Z);
    }

    void SetInput(unsigned char const* p, unsigned n) override
    {
        Z.next_in = const_cast<Bytef*>(p);
        Z.avail_in = n;
    }
    unsigned InputLeft() const override { return Z.avail_in; }
    void SetOutput(unsigned char* p, unsigned n) override
    {
        Z.next_out = p;
        Z.avail_out = n;
    }
    unsigned OutputLeft() const override { return Z.avail_out; }

    Step Compress(bool finish) override
    {
        int result = deflate(&Z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            return Failed;
        return result == Z_STREAM_END ? Ended : Going;
    }
    Step Decompress() override
    {
        int result = inflate(&Z, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
            return Ended;
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            return Failed;
        return Going;
    }
    // deflate has more to give as long as it filled the output.
    bool RunAgain() const override { return Z.avail_out == 0; }

    bool ready = false;

private:
    z_stream Z{};
    bool compressing;
};

class BZip2Codec final : public Codec
{
public:
    BZip2Codec(bool compress, int quality) : compressing(compress)
    {
        ready = (compress ? BZ2_bzCompressInit(&BZ, MCompressionLevelFromQuality(quality), 0, 30)
                          : BZ2_bzDecompressInit(&BZ, 0, 0)) == BZ_OK;
    }
    ~BZip2Codec() override
    {
        if (!ready)
            return;
        if (compressing)
            BZ2_bzCompressEnd(&BZ);
        else
            BZ2_bzDecompressEnd(&BZ);
    }

    void SetInput(unsigned char const* p, unsigned n) override
    {
        BZ.next_in = const_cast<char*>(reinterpret_cast<char const*>(p));
        BZ.avail_in = n;
    }
    unsigned InputLeft() const override { return BZ.avail_in; }
    void SetOutput(unsigned char* p, unsigned n) override
    {
        BZ.next_out = reinterpret_cast<char*>(p);
        BZ.avail_out = n;
    }
    unsigned OutputLeft() const override { return BZ.avail_out; }

    Step Compress(bool finish) override
    {
        int result = BZ2_bzCompress(&BZ, finish ? BZ_FINISH : BZ_RUN);
        if (result < 0)
            return Failed;
        return result == BZ_STREAM_END ? Ended : Going;
    }
    Step Decompress() override
    {
        int result = BZ2_bzDecompress(&BZ);
        if (result == BZ_STREAM_END)
            return Ended;
        return result < 0 ? Failed : Going;
    }
    // A run step with no input left and nothing pending is an error in
    // bzip2, so it runs again only while input is left.
    bool RunAgain() const override { return BZ.avail_in > 0; }

    bool ready = false;

private:
    bz_stream BZ{};
    bool compressing;
};

// The record, or null when the library could not start it.
template <class C>
Codec* Started(bool compress, int quality)
{
    auto* codec = new C(compress, quality);
    if (codec->ready)
        return codec;
    delete codec;
    return nullptr;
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

Codec* MZLibStream::NewCodec(bool compress, int quality) const
{
    return Started<ZLibCodec>(compress, quality);
}

Codec* MBZIPStream::NewCodec(bool compress, int quality) const
{
    return Started<BZip2Codec>(compress, quality);
}

// ---------------------------------------------------------------------------
// MCompressionStream

MCompressionStream::~MCompressionStream()
{
    Release();
}

void MCompressionStream::Release() noexcept
{
    delete State;
    State = nullptr;
    target = nullptr;
}

void MCompressionStream::Reset(MStream* theTarget, char compress, int quality)
{
    Close();
    compressing = compress != 0;
    target = theTarget;
    Position = 0;
    endReached = false;
    scramblerState = MCypherInitialState;
    if (theTarget == nullptr)
        return;
    State = NewCodec(compressing, quality);
    if (State == nullptr)
        MStreamText::Raise(compressing ? "Could not initialize deflating." : "Could not initialize inflating.", 257);
}

void MCompressionStream::Emit(unsigned produced)
{
    if (produced == 0)
        return;
    if (scramble)
        MArray_MCypher(output, static_cast<int>(produced), scramblerState);
    target->Write(output, produced);
}

void MCompressionStream::Write(void const* p, long long n)
{
    if (!compressing || State == nullptr)
        MStream::Write(p, n);
    if (n < 0)
        MStreamText::Raise("Trying to write a block of negative size.", 0);
    unsigned char const* next = static_cast<unsigned char const*>(p);
    long long left = n;
    while (left > 0)
    {
        long long piece = std::min(left, MaxLibraryPiece);
        State->SetInput(next, static_cast<unsigned>(piece));
        do
        {
            State->SetOutput(output, outputSize);
            if (State->Compress(false) == Codec::Failed)
                MStreamText::Raise("Data could not be compressed.", 256);
            Emit(outputSize - State->OutputLeft());
        } while (State->RunAgain());
        next += piece;
        left -= piece;
    }
    Position += n;
}

void MCompressionStream::Finalize()
{
    if (!compressing || State == nullptr)
        return;
    State->SetInput(nullptr, 0);
    // Runs until the library reports the end: stopping earlier would cut the
    // last block off.
    for (;;)
    {
        State->SetOutput(output, outputSize);
        Codec::Step step = State->Compress(true);
        if (step == Codec::Failed)
            MStreamText::Raise("Data could not be compressed.", 0);
        Emit(outputSize - State->OutputLeft());
        if (step == Codec::Ended)
            break;
    }
    delete State;
    State = nullptr;
}

long long MCompressionStream::Read(void* p, long long n)
{
    if (compressing && State != nullptr)
        return MStream::Read(p, n);
    if (n < 0)
        MStreamText::Raise("Trying to read a block of negative size.", 0);
    if (n == 0 || endReached || State == nullptr)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(p);
    long long given = std::min(n, MaxLibraryPiece); // bytes handed to the library so far
    State->SetOutput(out, static_cast<unsigned>(given));
    for (;;)
    {
        if (State->InputLeft() == 0)
        {
            long long got = target->Read(input, sizeof input);
            if (got <= 0)
                InvalidContent(0); // the compressed data ended too early
            if (scramble)
                MArray_MCypher(input, static_cast<int>(got), scramblerState);
            State->SetInput(input, static_cast<unsigned>(got));
        }
        Codec::Step step = State->Decompress();
        if (step == Codec::Ended)
        {
            long long count = given - State->OutputLeft();
            Position += count;
            endReached = true;
            return count;
        }
        if (step == Codec::Failed)
            InvalidContent(256);
        if (State->OutputLeft() == 0)
        {
            if (given == n)
            {
                Position += n;
                return n;
            }
            long long piece = std::min(n - given, MaxLibraryPiece);
            State->SetOutput(out + given, static_cast<unsigned>(piece));
            given += piece;
        }
    }
}

void MCompressionStream::Flush()
{
    if (target != nullptr)
        target->Flush();
}

void MCompressionStream::Close()
{
    if (target == nullptr)
        return;
    if (compressing && State != nullptr)
        MStreamText::Raise(unterminated, 256);
    Release();
}

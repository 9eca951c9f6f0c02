#pragma once

class MStream;

// A buffered reader on a stream: bytes and little-endian 16-bit units are
// taken from a buffer that is refilled with one Read of the stream when it
// runs out. The end of the data raises "No more data in source stream."
// (ThrowNoMoreData). One thread at a time.
class MStreamReader
{
public:
    // capacity: the buffer's size in bytes, at least 2.
    explicit MStreamReader(MStream& source, int capacity = 4096);
    ~MStreamReader();
    MStreamReader(MStreamReader const&) = delete;
    MStreamReader& operator=(MStreamReader const&) = delete;

    unsigned char ReadByte()
    {
        if (Position >= Count)
            Refill();
        return Data[Position++];
    }
    unsigned short ReadUnit();

    // The buffered bytes not yet taken, refilled first when none are left
    // (at the end of the data that raises ThrowNoMoreData, as ReadByte
    // does); Skip takes the first count of them.
    int Peek(unsigned char const*& bytes)
    {
        if (Position >= Count)
            Refill();
        bytes = Data + Position;
        return Count - Position;
    }
    void Skip(int count) { Position += count; }

    // Whether a byte is buffered or one Read of the stream gives more (the
    // refill ReadByte and Peek make, without raising at the end of the
    // data): a reader that meets the end again and again asks here instead
    // of catching the exception each time.
    bool HasMore() { return Position < Count || Fill(); }

    [[noreturn]] static void ThrowNoMoreData();

    MStream& GetStream() const { return *Source; }

private:
    void Refill();
    bool Fill();

    MStream* Source;
    unsigned char* Data;
    long long capacity;
    int Count = 0;
    int Position = 0;
};

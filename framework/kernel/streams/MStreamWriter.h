#pragma once

class MStream;

// A buffered writer in front of a stream. Numbers are put little-endian. The
// buffer is handed to the stream's Write when it cannot take the next value,
// and a block that does not fit goes to the stream directly, so the bytes
// reach the stream in the order they were put. The owner calls Flush to hand
// over what is left in the buffer; the destructor does not (it must not
// throw), so bytes not flushed are dropped. One thread at a time.
class MStreamWriter
{
public:
    // capacity: the buffer's size in bytes, at least 16.
    explicit MStreamWriter(MStream& target, int capacity = 4096);
    ~MStreamWriter();
    MStreamWriter(MStreamWriter const&) = delete;
    MStreamWriter& operator=(MStreamWriter const&) = delete;

    void WriteByte(unsigned char value) { Put(&value, 1); }
    void WriteUnit(unsigned short value);
    void WriteInt32(int value);
    void WriteInt64(long long value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteBlock(void const* p, long long n);

    // Hands the filled part of the buffer to the stream.
    void Flush();

    MStream& GetStream() const { return *target; }

private:
    // Puts k = 1, 2, 4 or 8 bytes, already in little-endian order.
    void Put(void const* bytes, int k);

    MStream* target;
    unsigned char* Data;
    long long capacity;
    int Position = 0;
};

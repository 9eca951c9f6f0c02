#pragma once

#include "streams/MStream.h"

// A window of a given length on another stream: reads and writes stop at the
// window's end, and a seekable window seeks inside itself. It may own the
// inner stream (deleting it on Close). One thread at a time.
class MSizeStream : public MStream
{
public:
    MSizeStream() = default;
    ~MSizeStream() override;
    MSizeStream(MSizeStream const&) = delete;
    MSizeStream& operator=(MSizeStream const&) = delete;

    void Open(MStream* inner, long long size, char seekable, char ownsInner);
    void Close();

    MStream* GetStream() override { return inner; }
    void Write(void const* p, long long n) override;
    long long Read(void* p, long long n) override;
    void Seek(long long offset, SeekOrigin origin) override;
    long long GetPosition() const override { return Position; }
    void Flush() override;
    bool Eof() const override { return Position == Size; }
    long long GetSize() const override { return Size; }
    bool IsOpen() const override { return inner != nullptr; }

private:
    MStream* inner = nullptr;
    bool ownsInner = false;
    bool seekable = false;
    long long Start = 0;
    long long Position = 0;
    long long Size = 0;
};

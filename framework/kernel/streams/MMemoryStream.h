#pragma once

#include "data/MBuffer.h"
#include "streams/MStream.h"

// A growable stream in memory. Its storage is owned (grown by powers of two)
// or borrowed after Attach (never grown nor freed; writes must stay within
// it). The storage is handed over without copying by GetMBufferAndDetach.
// One thread at a time.
class MMemoryStream : public MStream
{
public:
    MMemoryStream() = default;
    ~MMemoryStream() override = default;
    MMemoryStream(MMemoryStream const&) = delete;
    MMemoryStream& operator=(MMemoryStream const&) = delete;

    void Write(void const* p, long long n) override;
    long long Read(void* p, long long n) override;
    LineResult ReadLineToBuffer(char* buf, long long size) override;
    void Seek(long long offset, SeekOrigin origin) override;
    long long GetPosition() const override { return Position; }
    void Flush() override {}
    bool Eof() const override { return Position >= Size; }
    long long GetSize() const override { return Size; }

    void SetSize(long long n);
    void Attach(void* p, long long n);
    void Attach(MBuffer& b);
    MBuffer GetMBufferAndDetach();
    void Clear();

    // The bytes held; valid until the next Clear or a write that grows them.
    unsigned char* GetData() const { return storage.GetData(); }
    long long GetCapacity() const { return storage.GetSize(); }

private:
    void Reserve(long long needed);

    MBuffer storage; // its size is the capacity
    long long Size = 0;
    long long Position = 0;
};

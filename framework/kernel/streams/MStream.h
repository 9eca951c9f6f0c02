#pragma once

#include "data/MBuffer.h"
#include "text/MString.h"

// The abstract byte stream through which every byte the system reads or
// writes passes. The base class gives the operations that every stream has
// (most raise "Service ... is not implemented." until a stream provides them),
// a forward-only default seek, and the text forms built on reading and
// writing: lines, base64, hexadecimal, whole-stream text and copying.
//
// A stream is used by one thread at a time; no stream operation takes a lock.
class MStream
{
public:
    enum SeekOrigin
    {
        FromStart = 0,
        FromCurrent = 1,
        FromEnd = 2
    };

    // Elements of the open-mode set of file streams; the set holds element k
    // as bit value 2^k, so {OpenRead} is 1 and {OpenWrite, OpenCreate} is 6.
    enum OpenMode
    {
        OpenRead = 0,
        OpenWrite = 1,
        OpenCreate = 2
    };

    // Result of ReadLineToBuffer.
    enum LineResult
    {
        LineEnded = 0,     // a line end was met, or the data ended after part of a line
        LineContinues = 1, // the buffer filled up before the line ended
        NoMoreLines = 2    // there was no more data
    };

    virtual ~MStream();
    virtual MStream* GetStream();
    virtual void Write(void const* p, long long n);
    virtual void WriteSpace(long long n);
    virtual long long Read(void* p, long long n);
    virtual LineResult ReadLineToBuffer(char* buf, long long size);
    virtual void WriteText(MStringT<60> const& t);
    virtual void WriteLine(MStringT<60> const& t);
    virtual void Seek(long long offset, SeekOrigin origin);
    virtual long long GetPosition() const;
    virtual void Flush();
    virtual bool Eof() const;
    virtual void Truncate();
    virtual long long GetSize() const;
    virtual bool IsOpen() const;

    MStringT<60> GetBASE64String(char rewind, char dollar);
    MStringT<60> GetHexaString(char rewind);
    MStringT<60> GetString(char rewind);
    int WriteBinarizedBASE64String(MStringT<60> text, char acceptHex);
    long long CopyTo(MStream& target, long long n);
    bool ReadLine(MStringT<60>& line);
    MStringT<60> ReadLine();
    MStringT<60> ReadAllLines(int count);
    [[noreturn]] static void ThrowOperatorError();

protected:
    // The target of a seek over data of the given size, clamped to 0 .. size
    // without overflowing on extreme offsets; raises for an unknown origin.
    static long long ClampedSeek(long long offset, SeekOrigin origin, long long position, long long size);
};

// The bit value of an open-mode set with the given elements.
constexpr unsigned char MOpenModes(MStream::OpenMode a)
{
    return static_cast<unsigned char>(1u << a);
}
constexpr unsigned char MOpenModes(MStream::OpenMode a, MStream::OpenMode b)
{
    return static_cast<unsigned char>((1u << a) | (1u << b));
}
constexpr unsigned char MOpenModes(MStream::OpenMode a, MStream::OpenMode b, MStream::OpenMode c)
{
    return static_cast<unsigned char>((1u << a) | (1u << b) | (1u << c));
}

// The system's base64 form: value 63 is "-" (not "/"), "=" pads, no line
// breaks. CharactersDecode maps every byte to its 6-bit value or to one of
// the markers below.
struct MBase64
{
    static const char Characters[65];
    static const unsigned char CharactersDecode[256];

    static constexpr unsigned char EndMarker = 0xFE;     // "="
    static constexpr unsigned char SkipMarker = 0xFD;    // line feed
    static constexpr unsigned char InvalidMarker = 0xFF; // everything else

    // Writes the base64 text of n bytes to out (4 characters per started group
    // of 3 bytes, no terminator) and returns the number of characters written.
    template <typename T>
    static int Encode(unsigned char const* in, int n, T* out);
};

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

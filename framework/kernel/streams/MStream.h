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
    // A fixed underlying type: an origin that comes from outside may hold any
    // value, and Seek refuses the ones that name no origin.
    enum SeekOrigin : int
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

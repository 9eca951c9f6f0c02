#pragma once

#include "streams/MStream.h"
#include "text/MString.h"

#include <cstdio>

// The streams over files: by the operating system's file calls, replacing a
// whole file safely, by the C library's buffered files and the console, and
// a whole file mapped into memory (all in MFileStream.cpp).

// A file stream over the operating system's file calls. Open with OpenCreate
// deletes an existing file and starts a new one; to replace a whole file
// without risking its old content, write through MAtomicFileStream instead.
// One thread at a time.
class MFileStream : public MStream
{
public:
    MFileStream();
    MFileStream(MStringT<60> const& path, unsigned char mode);
    ~MFileStream() override;

    void Open(MStringT<60> const& path, unsigned char mode);
    virtual void Close();

    void Write(void const* p, long long n) override;
    long long Read(void* p, long long n) override;
    void Seek(long long offset, SeekOrigin origin) override;
    long long GetPosition() const override;
    void Flush() override;
    bool Eof() const override;
    void Truncate() override;
    long long GetSize() const override;
    bool IsOpen() const override;

    MStringT<60> const& GetPath() const { return Path; }

protected:
    void CheckOpen() const;

    MStringT<60> Path;
    int descriptor = -1;
    bool opened = false;
    long long sizeAtOpen = 0;
};

// Replaces a whole file safely: the bytes go to a new file beside the target,
// and only Commit() puts it in the target's place (flushed to the disk first,
// then renamed over the target in one step). Until then, and whenever writing
// or committing fails, the old file keeps its content. Closing or destroying
// the stream without Commit() removes the new file. Settings, presets and
// other whole-file saves write through it. One thread at a time.
class MAtomicFileStream : public MFileStream
{
public:
    MAtomicFileStream() = default;
    explicit MAtomicFileStream(MStringT<60> const& path);
    ~MAtomicFileStream() override;

    // Starts a new file for the target path (opened for reading and writing).
    void Open(MStringT<60> const& path);
    // Flushes the new file to the disk and moves it into the target's place.
    void Commit();
    // Drops the new file; the target is left as it was.
    void Close() override;

    MStringT<60> const& GetTargetPath() const { return targetPath; }

private:
    MStringT<60> targetPath;    // the file that Commit replaces
    MStringT<60> temporaryPath; // the new file, beside it
};

// A file stream over the C library's buffered files. The console stream is
// one whose files are the process's standard input and output. One thread at
// a time.
class MStdFileStream : public MStream
{
public:
    MStdFileStream();
    MStdFileStream(MStringT<60> const& path, unsigned char mode);
    ~MStdFileStream() override;

    void Open(MStringT<60> const& path, unsigned char mode);
    virtual void Close();

    void Write(void const* p, long long n) override;
    long long Read(void* p, long long n) override;
    void Seek(long long offset, SeekOrigin origin) override;
    long long GetPosition() const override;
    void Flush() override;
    bool Eof() const override;
    void Truncate() override;
    long long GetSize() const override;
    bool IsOpen() const override;

protected:
    void CheckOpen() const;

    MStringT<60> Path;
    std::FILE* input = nullptr;
    std::FILE* output = nullptr;
    long long sizeAtOpen = 0;
};

// The process's standard input and output as a stream; lines end with a line
// feed only. Each module object holds one. Its files are never closed by it.
class MConsoleStream : public MStdFileStream
{
public:
    MConsoleStream();
    ~MConsoleStream() override;

    void Write(void const* p, long long n) override;
    long long Read(void* p, long long n) override;
    LineResult ReadLineToBuffer(char* buf, long long size) override;
    void WriteText(MStringT<60> const& t) override;
    void WriteLine(MStringT<60> const& t) override;
};

// A whole file mapped read-only into memory and read as a stream. One thread
// at a time; the mapping lives until Clear or destruction.
class MFileMapping : public MStream
{
public:
    MFileMapping() = default;
    ~MFileMapping() override;
    MFileMapping(MFileMapping const&) = delete;
    MFileMapping& operator=(MFileMapping const&) = delete;

    void Open(MStringT<60> const& path);
    void Clear();

    long long Read(void* p, long long n) override;
    void Seek(long long offset, SeekOrigin origin) override;
    long long GetPosition() const override { return Position; }
    bool Eof() const override { return Position >= Size; }
    long long GetSize() const override { return Size; }
    bool IsOpen() const override { return address != nullptr; }

    // The mapped bytes, or null.
    unsigned char const* GetData() const { return static_cast<unsigned char const*>(address); }

private:
    MStringT<60> Path;
    int descriptor = -1;
    void* address = nullptr;
    long long Size = 0;
    long long Position = 0;
};

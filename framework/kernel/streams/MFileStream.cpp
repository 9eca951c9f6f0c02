// File streams, the console stream and the mapped file, over the operating
// system's file calls.

#include "streams/MFileStream.h"

#include "MPlatformFiles.h"
#include "text/MEncoding.h"
#include "files/MPathFormat.h"
#include "streams/MStreamText.h"
#include "text/MStringFormatter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// mode is a set of bits and element is the number of a bit, not a mask: element 2 is tested with
// 1u << 2 = 4.
constexpr bool Has(unsigned char mode, MStream::OpenMode element)
{
    return (mode & (1u << element)) != 0;
}

// The largest piece handed to one read(2) or write(2) call.
constexpr long long MaxCallPiece = 1LL << 30;

// Gives only the access part of the flags; the callers add creation and close-on-exec. Both bits
// are tested first because O_RDWR is a value of its own, not O_RDONLY combined with O_WRONLY. A
// mode with neither bit opens for reading.
int OpenFlags(unsigned char mode)
{
    if (Has(mode, MStream::OpenRead) && Has(mode, MStream::OpenWrite))
        return O_RDWR;
    if (Has(mode, MStream::OpenWrite))
        return O_WRONLY;
    return O_RDONLY;
}

// The path as the operating system takes it: UTF-8, with names that were
// read from a folder as bytes that are not UTF-8 given back as those bytes.
std::string SystemPath(MStringT<60> const& path)
{
    return MPathText::Encode(path);
}

// The pointer leads into b, so b must outlive its use; the callers keep the string in a named
// local for that reason.
const char* PathChars(std::string const& b)
{
    return b.c_str();
}

MStringT<60> ErrorText(int error)
{
    char const* text = std::strerror(error);
    return MEncoding::UTF8Codec::DecodeText(text, static_cast<long long>(std::strlen(text)));
}

// The result of close is dropped here. Commit has to know whether closing failed, so it calls
// close itself.
void CloseDescriptor(int fd)
{
    // close(2) releases the descriptor even when it reports EINTR.
    ::close(fd);
}
} // namespace

// ---------------------------------------------------------------------------
// MFileStream

MFileStream::MFileStream() = default;

MFileStream::MFileStream(MStringT<60> const& path, unsigned char mode)
{
    Open(path, mode);
}

// When this runs, the derived part of the object is already gone. A derived class that has more to
// do on closing must do it in its own destructor, as MAtomicFileStream does.
MFileStream::~MFileStream()
{
    MFileStream::Close();
}

// An empty path reopens the path of the last Open, which Path keeps after Close. The former file
// is closed first, so when the new one cannot be opened the stream stays closed and does not fall
// back to it.
void MFileStream::Open(MStringT<60> const& path, unsigned char mode)
{
    Close();
    if (!path.IsEmpty())
        Path = MPathFormat<0>::GetCorrectPath(path);
    bool create = Has(mode, OpenCreate);
    int fd = -1;
    if (!Path.IsEmpty())
    {
        std::string const name = SystemPath(Path);
        int flags = OpenFlags(mode) | O_CLOEXEC;
        if (create)
        {
            // The old file is removed, not emptied, so a program that still has it open keeps its
            // content. O_EXCL makes the open fail if the name reappears in between. ENOENT only
            // means there was nothing to remove; another unlink error leaves fd at -1 and ends in
            // the error below.
            if (::unlink(PathChars(name)) == 0 || errno == ENOENT)
                do
                    fd = ::open(PathChars(name), flags | O_CREAT | O_EXCL, 0666);
                while (fd < 0 && errno == EINTR);
        }
        else
            fd = MPlatformFiles::OpenRegular(PathChars(name), flags); // never a pipe, a device or a folder
    }
    if (fd < 0)
    {
        descriptor = -1;
        if (create)
            MStreamText::Raise(MStringFormatter("File \"{0}\" could not be created. Make sure there is no "
                                                "write-protected file already existing.")
                                   .arg(Path),
                               257);
        MStreamText::Raise(MStringFormatter("File \"{0}\" could not be opened. Make sure that it exists.").arg(Path),
                           257);
    }
    descriptor = fd;
    // Must be set before GetSize, which goes through CheckOpen and would otherwise raise error
    // 258.
    opened = true;
    sizeAtOpen = GetSize();
}

// A second call does nothing. Closing the same descriptor number twice could hit another file that
// has been given the number since.
void MFileStream::Close()
{
    if (opened)
    {
        opened = false;
        CloseDescriptor(descriptor);
        descriptor = -1;
    }
}

void MFileStream::CheckOpen() const
{
    if (!opened)
        MStreamText::Raise("File stream is not initialized.", 258);
}

// Loops because one read(2) may give fewer bytes than asked, so a result below n means the end of
// the file was reached. A request of 2.5 GiB asks for pieces of 1, 1 and 0.5 GiB if each comes
// back full.
long long MFileStream::Read(void* p, long long n)
{
    CheckOpen();
    if (n < 0)
        MStreamText::Raise("Trying to read a block of negative size.", 0);
    long long total = 0;
    while (total < n)
    {
        ssize_t got = ::read(descriptor, static_cast<char*>(p) + total,
                             static_cast<std::size_t>(std::min(n - total, MaxCallPiece)));
        if (got < 0)
        {
            // A signal came before any byte was read; total is unchanged, so the same piece is
            // asked for again.
            if (errno == EINTR)
                continue;
            MStreamText::Raise(MStringFormatter("Error reading from file \"{0}\".").arg(Path), 256);
        }
        if (got == 0)
            break; // the end of the file is not an error
        total += got;
    }
    return total;
}

// Returns once all n bytes are handed to the system. When it raises, the first total bytes may
// already be in the file.
void MFileStream::Write(void const* p, long long n)
{
    CheckOpen();
    long long total = 0;
    while (total < n)
    {
        ssize_t put = ::write(descriptor, static_cast<char const*>(p) + total,
                              static_cast<std::size_t>(std::min(n - total, MaxCallPiece)));
        if (put < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as an error too, since repeating the call could go on without
        // progress.
        if (put <= 0)
            MStreamText::Raise(MStringFormatter("Error writing to file \"{0}\". Probably the disk is full.").arg(Path),
                               256);
        total += put;
    }
}

// lseek accepts a position beyond the end of the file; the file grows only when something is
// written there.
void MFileStream::Seek(long long offset, SeekOrigin origin)
{
    CheckOpen();
    int whence = origin == FromCurrent ? SEEK_CUR : origin == FromEnd ? SEEK_END : SEEK_SET;
    if (::lseek(descriptor, static_cast<off_t>(offset), whence) < 0)
        MStreamText::Raise("Could not perform file seek.", 256);
}

long long MFileStream::GetPosition() const
{
    CheckOpen();
    off_t position = ::lseek(descriptor, 0, SEEK_CUR);
    if (position < 0)
        MStreamText::Raise("Could not perform file seek.", 256);
    return position;
}

long long MFileStream::GetSize() const
{
    CheckOpen();
    struct stat info;
    if (::fstat(descriptor, &info) != 0)
        MStreamText::Raise(MStringFormatter("Error reading from file \"{0}\".").arg(Path), 256);
    return info.st_size;
}

// Waits until the disk has the data, so it costs far more than a Write. EINVAL and EROFS are let
// pass because they say that this kind of file cannot be synced, not that writing failed.
void MFileStream::Flush()
{
    CheckOpen();
    if (::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS)
        MStreamText::Raise(MStringFormatter("Error writing to file \"{0}\". Probably the disk is full.").arg(Path),
                           256);
}

// Compares with the size taken at Open, not the present one. Bytes written past that mark do not
// move the end, and a file just created, with size 0 at Open, is at its end at every position.
bool MFileStream::Eof() const
{
    return GetPosition() >= sizeAtOpen;
}

// The current position becomes the length, so seek first: at position 100 a file of 250 bytes
// keeps its first 100. A position beyond the end lengthens the file with zeros.
void MFileStream::Truncate()
{
    long long position = GetPosition();
    if (::ftruncate(descriptor, static_cast<off_t>(position)) != 0)
        MStreamText::Raise(MStringFormatter("Error writing to file \"{0}\". Probably the disk is full.").arg(Path),
                           256);
}

bool MFileStream::IsOpen() const
{
    return opened;
}

// ---------------------------------------------------------------------------
// MAtomicFileStream

namespace
{
// Shared by all streams of the process, so that two of them saving the same target get different
// names. Only the uniqueness of each number matters, not its order against other memory, so a
// relaxed increment is enough.
std::atomic<unsigned> TemporaryCounter{0};

// Flushes the folder that holds path, so that a rename inside it is on the disk.
void SyncFolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    // The folder of "a.txt" is ".", that of "/a.txt" is "/" (the slash itself is kept, length 1)
    // and that of "/x/a.txt" is "/x".
    std::string folder = slash == nullptr ? std::string(".") : std::string(path, slash == path ? 1 : slash - path);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported: the rename is already done by then
    // and the new file is in place.
    if (fd >= 0)
    {
        ::fsync(fd);
        CloseDescriptor(fd);
    }
}
} // namespace

MAtomicFileStream::MAtomicFileStream(MStringT<60> const& path)
{
    Open(path);
}

// The new file must be dropped here: the base destructor would close the descriptor but leave the
// file in the folder. Afterwards opened is false, so the base's Close does nothing.
MAtomicFileStream::~MAtomicFileStream()
{
    MAtomicFileStream::Close();
}

// Drops the uncommitted file of an earlier Open, then creates an empty one. The target itself is
// only examined, and a folder in its place is refused before the caller has written anything.
void MAtomicFileStream::Open(MStringT<60> const& path)
{
    Close();
    if (!path.IsEmpty())
        targetPath = MPathFormat<0>::GetCorrectPath(path);
    // The inherited methods name Path in their error texts, so it holds the target and not the
    // temporary name.
    Path = targetPath;
    // The code after each fail() relies on Raise not returning.
    auto fail = [this]()
    {
        MStreamText::Raise(MStringFormatter("File \"{0}\" could not be created. Make sure there is no "
                                            "write-protected file already existing.")
                               .arg(targetPath),
                           257);
    };
    if (targetPath.IsEmpty())
        fail();

    std::string const target = SystemPath(targetPath);
    struct stat old;
    // stat follows a symbolic link, so the permissions taken over below are those of the file
    // linked to, which is also the one Commit replaces.
    bool hadOld = ::stat(PathChars(target), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode))
        fail();

    // A new file beside the target, so that the final rename stays on one disk.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // For the target "a.ini", process 1234 and counter 7 the name is "a.ini.~1234-7". The
        // process number keeps two processes apart, the counter two streams of one process.
        MStringT<60> candidate = targetPath;
        candidate << MStringT<60>(".~");
        candidate << MStringT<24>(static_cast<unsigned long long>(::getpid()));
        candidate << MStringT<60>("-");
        candidate << MStringT<24>(TemporaryCounter.fetch_add(1, std::memory_order_relaxed));
        std::string const name = SystemPath(candidate);
        int fd;
        do
            fd = ::open(PathChars(name), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
        {
            // A leftover file may hold the name, for example from an earlier process with the same
            // number; the next attempt takes the next counter value. Other errors would not go
            // away with another name.
            if (errno == EEXIST)
                continue;
            fail();
        }
        // The umask reduces the mode given to open but not the one given to fchmod. The mask 07777
        // removes the file type bits from st_mode.
        if (hadOld)
            ::fchmod(fd, old.st_mode & 07777); // keep the old file's permissions
        temporaryPath = candidate;
        descriptor = fd;
        opened = true;
        sizeAtOpen = 0;
        return;
    }
    fail();
}

// The order protects the old content: sync, close, rename, then sync the folder. If the rename
// came before the data was on the disk, a power loss could leave the target's name on an
// incomplete file. The stream is closed afterwards, so a second Commit raises error 258.
void MAtomicFileStream::Commit()
{
    CheckOpen();
    std::string const temporary = SystemPath(temporaryPath);
    std::string target = SystemPath(targetPath);
    // A symbolic link stays a link: the file it points at is replaced.
    if (char* resolved = ::realpath(PathChars(target), nullptr))
    {
        // Reached only when the target exists; for a missing one realpath gives null and the plain
        // path stays. realpath allocated the text, hence the free.
        target = resolved;
        std::free(resolved);
    }
    bool synced = ::fsync(descriptor) == 0;
    // Cleared before closing, so that a later Close or the destructor neither closes the
    // descriptor again nor unlinks the temporary name.
    opened = false;
    // close can report a write error that was held back, on network file systems for example, so
    // its result counts as much as that of fsync.
    bool closed = ::close(descriptor) == 0;
    descriptor = -1;
    if (!synced || !closed)
    {
        ::unlink(PathChars(temporary));
        MStreamText::Raise(
            MStringFormatter("Error writing to file \"{0}\". Probably the disk is full.").arg(targetPath), 256);
    }
    if (::rename(PathChars(temporary), PathChars(target)) != 0)
    {
        ::unlink(PathChars(temporary));
        MStreamText::Raise(MStringFormatter("File \"{0}\" could not be created. Make sure there is no "
                                            "write-protected file already existing.")
                               .arg(targetPath),
                           257);
    }
    SyncFolderOf(PathChars(target));
}

// Does nothing after a Commit, whether it succeeded or raised on the way, because Commit clears
// opened and deals with the temporary file itself.
void MAtomicFileStream::Close()
{
    if (opened)
    {
        opened = false;
        CloseDescriptor(descriptor);
        descriptor = -1;
        std::string const temporary = SystemPath(temporaryPath);
        ::unlink(PathChars(temporary));
    }
}

// ---------------------------------------------------------------------------
// MStdFileStream

MStdFileStream::MStdFileStream() = default;

MStdFileStream::MStdFileStream(MStringT<60> const& path, unsigned char mode)
{
    Open(path, mode);
}

MStdFileStream::~MStdFileStream()
{
    MStdFileStream::Close();
}

// An empty path reopens the current Path. Unlike MFileStream::Open, it takes the path as given,
// without GetCorrectPath.
void MStdFileStream::Open(MStringT<60> const& path, unsigned char mode)
{
    Close();
    if (!path.IsEmpty())
        Path = path;
    if (Path.IsEmpty())
    {
        input = output = nullptr;
        MStreamText::Raise("Empty filename cannot be created. This is an internal error.", 0);
    }
    std::string const name = SystemPath(Path);
    const char* modeText = "";
    // OpenWrite decides before OpenRead, and without OpenCreate it gives "r+b", which can read as
    // well. With neither of the two modeText stays empty and no open is tried.
    if (Has(mode, OpenWrite) && Has(mode, OpenCreate))
    {
        modeText = "w+b";
        ::unlink(PathChars(name)); // a missing file is no error here
    }
    else if (Has(mode, OpenWrite))
        modeText = "r+b";
    else if (Has(mode, OpenRead))
        modeText = "rb";
    std::FILE* file = nullptr;
    // The error reported when modeText is empty and no system call has set errno.
    int error = EINVAL;
    if (*modeText)
    {
        // Opened as a regular file only, without blocking, then buffered.
        int const flags = modeText[0] == 'w' ? O_RDWR | O_CREAT | O_TRUNC : modeText[1] == '+' ? O_RDWR : O_RDONLY;
        // fdopen neither creates nor empties a file, so O_CREAT and O_TRUNC must be given here,
        // and the access must fit modeText.
        int const fd = MPlatformFiles::OpenRegular(PathChars(name), flags);
        error = errno;
        if (fd >= 0)
        {
            file = ::fdopen(fd, modeText);
            // fdopen takes over the descriptor only when it succeeds; after a failure it still has
            // to be closed here.
            if (file == nullptr)
            {
                error = errno;
                CloseDescriptor(fd);
            }
        }
    }
    if (file == nullptr)
    {
        if (Has(mode, OpenCreate))
            MStreamText::Raise(MStringFormatter("File \"{0}\" could not be created. Make sure there is no "
                                                "write-protected file already existing.\nError: \"{1}\".")
                                   .arg(Path)
                                   .arg(ErrorText(error)),
                               257);
        MStreamText::Raise(MStringFormatter("File \"{0}\" could not be opened. Make sure that it exists.\n"
                                            "Error: \"{1}\".")
                               .arg(Path)
                               .arg(ErrorText(error)),
                           257);
    }
    // One FILE serves both directions and has one position. The C library asks for a Seek between
    // a read and a following write, and for a Seek or Flush between a write and a following read.
    input = output = file;
    sizeAtOpen = GetSize();
}

// After Open both pointers are the same FILE, and closing it twice would be undefined, hence the
// comparison. fclose also writes out what is still buffered.
void MStdFileStream::Close()
{
    if (input != nullptr)
        std::fclose(input);
    if (output != nullptr && output != input)
        std::fclose(output);
    input = output = nullptr;
}

void MStdFileStream::CheckOpen() const
{
    if (input == nullptr && output == nullptr)
        MStreamText::Raise("File stream is not initialized.", 258);
}

void MStdFileStream::Write(void const* p, long long n)
{
    CheckOpen();
    long long total = 0;
    while (total < n)
    {
        std::size_t put = std::fwrite(static_cast<char const*>(p) + total, 1,
                                      static_cast<std::size_t>(std::min(n - total, MaxCallPiece)), output);
        if (put == 0)
        {
            MStringT<60> error = ErrorText(errno);
            MStreamText::Raise(MStringFormatter("Error writing to file \"{0}\", error \"{1}\".").arg(Path).arg(error),
                               256);
        }
        total += static_cast<long long>(put);
    }
}

long long MStdFileStream::Read(void* p, long long n)
{
    CheckOpen();
    if (n < 0)
        MStreamText::Raise("Trying to read a block of negative size.", 0);
    if (n == 0)
        return 0;
    std::size_t got = std::fread(p, 1, static_cast<std::size_t>(n), input);
    // A short count at the end of the file is a normal result; only a set error flag raises.
    if (static_cast<long long>(got) < n && !std::feof(input) && std::ferror(input))
    {
        MStringT<60> error = ErrorText(errno);
        MStreamText::Raise(MStringFormatter("Error reading from file \"{0}\", error \"{1}\".").arg(Path).arg(error),
                           256);
    }
    return static_cast<long long>(got);
}

// The origin is passed on as its number, so the values of SeekOrigin must equal SEEK_SET, SEEK_CUR
// and SEEK_END. MFileStream::Seek maps them by name and does not depend on this.
void MStdFileStream::Seek(long long offset, SeekOrigin origin)
{
    CheckOpen();
    if (::fseeko(input, static_cast<off_t>(offset), static_cast<int>(origin)) != 0)
    {
        MStringT<60> error = ErrorText(errno);
        MStreamText::Raise(MStringFormatter("Error performing seek \"{0}\", error \"{1}\".").arg(Path).arg(error), 256);
    }
}

long long MStdFileStream::GetPosition() const
{
    CheckOpen();
    return ::ftello(input);
}

// Measures by moving to the end and back to the saved position, so it works only on a file that
// can seek.
long long MStdFileStream::GetSize() const
{
    CheckOpen();
    off_t here = ::ftello(input);
    ::fseeko(input, 0, SEEK_END);
    off_t end = ::ftello(input);
    ::fseeko(input, here, SEEK_SET);
    return end;
}

// Hands the buffered bytes to the system but does not wait for the disk as MFileStream::Flush
// does.
void MStdFileStream::Flush()
{
    CheckOpen();
    std::fflush(output);
}

bool MStdFileStream::Eof() const
{
    return GetPosition() >= sizeAtOpen;
}

void MStdFileStream::Truncate()
{
    long long position = GetPosition();
    Close();
    std::string const name = SystemPath(Path);
    if (::truncate(PathChars(name), static_cast<off_t>(position)) != 0)
    {
        int error = errno;
        Open(MStringT<60>(), MOpenModes(OpenRead));
        MStreamText::Raise(
            MStringFormatter("Error writing to file \"{0}\", error \"{1}\".").arg(Path).arg(ErrorText(error)), 256);
    }
    Open(MStringT<60>(), MOpenModes(OpenRead));
    Seek(position, FromStart);
}

bool MStdFileStream::IsOpen() const
{
    return input != nullptr || output != nullptr;
}

// ---------------------------------------------------------------------------
// MConsoleStream

MConsoleStream::MConsoleStream()
{
    input = stdin;
    output = stdout;
}

// Both pointers must be null before the base destructor runs, because its Close would otherwise
// close stdin and stdout.
MConsoleStream::~MConsoleStream()
{
    // The standard files belong to the process.
    input = output = nullptr;
}

void MConsoleStream::Write(void const* p, long long n)
{
    CheckOpen();
    for (long long i = 0; i < n; ++i)
        std::putc(static_cast<unsigned char const*>(p)[i], output);
}

long long MConsoleStream::Read(void* p, long long n)
{
    CheckOpen();
    long long count = 0;
    while (count < n)
    {
        int c = std::getc(input);
        if (c == EOF)
            break;
        static_cast<unsigned char*>(p)[count++] = static_cast<unsigned char>(c);
    }
    return count;
}

// A line longer than the buffer comes in pieces: with size 4, the line "abcdef" gives "abc", then
// "def", then an empty text for the line feed.
MStream::LineResult MConsoleStream::ReadLineToBuffer(char* buf, long long size)
{
    CheckOpen();
    if (size < 0)
        MStreamText::Raise("Trying to read a string of negative size.", 0);
    if (size == 0)
        return LineEnded;
    // fgets takes an int, so a larger size is limited instead of being cut to a wrong value.
    int room = static_cast<int>(std::min<long long>(size, INT_MAX));
    if (std::fgets(buf, room, input) == nullptr)
    {
        // At the end of the input fgets leaves the buffer as it was, so it is made an empty string
        // here.
        buf[0] = 0;
        return NoMoreLines;
    }
    // "ab\r\n" is cut at the carriage return, and the search for the line feed then finds nothing
    // more to cut.
    if (char* cr = std::strrchr(buf, '\r'))
        *cr = 0;
    if (char* lf = std::strrchr(buf, '\n'))
        *lf = 0;
    return LineEnded;
}

void MConsoleStream::WriteText(MStringT<60> const& t)
{
    CheckOpen();
    MBuffer bytes = t.GetASCII(1);
    std::fputs(reinterpret_cast<const char*>(bytes.GetData()), output);
}

void MConsoleStream::WriteLine(MStringT<60> const& t)
{
    WriteText(t);
    std::fputc('\n', output);
}

// ---------------------------------------------------------------------------
// MFileMapping

MFileMapping::~MFileMapping()
{
    Clear();
}

void MFileMapping::Open(MStringT<60> const& path)
{
    Clear();
    Path = path;
    std::string const name = SystemPath(Path);
    int const fd = MPlatformFiles::OpenRegular(PathChars(name), O_RDONLY);
    if (fd < 0)
        MStreamText::Raise(MStringFormatter("Could not open file {0} for mapping.").arg(Path), 0);
    // Stored before the checks below, so that Clear or the destructor closes it when one of them
    // raises.
    descriptor = fd;
    struct stat info;
    if (::fstat(fd, &info) != 0)
        MStreamText::Raise(MStringFormatter("Could not retrieve size of file {0} for mapping.").arg(Path), 0);
    void* theAddress = MAP_FAILED;
    // mmap refuses a length of 0, so an empty file is not tried and ends in the same error as a
    // failed mapping.
    if (info.st_size > 0 && S_ISREG(info.st_mode))
        theAddress = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (theAddress == MAP_FAILED)
        MStreamText::Raise(MStringFormatter("Could not map file {0} to memory.").arg(Path), 0);
    // Set only after success: Clear unmaps whatever is not null, and MAP_FAILED is not null.
    address = theAddress;
    Size = info.st_size;
    Position = 0;
}

void MFileMapping::Clear()
{
    // munmap needs the length that was mapped, so Size is reset only afterwards. Pointers obtained
    // from GetData are invalid from here on.
    if (address != nullptr)
    {
        ::munmap(address, static_cast<std::size_t>(Size));
        address = nullptr;
    }
    if (descriptor >= 0)
    {
        CloseDescriptor(descriptor);
        descriptor = -1;
    }
    Size = 0;
    Position = 0;
    Path = MStringT<60>();
}

// Copies at most what is left: with Size 100, Position 90 and n 20 it copies and returns 10.
// Without a mapping Size and Position are both 0, so it returns 0 and raises nothing.
long long MFileMapping::Read(void* p, long long n)
{
    if (n < 0)
        MStreamText::Raise("Trying to read a block of negative size.", 0);
    long long count = std::min(n, Size - Position);
    if (count > 0)
    {
        std::memcpy(p, static_cast<unsigned char const*>(address) + Position, static_cast<std::size_t>(count));
        Position += count;
    }
    return count;
}

void MFileMapping::Seek(long long offset, SeekOrigin origin)
{
    Position = ClampedSeek(offset, origin, Position, Size);
}

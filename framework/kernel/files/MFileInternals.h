#pragma once

// What the file operations, the folder listings, the launching and the data
// folders of MFile share: the path in the system's bytes, the failure texts,
// the guard against symbolic-link loops and the step whose failure is
// dropped. Not for use outside files/.

#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "text/MString.h"
#include "text/MStringFormatter.h"

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace MLibraryInternals::Files
{

using Path = MPathFormat<0>;

// The corrected path in the bytes the system takes.
inline std::string SystemBytes(MStringT<60> const& path)
{
    return MPathText::Encode(Path::GetCorrectPath(path));
}

[[noreturn]] inline void Fail(char const* pattern, MStringT<60> const& path, unsigned short code = MException::General)
{
    throw MException(MStringFormatter(pattern).arg(path), code);
}

[[noreturn]] inline void Fail(char const* pattern, MStringT<60> const& from, MStringT<60> const& to)
{
    throw MException(MStringFormatter(pattern).arg(from).arg(to));
}

// The folders on the way down a copy or a listing, so that a symbolic link
// back up the tree is not followed for ever.
struct FolderChain
{
    std::vector<std::pair<dev_t, ino_t>> folders;

    bool Enter(std::string const& bytes)
    {
        struct stat info;
        if (stat(bytes.c_str(), &info) != 0)
            return false;
        for (auto const& f : folders)
            if (f.first == info.st_dev && f.second == info.st_ino)
                return false;
        folders.emplace_back(info.st_dev, info.st_ino);
        return true;
    }
    void Leave() { folders.pop_back(); }
};

// Runs a step whose MException is dropped; anything else is reported with
// the place's name.
template <typename Step>
void Dropping(char const* place, Step&& step)
{
    try
    {
        step();
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException(place);
    }
}

} // namespace MLibraryInternals::Files

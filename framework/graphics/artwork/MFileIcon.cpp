// MFile::GetFileIcon (declared with the file operations of the kernel): the
// icon of a path from a folder's ".directoryicon" file or from the built-in
// icons, each decoded once into a process-wide cache.
#include "artwork/MFileIcons.h"

#include "bitmap/MBitmap.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "text/MStringCompare.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace MFileIconDetail
{
using Path = MPathFormat<0>;

// The bitmaps loaded from folder icon files, by the file's path. Entries
// are never removed; the caches live until the process ends.
std::vector<std::pair<MStringT<60>, std::unique_ptr<MBitmap>>>& DirectoryIcons()
{
    static std::vector<std::pair<MStringT<60>, std::unique_ptr<MBitmap>>> icons;
    return icons;
}

// The built-in icons decoded, by the address of their record.
std::map<unsigned char const*, std::unique_ptr<MBitmap>>& FileImages()
{
    static std::map<unsigned char const*, std::unique_ptr<MBitmap>> images;
    return images;
}

// Folders of the system compare as the framework compares paths;
// cached files by their exact text.
bool Same(MStringT<60> const& a, MStringT<60> const& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}

bool Exactly(MStringT<60> const& a, MStringT<60> const& b)
{
    return MStringCompare::CompareStringsCS(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}

// The icon of a folder icon file; null when it cannot be read.
MBitmap* DirectoryIcon(MStringT<60> const& file)
{
    auto& icons = DirectoryIcons();
    for (auto const& [path, bitmap] : icons)
        if (Exactly(path, file))
            return bitmap.get();
    auto bitmap = std::make_unique<MBitmap>();
    try
    {
        bitmap->LoadPNG(file);
    }
    catch (MException const&)
    {
        return nullptr;
    }
    if (bitmap->Width >= 20)
        bitmap->ScaleDivisor = 2;
    icons.emplace_back(file, std::move(bitmap));
    return icons.back().second.get();
}

// A built-in icon, decoded on its first request; null when its record
// cannot be decoded (a build fault), which is not retried.
MBitmap* BuiltIn(unsigned char const* data, int size)
{
    auto& images = FileImages();
    auto const found = images.find(data);
    if (found != images.end())
        return found->second.get();
    auto bitmap = std::make_unique<MBitmap>();
    try
    {
        MMemoryStream stream;
        stream.Attach(const_cast<unsigned char*>(data), size);
        bitmap->LoadMIMG(stream);
        bitmap->ScaleDivisor = 2;
    }
    catch (MException const&)
    {
        bitmap.reset();
    }
    MBitmap* const result = bitmap.get();
    images.emplace(data, std::move(bitmap));
    return result;
}
} // namespace MFileIconDetail

MBitmap* MFile::GetFileIcon(MStringT<60> path, MBitmap&)
{
    using namespace MFileIconDetail;
    if (IsDirectory(path))
    {
        for (MStringT<60> text = path; !text.IsEmpty() && !Same(text, MStringT<60>("/"));)
        {
            MStringT<60> const file = Path::AppendPath(text, MStringT<60>(DirectoryIconFileName));
            if (Exists(file))
                return DirectoryIcon(file);
            MStringT<60> const parent = Path::ExtractPath(text);
            if (Exactly(parent, text))
                break;
            text = parent;
        }
        MStringT<60> const corrected = Path::GetCorrectPath(path);
        struct Special
        {
            SystemPath::Enum folder;
            unsigned char const* data;
            int const& size;
        } const specials[] = {
            {SystemPath::Home, MFileIcon_home, MFileIcon_homeSize},
            {SystemPath::Documents, MFileIcon_documents, MFileIcon_documentsSize},
            {SystemPath::Downloads, MFileIcon_downloads, MFileIcon_downloadsSize},
            {SystemPath::Desktop, MFileIcon_desktop, MFileIcon_desktopSize},
        };
        for (Special const& special : specials)
            if (Same(corrected, SystemPath::Get(special.folder)))
                return BuiltIn(special.data, special.size);
        return BuiltIn(MFileIcon_folder, MFileIcon_folderSize);
    }
    MStringT<60> const extension = Path::ExtractExtension(path);
    if (MFileFilter::Audio.GetByExtension(extension) != nullptr)
        return BuiltIn(MFileIcon_fileaudio, MFileIcon_fileaudioSize);
    if (MFileFilter::Images.GetByExtension(extension) != nullptr)
        return BuiltIn(MFileIcon_fileimage, MFileIcon_fileimageSize);
    if (MFileFilter::Text.GetByExtension(extension) != nullptr)
        return BuiltIn(MFileIcon_filetext, MFileIcon_filetextSize);
    return BuiltIn(MFileIcon_file, MFileIcon_fileSize);
}

#include "fonts/MFont.h"

#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "fonts/MFontProcessor.h"
#include "runtime/MException.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include "MPlatformFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <set>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

int CompareText(MStringBase const& a, MStringBase const& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount);
}

// A font file: one file type with an empty description and the extensions
// "ttf;otf".
MFileFilter const& FontFiles()
{
    struct FontFilter : MFileFilter
    {
        FontFilter() { Add(MStringT<60>(), MStringT<60>("ttf;otf")); }
    };
    static FontFilter const filter;
    return filter;
}

// The font files of a folder and its sub-folders, full paths.
void ListFolder(MStringT<60> const& folder, std::vector<MStringT<60>>& out)
{
    MStringList list;
    MFile::GetFileList(0, 1, MStringT<60>(), folder, 1, list, &FontFiles());
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i]);
}

// The fontconfig configuration of this moment (FONTCONFIG_FILE and the
// user's folders are read anew), or null.
FcConfig* LoadFontConfig()
{
    return FcInitLoadConfigAndFonts();
}

// The TrueType and OpenType files fontconfig knows, each file once.
void ListFontConfigFiles(std::vector<MStringT<60>>& out)
{
    FcConfig* config = LoadFontConfig();
    if (config == nullptr)
        return;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = pattern != nullptr && objects != nullptr ? FcFontList(config, pattern, objects) : nullptr;
    if (set != nullptr)
    {
        std::vector<std::string> files;
        for (int i = 0; i < set->nfont; ++i)
        {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
            {
                std::string const bytes(reinterpret_cast<char const*>(file));
                if (FontFiles().Is(MPathText::Decode(bytes)))
                    files.push_back(bytes);
            }
        }
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        for (std::string const& f : files)
            out.push_back(MPathText::Decode(f));
        FcFontSetDestroy(set);
    }
    if (objects != nullptr)
        FcObjectSetDestroy(objects);
    if (pattern != nullptr)
        FcPatternDestroy(pattern);
    FcConfigDestroy(config);
}

// The file fontconfig would use for a face name in a style, or "".
MStringT<60> MatchFontConfigFile(MStringT<60> const& name, char bold, char italic)
{
    MStringT<60> result;
    FcConfig* config = LoadFontConfig();
    if (config == nullptr)
        return result;
    if (FcPattern* pattern = FcPatternCreate())
    {
        std::string const family = MPathText::Encode(name);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult outcome = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &outcome))
        {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
                result = MPathText::Decode(reinterpret_cast<char const*>(file));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return result;
}

// The face names (with the style asked) fontconfig was asked about in this
// scan, and the face it matched in the list ("" when none).
std::map<std::u16string, MStringT<60>>& FallbackFaces()
{
    static std::map<std::u16string, MStringT<60>> faces;
    return faces;
}

// A font file read by FreeType through a descriptor that was opened as a
// regular file only, so that a pipe or a device put among the fonts never
// blocks the scan. Lives until the face made from it is done.
struct FontFileStream
{
    FT_StreamRec stream{};

    explicit FontFileStream(std::string const& bytes)
    {
        int const fd = MPlatformFiles::OpenRegular(bytes.c_str(), O_RDONLY);
        struct stat info;
        if (fd >= 0 && (::fstat(fd, &info) != 0 || info.st_size <= 0 || info.st_size > 0x7fffffff))
            ::close(fd);
        else if (fd >= 0)
        {
            stream.descriptor.value = fd;
            stream.size = static_cast<unsigned long>(info.st_size);
            stream.read = &Read;
            stream.close = &Close;
            return;
        }
        stream.descriptor.value = -1;
    }
    ~FontFileStream() { Close(&stream); }
    FontFileStream(FontFileStream const&) = delete;
    FontFileStream& operator=(FontFileStream const&) = delete;

    bool IsOpen() const { return stream.descriptor.value >= 0; }

    // FreeType's read: a count of 0 is a seek, which answers 0 when it lands
    // inside the file.
    static unsigned long Read(FT_Stream s, unsigned long offset, unsigned char* buffer, unsigned long count)
    {
        if (count == 0)
            return offset <= s->size ? 0 : 1;
        unsigned long total = 0;
        while (total < count)
        {
            ssize_t const got = ::pread(static_cast<int>(s->descriptor.value), buffer + total, count - total,
                                        static_cast<off_t>(offset + total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            total += static_cast<unsigned long>(got);
        }
        return total;
    }

    static void Close(FT_Stream s)
    {
        if (s->descriptor.value >= 0)
            ::close(static_cast<int>(s->descriptor.value));
        s->descriptor.value = -1;
    }
};

bool FaceLess(MFontDescriptor const* a, MFontDescriptor const* b)
{
    int const c = CompareText(a->Face, b->Face);
    if (c != 0)
        return c < 0;
    if ((a->Italic != 0) != (b->Italic != 0))
        return b->Italic != 0;
    return (a->Bold != 0) < (b->Bold != 0);
}

} // namespace

void MFont::ScanSystemFonts()
{
    if (SystemFontsScanned)
        return;
    SystemFontsScanned = 1;
    ReScanSystemFonts();
}

namespace
{

// Notes a font file that cannot be used, once per file and process.
void NoteSkippedFont(MStringT<60> const& path)
{
    static std::set<std::string> noted;
    std::string const bytes = MPathText::Encode(path);
    if (noted.insert(bytes).second)
        std::fprintf(stderr, "System fonts: \"%s\" is not a readable font and is skipped\n", bytes.c_str());
}

// Adds the usable faces among paths to the system font list: those the cache
// file knows without opening them, the others by opening each (and then
// caching them).
void ScanFontFiles(std::vector<MStringT<60>> paths)
{
    std::stable_sort(paths.begin(), paths.end(),
                     [](MStringT<60> const& a, MStringT<60> const& b) { return CompareText(a, b) < 0; });

    MXmlItem document(MStringT<60>("MSystemFontCacheAll"));
    MStringT<60> const cachePath = MFile::GetDataPath_File_User_RootLevel(MStringT<60>("SystemFonts11all.cache"));
    try
    {
        if (MFile::Exists(cachePath))
        {
            document.Load(cachePath);
            MXmlItem* item = document.GetFirstSubItem();
            while (item != nullptr)
            {
                MXmlItem* const next = item->GetNext();
                if (item->GetName() == MStringT<60>("Font"))
                {
                    MStringT<60> const path = item->GetAttribute(MStringAndHashT<24>("Path"), MStringT<60>());
                    auto const it = std::lower_bound(paths.begin(), paths.end(), path,
                                                     [](MStringT<60> const& a, MStringT<60> const& b)
                                                     { return CompareText(a, b) < 0; });
                    if (it != paths.end() && CompareText(*it, path) == 0)
                    {
                        auto* descriptor = new MFontDescriptor();
                        MFont::SystemFonts.push_back(descriptor);
                        MXmlStore store(*item, false);
                        descriptor->Store(store);
                        paths.erase(it);
                    }
                    else
                        document.DeleteSubItem(*item);
                }
                item = next;
            }
        }
    }
    MCATCHALL("Load font cache")

    bool added = false;
    for (MStringT<60> const& path : paths)
    {
        // Font files come from outside: an empty file, one too large to be
        // loaded from memory later, one that is no regular file, or one
        // FreeType refuses, is skipped and tried again at the next scan.
        if (MFont::Library == nullptr)
            continue;
        FontFileStream file(MPathText::Encode(path));
        if (!file.IsOpen())
        {
            NoteSkippedFont(path);
            continue;
        }
        FT_Face face = nullptr;
        MFontTestHooks::FilesOpened.fetch_add(1);
        FT_Open_Args arguments{};
        arguments.flags = FT_OPEN_STREAM;
        arguments.stream = &file.stream;
        if (FT_Open_Face(MFont::Library, &arguments, 0, &face) != 0)
        {
            NoteSkippedFont(path);
            continue;
        }
        auto* descriptor = new MFontDescriptor();
        descriptor->Path = path;
        try
        {
            descriptor->SetFace(face);
        }
        catch (MException const&)
        {
            delete descriptor;
            descriptor = nullptr;
        }
        FT_Done_Face(face);
        if (descriptor == nullptr)
        {
            NoteSkippedFont(path);
            continue;
        }
        MFont::SystemFonts.push_back(descriptor);
        MXmlStore store(*document.AddSubItem(MStringT<60>("Font")), true);
        descriptor->Store(store);
        added = true;
    }

    if (added)
    {
        try
        {
            document.SaveMBX(cachePath, 0);
        }
        MCATCHALL("Save font cache")
    }
}

} // namespace

void MFont::ReScanSystemFonts()
{
    try
    {
        FallbackFaces().clear();
        // The product's own folder replaces the system's fonts; when it holds
        // none, or none of its files is a usable font, fontconfig's are used,
        // so that a broken file there never leaves the editor without text.
        std::vector<MStringT<60>> paths;
        ListFolder(MFile::GetDataPath_Global(MStringT<60>("Fonts")), paths);
        if (!paths.empty())
            ScanFontFiles(std::move(paths));
        if (SystemFonts.empty())
        {
            std::vector<MStringT<60>> system;
            ListFontConfigFiles(system);
            ScanFontFiles(std::move(system));
        }
        std::stable_sort(SystemFonts.begin(), SystemFonts.end(), FaceLess);
    }
    MCATCHALL("MFont::ReScanSystemFonts")
}

void MFont::GetSystemFontDescriptor(MStringT<60> const& name, char bold, char italic, char anyStyle,
                                    MFontDescriptor& out)
{
    ScanSystemFonts();
    auto const firstOf = [](MStringT<60> const& face)
    {
        auto const it = std::lower_bound(SystemFonts.begin(), SystemFonts.end(), face,
                                         [](MFontDescriptor const* d, MStringT<60> const& f)
                                         { return CompareText(d->Face, f) < 0; });
        return it != SystemFonts.end() && CompareText((*it)->Face, face) == 0 ? it : SystemFonts.end();
    };
    auto first = firstOf(name);
    if (first == SystemFonts.end())
    {
        // A face name of another platform: fontconfig's match for it, once
        // per name and start, when the matched file is one of the list.
        auto& faces = FallbackFaces();
        std::u16string key = MPathText::Units(name);
        key.push_back(bold ? u'B' : u'-');
        key.push_back(italic ? u'I' : u'-');
        auto known = faces.find(key);
        if (known == faces.end())
        {
            MStringT<60> face;
            MStringT<60> const file = MatchFontConfigFile(name, bold, italic);
            if (file.GetLength() > 0)
                for (MFontDescriptor const* d : SystemFonts)
                    if (MStringCompare::CompareStringsCS(d->Path, 0, file, 0, MStringCompare::MaximumCount) == 0)
                    {
                        face = d->Face;
                        break;
                    }
            known = faces.emplace(key, face).first;
        }
        if (known->second.GetLength() > 0)
            first = firstOf(known->second);
    }
    if (first == SystemFonts.end())
        throw MException(MStringFormatter(MStringT<60>("Font {0} was not found in the system.")).arg(name));
    MStringT<60> const face = (*first)->Face;
    for (auto it = first; it != SystemFonts.end() && CompareText((*it)->Face, face) == 0; ++it)
        if (((*it)->Bold != 0) == (bold != 0) && ((*it)->Italic != 0) == (italic != 0))
        {
            out.Path = (*it)->Path;
            out.Face = (*it)->Face;
            out.Italic = (*it)->Italic;
            out.Bold = (*it)->Bold;
            return;
        }
    if (!anyStyle)
        throw MException(
            MStringFormatter(MStringT<60>("Font {0} was not found in the system with correct styles.")).arg(name));
    out.Path = (*first)->Path;
    out.Face = (*first)->Face;
    out.Italic = (*first)->Italic;
    out.Bold = (*first)->Bold;
}

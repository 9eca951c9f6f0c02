/*
 * Turns font files into cached glyph masks. GetFontProcessor runs the sequence a shared processor
 * needs: Load opens the face and takes its names and flags, EmulateStyles sets the transform, and
 * SetSize fixes the size and line metrics. GetCharacter then renders glyphs on demand through
 * GrabCharacter and CopyBitmap. Two locks divide the work: fontLock covers the list of shared
 * processors, Lock covers the glyph cache of one processor.
 */
#include "fonts/MFontProcessor.h"

#include "fonts/MFont.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "streams/MFileStream.h"
#include "text/MStringCompare.h"
#include "xml/MXmlStore.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <cstring>

double MFontTestHooks::RefuseHeightsAbove = 0.0;
std::atomic<int> MFontTestHooks::FilesOpened{0};

namespace
{

bool SameText(MStringBase const& a, MStringBase const& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}

bool SameFlag(char a, char b)
{
    return (a != 0) == (b != 0);
}

// Every byte one character, as the framework widens 8-bit text.
void AppendBytes(MStringT<60>& text, char const* bytes)
{
    for (; *bytes != 0; ++bytes)
        text << MChar(*bytes);
}

} // namespace

// Descriptor

MFontDescriptor::~MFontDescriptor() = default;

void MFontDescriptor::SetFace(FT_FaceRec_* face)
{
    if (face == nullptr || face->family_name == nullptr)
        throw MException(MStringT<60>("Invalid font family name."));
    MStringT<60> name;
    AppendBytes(name, face->family_name);
    // Family "Foo" with style "Light" becomes "Foo Light", and "Bold Italic" is appended too,
    // since just the three single words are left out. With a null or empty style the family stands
    // alone.
    if (face->style_name != nullptr && face->style_name[0] != 0)
    {
        MStringT<60> style;
        AppendBytes(style, face->style_name);
        if (!SameText(style, MStringT<60>("regular")) && !SameText(style, MStringT<60>("italic")) &&
            !SameText(style, MStringT<60>("bold")))
            name << MChar(u' ') << style;
    }
    Face = name;
    Italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 1 : 0;
    Bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0;
}

void MFontDescriptor::Store(MXmlStore& store)
{
    store.Store("Path", Path);
    store.Store("Face", Face);
    store.Store("I", Italic, char(0));
    store.Store("B", Bold, char(0));
}

// Processor

MFontProcessor::MFontProcessor() = default;

MFontProcessor::~MFontProcessor()
{
    FreeCharacters();
    // The face goes before FileData is cleared, because a FreeType memory face keeps reading the
    // caller's buffer until it is closed.
    if (FTFace != nullptr)
        FT_Done_Face(FTFace);
    FTFace = nullptr;
    FileData.Clear();
}

// MFontCharacter has no destructor, so the masks are deleted by hand. Entries go back to unloaded,
// which lets GetCharacter fill the cache again after Load has replaced the face; glyphs and masks
// obtained earlier must no longer be used.
void MFontProcessor::FreeCharacters()
{
    for (MFontCharacter& c : Characters)
    {
        delete c.Mask;
        c = MFontCharacter();
    }
    if (extraBuckets != nullptr)
    {
        for (int b = 0; b < 32; ++b)
            for (ExtraEntry const& e : extraBuckets[b])
            {
                delete e.Character->Mask;
                delete e.Character;
            }
        delete[] extraBuckets;
        extraBuckets = nullptr;
    }
    extraCount = 0;
}

void MFontProcessor::Load(MStringT<60> const& path)
{
    MFileStream file(path, 1u << MStream::OpenRead);
    Load(file);
    Path = path;
}

void MFontProcessor::Load(MStream& stream)
{
    FileData.Clear();
    long long const size = stream.GetSize() - stream.GetPosition();
    if (size > 0)
    {
        FileData.SetSize(size);
        if (stream.Read(FileData.GetData(), size) != size)
        {
            FileData.Clear();
            throw MException(MStringT<60>("Invalid file contents. "), MStringT<60>("Invalid font file format."),
                             MException::General);
        }
    }
    try
    {
        Load(FileData.GetData(), FileData.GetSize());
    }
    catch (MException const&)
    {
        FileData.Clear();
        throw;
    }
}

// Closes the face held before, with its glyphs, then opens the new one. FTFace is assigned after
// SetFace has accepted the names, so an exception from there leaves it null. The metrics are
// zeroed, so SetSize has to follow before any layout.
void MFontProcessor::Load(void const* data, long long size)
{
    if (MFont::Library == nullptr)
        throw MException(MStringT<60>("Invalid file contents. Invalid font file format."));
    if (FTFace != nullptr)
    {
        FreeCharacters();
        FT_Done_Face(FTFace);
        FTFace = nullptr;
    }
    FT_Face face = nullptr;
    // Sizes outside 1 to 0x7fffffff are turned away before the cast, because FT_Long can be 32
    // bits wide.
    FT_Error const error = size <= 0 || size > 0x7fffffff
                               ? FT_Err_Unknown_File_Format
                               : FT_New_Memory_Face(MFont::Library, static_cast<FT_Byte const*>(data),
                                                    static_cast<FT_Long>(size), 0, &face);
    if (error != 0)
        throw MException(error == FT_Err_Unknown_File_Format
                             ? MStringT<60>("Invalid file contents. Unknown font file format.")
                             : MStringT<60>("Invalid file contents. Invalid font file format."));
    try
    {
        SetFace(face);
    }
    catch (...)
    {
        FT_Done_Face(face);
        throw;
    }
    FTFace = face;
    Ascent = Descent = LineHeight = 0;
}

void MFontProcessor::SetSize(double height, double width)
{
    if (FTFace == nullptr)
        throw MException(MStringT<60>("Unable to accept required font size."));
    for (;;)
    {
        FT_Error error;
        // FT_Set_Char_Size takes 1/64 points, and two zero resolutions mean 72 dots per inch: a
        // height of 10.5 is passed as 672. In the other branch the sign is dropped and the
        // fraction cut, so -20.7 asks for 20 pixels.
        if (width >= 0.0 && height >= 0.0)
            error = FT_Set_Char_Size(FTFace, static_cast<FT_F26Dot6>(64.0 * width),
                                     static_cast<FT_F26Dot6>(64.0 * height), 0, 0);
        else
            error = FT_Set_Pixel_Sizes(FTFace, static_cast<FT_UInt>(static_cast<int>(-width)),
                                       static_cast<FT_UInt>(static_cast<int>(-height)));
        bool const refused =
            MFontTestHooks::RefuseHeightsAbove > 0.0 && std::fabs(height) > MFontTestHooks::RefuseHeightsAbove;
        if (error == 0 && !refused && FTFace->size != nullptr && FTFace->size->metrics.height > 0)
            break;
        height *= 0.8999999761581421;
        // A negative height ends here after one attempt: -20 becomes -18, which is not above 1.0.
        // For a positive one, Height later records the reduced value while the width stays as
        // requested.
        if (!(height > 1.0))
            throw MException(MStringT<60>("Unable to accept required font size."));
    }
    FT_Size_Metrics const& m = FTFace->size->metrics;
    // The metrics are 26.6 fixed point with a negative descender. Ascender 960, descender -256 and
    // height 1152 give Ascent 15, Descent 4 and a nominal height of 18; LineHeight becomes 19 so
    // that both parts fit.
    Ascent = static_cast<std::int32_t>(m.ascender / 64);
    Descent = static_cast<std::int32_t>(-(m.descender / 64));
    LineHeight = std::max<std::int32_t>(Ascent + Descent, static_cast<std::int32_t>(m.height >> 6));
    Height = height;
    Width = width;
}

void MFontProcessor::EmulateStyles(char bold, char italic)
{
    if (FTFace == nullptr)
        return;
    // Entries are 16.16 fixed point, 0x10000 being 1.0. The shear in xy moves a point 20 pixels
    // above the baseline 5 pixels to the right; the stretch in xx turns 8 pixels of width into 10.
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    bool transform = false;
    if (italic && !Italic)
    {
        // The flags take on the emulated style because GetFontProcessor compares them with the
        // descriptor; otherwise the next request for this style would not find the processor.
        Italic = 1;
        matrix.xy = 0x4000;
        if (bold && !Bold)
        {
            Bold = 1;
            matrix.xx = 0x14000;
        }
        transform = true;
    }
    else if (bold && !Bold)
    {
        Bold = 1;
        matrix.xx = 0x14000;
        transform = true;
    }
    // Both effects share one matrix, as each FT_Set_Transform call replaces the previous one. It
    // acts on glyphs loaded afterwards, so it has to precede the first GetCharacter.
    if (transform)
        FT_Set_Transform(FTFace, &matrix, nullptr);
}

void MFontProcessor::GrabCharacter(std::uint32_t code, MFontCharacter& entry)
{
    ++grabCount;
    // Marked before the lookup, so that a code without glyph, or one that fails to load, is cached
    // as blank and not asked for again.
    entry.Loaded = 1;
    entry.GlyphIndex = FTFace != nullptr ? FT_Get_Char_Index(FTFace, code) : 0;
    if (entry.GlyphIndex == 0 || FT_Load_Glyph(FTFace, entry.GlyphIndex, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) != 0)
        return;
    FT_GlyphSlot const slot = FTFace->glyph;
    delete entry.Mask;
    entry.Mask = nullptr;
    if (slot->bitmap.width > 0 && slot->bitmap.rows > 0)
    {
        // A bitmap that cannot be converted, or one too large for a mask,
        // leaves the glyph without mask; its advance still counts.
        auto* mask = new MAlphaMask();
        bool copied = false;
        try
        {
            copied = CopyBitmap(slot->bitmap, *mask);
        }
        catch (MException const&)
        {
        }
        catch (...)
        {
            delete mask;
            throw;
        }
        if (copied)
            entry.Mask = mask;
        else
            delete mask;
    }
    // AdvanceX stays in 1/64 pixels so that the layout can add letter spacing in the same unit
    // before truncating to pixels.
    entry.AdvanceX = static_cast<std::int32_t>(slot->advance.x);
    entry.AdvanceY = static_cast<std::int32_t>(slot->advance.y / 64);
    entry.Left = slot->bitmap_left;
    entry.Top = slot->bitmap_top;
}

bool MFontProcessor::CopyBitmap(FT_Bitmap_ const& source, MAlphaMask& mask)
{
    // The renderer may hand out mono, 2- or 4-bit grey or colour glyphs
    // with padded rows: convert to one byte per pixel first, then copy row
    // by row by the pitch (a negative pitch is a bottom-up bitmap).
    FT_Bitmap grey;
    FT_Bitmap_Init(&grey);
    FT_Bitmap const* bitmap = &source;
    // Frees the converted pixels on each way out after a conversion, including by exception.
    struct Converted
    {
        FT_Bitmap* bitmap = nullptr;
        ~Converted()
        {
            if (bitmap != nullptr)
                FT_Bitmap_Done(MFont::Library, bitmap);
        }
    } converted;
    if (source.pixel_mode != FT_PIXEL_MODE_GRAY || source.num_grays != 256)
    {
        if (MFont::Library == nullptr || FT_Bitmap_Convert(MFont::Library, &source, &grey, 1) != 0)
        {
            FT_Bitmap_Done(MFont::Library, &grey);
            return false;
        }
        converted.bitmap = &grey;
        bitmap = &grey;
    }
    int const w = static_cast<int>(bitmap->width);
    int const rows = static_cast<int>(bitmap->rows);
    if (w <= 0 || rows <= 0)
        return false;
    mask.Create(MVector2DT<int>(w, rows));
    // Converted mono and 2- or 4-bit values run 0 .. num_grays - 1.
    int const levels = bitmap->num_grays > 1 ? bitmap->num_grays - 1 : 1;
    int const pitch = bitmap->pitch < 0 ? -bitmap->pitch : bitmap->pitch;
    for (int y = 0; y < rows; ++y)
    {
        int const sourceRow = bitmap->pitch >= 0 ? y : rows - 1 - y;
        unsigned char const* from = bitmap->buffer + static_cast<long>(sourceRow) * pitch;
        unsigned char* to = mask.Coverage + static_cast<long>(y) * w;
        // Values are stretched to the full range: with 16 greys, levels is 15 and 5 becomes 5 *
        // 255 / 15 = 85; in a mono glyph 1 becomes 255. With 256 greys the row is copied as it
        // stands.
        if (levels == 255)
            std::memcpy(to, from, static_cast<size_t>(w));
        else
            for (int x = 0; x < w; ++x)
                to[x] = static_cast<unsigned char>(std::min(255, from[x] * 255 / levels));
    }
    return true;
}

// Codes below 256 index a fixed table. Others go to a bucket chosen by their low five bits, so
// 257, 289 and 321 share bucket 1. Extra glyphs are allocated singly, so a growing bucket moves
// pointers and the references already returned stay valid.
MFontCharacter const& MFontProcessor::GetCharacter(std::uint32_t code)
{
    MLockerT<1> locker(Lock);
    if (code < 256)
    {
        MFontCharacter& entry = Characters[code];
        if (!entry.Loaded)
            GrabCharacter(code, entry);
        return entry;
    }
    std::vector<ExtraEntry>* bucket = extraBuckets != nullptr ? &extraBuckets[code & 31] : nullptr;
    auto const less = [](ExtraEntry const& e, std::uint32_t c)
    {
        return e.Code < c;
    };
    if (bucket != nullptr)
    {
        auto const it = std::lower_bound(bucket->begin(), bucket->end(), code, less);
        if (it != bucket->end() && it->Code == code)
            return *it->Character;
    }
    auto* entry = new MFontCharacter();
    try
    {
        GrabCharacter(code, *entry);
        if (extraBuckets == nullptr)
            extraBuckets = new std::vector<ExtraEntry>[32];
        bucket = &extraBuckets[code & 31];
        bucket->insert(std::lower_bound(bucket->begin(), bucket->end(), code, less), ExtraEntry{code, entry});
    }
    catch (...)
    {
        delete entry->Mask;
        delete entry;
        throw;
    }
    ++extraCount;
    return *entry;
}

// The lock is held from the search to the insertion, so two threads asking for the same new font
// cannot both create it. Path is not compared: files with equal face name, flags and size count as
// one font. The caller gives its reference back with Release.
MFontProcessor* MFontProcessor::GetFontProcessor(MFontDescriptor const& descriptor, double height, double width)
{
    MLockerT<1> locker(MGlobalsInstance.fontLock);
    for (MFontProcessor* p : MFont::FontProcessors)
        if (SameText(p->Face, descriptor.Face) && SameFlag(p->Italic, descriptor.Italic) &&
            SameFlag(p->Bold, descriptor.Bold) && std::fabs(p->Height - height) < 0.0001 &&
            std::fabs(p->Width - width) < 0.0001)
        {
            p->ReferenceCount.fetch_add(1);
            return p;
        }
    auto* p = new MFontProcessor();
    try
    {
        p->Load(descriptor.Path);
        p->EmulateStyles(descriptor.Bold, descriptor.Italic);
        p->SetSize(height, width);
        MFont::FontProcessors.push_back(p);
    }
    catch (...)
    {
        delete p;
        throw;
    }
    p->ReferenceCount.store(1);
    p->Shared = 1;
    return p;
}

void MFontProcessor::Release()
{
    if (!Shared)
    {
        delete this;
        return;
    }
    MLockerT<1> locker(MGlobalsInstance.fontLock);
    // fetch_sub returns the count before the drop: 2 leaves one user, 1 means the last has gone.
    // Doing this under fontLock keeps GetFontProcessor from handing out a processor about to be
    // deleted.
    if (ReferenceCount.fetch_sub(1) > 1)
        return;
    auto& list = MFont::FontProcessors;
    auto const it = std::find(list.begin(), list.end(), this);
    if (it != list.end())
        list.erase(it);
    // The locker holds the global lock, not the member Lock, so it can still unlock after the
    // object is gone.
    delete this;
}

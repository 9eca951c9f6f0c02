#pragma once

#include "fonts/MFontDescriptor.h"
#include "streams/MMemoryStream.h"
#include "threads/MLock.h"

#include <atomic>
#include <cstdint>
#include <vector>

class MAlphaMask;
class MStream;
struct FT_Bitmap_;

// One cached glyph of a processor: FreeType's glyph index (0 when the face
// has none for the code), the advance (x in 26.6 fixed point, y in whole
// pixels), the mask's placement relative to the pen and the rendered
// coverage (null for a blank or a glyph that could not be loaded). Owned
// by its processor and never changed once Loaded.
struct MFontCharacter
{
    char Loaded = 0;
    std::uint32_t GlyphIndex = 0;
    std::int32_t AdvanceX = 0;
    std::int32_t AdvanceY = 0;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    MAlphaMask* Mask = nullptr;
};

// A face loaded into FreeType from a memory copy of its font file, set to
// one size, with the glyph cache. Identical requests share one processor
// through the process-wide reference-counted list (GetFontProcessor,
// Release, under MGlobalsInstance.fontLock); a font loaded from a stream
// owns a private one. GetCharacter may be called from any thread (it takes
// Lock); everything else belongs to the thread that loads fonts.
class MFontProcessor : public MFontDescriptor
{
public:
    MFontProcessor();
    ~MFontProcessor() override;
    MFontProcessor(MFontProcessor const&) = delete;
    MFontProcessor& operator=(MFontProcessor const&) = delete;

    // Loads face 0 of a font file, of a whole stream, or of memory that must
    // outlive the face. Throws MException "Invalid file contents. " +
    // "Unknown font file format." or + "Invalid font file format.", or the
    // message of SetFace; a failure leaves no face.
    void Load(MStringT<60> const& path);
    void Load(MStream& stream);
    void Load(void const* data, long long size);
    // Sets the size, retrying at 0.9 times the height while that stays above
    // 1.0; throws MException "Unable to accept required font size.".
    void SetSize(double height, double width);
    // Emulates italic and bold that the face lacks with a FreeType transform
    // (a shear of 0.25, a horizontal stretch of 1.25) and sets the flags.
    void EmulateStyles(char bold, char italic);
    // The cached glyph of a code, fetched from FreeType on first use.
    MFontCharacter const& GetCharacter(std::uint32_t code);
    void GrabCharacter(std::uint32_t code, MFontCharacter& entry);
    // Copies a rendered glyph bitmap of any pixel mode and pitch into the
    // mask as 8-bit coverage (0-255); false when it cannot be converted.
    static bool CopyBitmap(FT_Bitmap_ const& bitmap, MAlphaMask& mask);

    // The shared processor of a descriptor at a size, made when no
    // processor matches (face, flags, |height and width difference| <
    // 0.0001); its reference count is incremented. Throws MException and
    // then leaves the list unchanged.
    static MFontProcessor* GetFontProcessor(MFontDescriptor const& descriptor, double height, double width);
    // Drops one reference (a private processor: deletes it).
    void Release();

    // The number of glyphs cached for codes 256 and above.
    int GetExtraCharacterCount() const { return extraCount; }
    // The number of glyphs asked from FreeType (test hook).
    int GetGrabCount() const { return grabCount; }

    std::atomic<std::int32_t> ReferenceCount{0};
    char Shared = 0;
    FT_FaceRec_* FTFace = nullptr;
    MLock Lock;
    MMemoryStream FileData;
    double Height = 0.0;
    double Width = 0.0;
    MFontCharacter Characters[256];
    std::int32_t Ascent = 0;
    std::int32_t Descent = 0;
    std::int32_t LineHeight = 0;

private:
    struct ExtraEntry
    {
        std::uint32_t Code;
        MFontCharacter* Character;
    };
    // 32 buckets by code & 31, each sorted by code; made on first insertion.
    std::vector<ExtraEntry>* extraBuckets = nullptr;
    int extraCount = 0;
    int grabCount = 0;

    void FreeCharacters();
};

// Test hooks of the font code. None is set in the product.
struct MFontTestHooks
{
    // When above 0, every size attempt whose height (of either sign) is above
    // it counts as refused, as if FreeType had failed.
    static double RefuseHeightsAbove;
    // Counts the font files opened by the system font scan.
    static std::atomic<int> FilesOpened;
};

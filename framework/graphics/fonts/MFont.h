#pragma once

#include "containers/MVector2D.h"
#include "fonts/MFontStyle.h"

#include <cstdint>
#include <vector>

class MAlphaMask;
class MFontDescriptor;
class MFontProcessor;
class MStream;
struct FT_LibraryRec_;

// What controls, styles and drawers hold to draw and measure text: a
// processor (shared, or private after LoadFile; null = not loaded, nothing
// is drawn), the letter spacing in 1/64 pixel, the vertical shift and extra
// line space in pixels, the upper-case switch and the request last loaded.
// The owners set the four measures directly; Load and LoadFile leave them
// alone. The font system (FreeType, the shared processors and the system
// font list) lives between the first MFont::Init and the matching Close.
// Fonts are loaded and measured on the GUI thread.
class MFont
{
public:
    MFont() = default;
    MFont(MFont const&) = delete;
    MFont& operator=(MFont const&) = delete;
    virtual ~MFont();

    // Loads the system face that serves the request (see
    // GetSystemFontDescriptor) and shares its processor; nothing when the
    // same request is already loaded. Throws MException; a failure leaves
    // the font as it was.
    void Load(MFontStyle const& style);
    // Loads a private processor from a font file in a stream, emulating the
    // styles the face lacks. Style stays. Throws MException; a failure
    // leaves the font as it was.
    void LoadFile(MStream& stream, char bold, char italic, double height, double width);
    // Releases the processor.
    void Clear();

    // Width of one line in pixels: the sum of (advance + spacing) / 64,
    // truncated per character, over every character.
    int GetTextWidth(MStringT<60> const& text) const;
    // The same for count characters from start (cut to the text), without
    // copying them out: editors measure parts of long texts.
    int GetTextWidth(MStringT<60> const& text, int start, int count) const;
    // How many characters of a line fit in width, broken after a blank or a
    // line feed; the width they take goes through usedWidth when not null.
    int GetTextLengthToFit(MStringT<60> const& text, int width, int* usedWidth) const;
    // The same for the text from start on (start within 0..length).
    int GetTextLengthToFit(MStringT<60> const& text, int start, int width, int* usedWidth) const;
    // How many characters fit in width, broken at any character, before the
    // first line feed.
    int GetTextLengthToFitNWA(MStringT<60> const& text, int width, int* usedWidth) const;
    int GetTextLengthToFitNWA(MStringT<60> const& text, int start, int width, int* usedWidth) const;

    // Width (the widest line) and height of a text that may hold line
    // feeds, laid out by MRenderingDrawer without width limit
    // (text/MTextOut.cpp).
    MVector2DT<int> GetTextSize(MStringT<60> const& text) const;
    // The text drawn at opacity 255 into a zeroed mask of its size
    // (centred, single line), turned a quarter turn into out: counter-
    // clockwise when left is set, else clockwise (mask/MAlphaMaskText.cpp).
    // A font without processor gives the empty mask.
    void GetVerticalTextAlphaMask(MStringT<60> const& text, MAlphaMask& out, char left);

    // The font system's start and end, counted: the first Init starts
    // FreeType, the last Close deletes the system font list and every
    // shared processor and ends FreeType.
    static void Init();
    static void Close();

    // The system font list: the font files of the "Fonts" folder of the
    // global data folder or, when it holds none or none of them is a usable
    // font, those fontconfig lists; scanned once per start with the help of
    // the cache file. A file that cannot be used is skipped and noted once on
    // stderr.
    static void ScanSystemFonts();
    static void ReScanSystemFonts();
    // The face for a name and style (scanning first when needed). Throws
    // MException "Font {0} was not found in the system." or "Font {0} was
    // not found in the system with correct styles.".
    static void GetSystemFontDescriptor(MStringT<60> const& name, char bold, char italic, char anyStyle,
                                        MFontDescriptor& out);

    MFontProcessor* Processor = nullptr;
    std::int32_t SpaceBetweenChars = 0;
    std::int32_t VerticalShift = 0;
    std::int32_t VerticalSpace = 0;
    char UpperCase = 0;
    MFontStyle Style;

    static FT_LibraryRec_* Library;
    static int Initialized;
    static std::vector<MFontDescriptor*> SystemFonts;
    static char SystemFontsScanned;
    // The shared processors, guarded by MGlobalsInstance.fontLock.
    static std::vector<MFontProcessor*> FontProcessors;

private:
    int CharacterWidth(MChar c) const;
};

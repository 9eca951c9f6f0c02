/*
 * Keeps the font system's shared state and lets each font load, release and measure through a
 * processor. A layer object installed during static initialisation routes module start and end to
 * Init and Close, whose counter decides when FreeType and the shared lists come and go. Load
 * attaches a shared processor and LoadFile a private one, both through Clear, which releases the
 * previous one. The measuring methods add up CharacterWidth per character and treat a missing
 * processor as zero width.
 */
#include "fonts/MFont.h"

#include "fonts/MFontProcessor.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "runtime/MLayerServices.h"
#include "text/MStringCompare.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

FT_LibraryRec_* MFont::Library = nullptr;
int MFont::Initialized = 0;
std::vector<MFontDescriptor*> MFont::SystemFonts;
char MFont::SystemFontsScanned = 0;
std::vector<MFontProcessor*> MFont::FontProcessors;

namespace
{

// The module's creation and destruction start and end the font system.
class FontLayer final : public MFontLayer
{
public:
    void Init() override { MFont::Init(); }
    void Close() override { MFont::Close(); }
};

struct FontLayerInstaller
{
    // Runs in the constructor of a namespace-scope object, so the layer is registered during
    // static initialisation, without an explicit call.
    FontLayerInstaller() { MFontLayer::Installed.Install(&MProcessService<FontLayer>()); }
} const TheFontLayerInstaller;

// Sizes within 1e-10 count as equal, so rounding noise does not force a reload; for AnyStyle, all
// nonzero values are the same.
bool SameRequest(MFontStyle const& a, MFontStyle const& b)
{
    return a.Bold == b.Bold && a.Italic == b.Italic && std::fabs(a.Height - b.Height) < 1e-10 &&
           std::fabs(a.Width - b.Width) < 1e-10 &&
           MStringCompare::CompareStrings(a.Name, 0, b.Name, 0, MStringCompare::MaximumCount) == 0 &&
           (a.AnyStyle != 0) == (b.AnyStyle != 0);
}

} // namespace

MFont::~MFont()
{
    Clear();
}

void MFont::Init()
{
    // The count rises even if FreeType fails to start, leaving Library null, so each Init still
    // needs its Close.
    if (Initialized++ == 0)
    {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) == 0)
            Library = library;
    }
}

void MFont::Close()
{
    // The first test stops an unmatched Close before the decrement, so the count cannot go below
    // zero.
    if (Initialized <= 0 || --Initialized > 0)
        return;
    for (MFontDescriptor* d : SystemFonts)
        delete d;
    SystemFonts.clear();
    SystemFontsScanned = 0;
    // Processors go before FT_Done_FreeType, which also destroys the faces still open in the
    // library.
    for (MFontProcessor* p : FontProcessors)
        delete p;
    FontProcessors.clear();
    if (Library != nullptr)
        FT_Done_FreeType(Library);
    Library = nullptr;
}

void MFont::Load(MFontStyle const& style)
{
    // Clear leaves Style in place, so an equal request alone does not prove that a face is
    // attached.
    if (Processor != nullptr && SameRequest(Style, style))
        return;
    // The request is committed only once its processor exists, so that a
    // failed lookup neither keeps a stale request nor loses the old face.
    MFontDescriptor descriptor;
    GetSystemFontDescriptor(style.Name, style.Bold, style.Italic, style.AnyStyle, descriptor);
    // The processor lookup gets the requested styles, whatever the found face reported as its own.
    descriptor.Bold = style.Bold;
    descriptor.Italic = style.Italic;
    MFontProcessor* processor = MFontProcessor::GetFontProcessor(descriptor, style.Height, style.Width);
    Clear();
    Processor = processor;
    Style = style;
}

void MFont::LoadFile(MStream& stream, char bold, char italic, double height, double width)
{
    // A private processor is attached only when it holds a sized face.
    auto* processor = new MFontProcessor();
    try
    {
        processor->Load(stream);
        processor->EmulateStyles(bold, italic);
        processor->SetSize(height, width);
    }
    catch (...)
    {
        delete processor;
        throw;
    }
    Clear();
    Processor = processor;
}

void MFont::Clear()
{
    try
    {
        if (Processor != nullptr)
        {
            MFontProcessor* p = Processor;
            // The field is emptied before Release, so the font no longer refers to the processor
            // if that call throws.
            Processor = nullptr;
            p->Release();
        }
    }
    MCATCHALL("MFont::Clear")
}

// Needs a processor; callers test for one first. With UpperCase only a to z are mapped, 97 to 65
// for example. An advance of 500 plus spacing 20 gives 520 / 64 = 8 pixels.
int MFont::CharacterWidth(MChar c) const
{
    std::uint32_t code = static_cast<char16_t>(c);
    if (UpperCase && code >= 97 && code <= 122)
        code -= 32;
    return (Processor->GetCharacter(code).AdvanceX + SpaceBetweenChars) / 64;
}

int MFont::GetTextWidth(MStringT<60> const& text) const
{
    return GetTextWidth(text, 0, text.GetLength());
}

int MFont::GetTextWidth(MStringT<60> const& text, int start, int count) const
{
    if (Processor == nullptr)
        return 0;
    int const length = text.GetLength();
    start = start < 0 ? 0 : (start > length ? length : start);
    // Comparing count with length - start avoids overflow in start + count: length 10, start 4 and
    // the largest int end at 10.
    int const end = count < 0 ? start : (count > length - start ? length : start + count);
    int width = 0;
    for (int i = start; i < end; ++i)
        width += CharacterWidth(text[i]);
    return width;
}

int MFont::GetTextLengthToFit(MStringT<60> const& text, int width, int* usedWidth) const
{
    return GetTextLengthToFit(text, 0, width, usedWidth);
}

int MFont::GetTextLengthToFit(MStringT<60> const& text, int start, int width, int* usedWidth) const
{
    int const n = text.GetLength();
    start = start < 0 ? 0 : (start > n ? n : start);
    int used = 0;
    int breakPosition = -1;
    int breakWidth = 0;
    int i = start;
    for (; i < n; ++i)
    {
        char16_t const c = text[i];
        if (c <= 32)
        {
            // The break lies after the blank, but its width is taken before it, so a line's
            // trailing blank is counted as a character and not as width.
            breakPosition = i + 1;
            breakWidth = used;
            if (c == 10)
                break;
        }
        // Control characters other than tab take no width but still count towards the length.
        if (c < 32 && c != 9)
            continue;
        int const w = Processor != nullptr ? CharacterWidth(MChar(c)) : 0;
        if (used + w > width)
            break;
        used += w;
    }
    int result = i;
    // With 10 pixels per character, "ab cd" in width 45 stops at "d" and falls back to 3
    // characters, 20 pixels wide. Without a blank the word is cut at i, which can give 0. Text
    // that fits whole keeps its full width.
    if (i < n && breakPosition >= 0)
    {
        result = breakPosition;
        used = breakWidth;
    }
    if (usedWidth != nullptr)
        *usedWidth = used;
    return result - start;
}

int MFont::GetTextLengthToFitNWA(MStringT<60> const& text, int width, int* usedWidth) const
{
    return GetTextLengthToFitNWA(text, 0, width, usedWidth);
}

int MFont::GetTextLengthToFitNWA(MStringT<60> const& text, int start, int width, int* usedWidth) const
{
    int const n = text.GetLength();
    start = start < 0 ? 0 : (start > n ? n : start);
    int used = 0;
    int i = start;
    for (; i < n; ++i)
    {
        char16_t const c = text[i];
        // The line feed is left out of the result here, whereas GetTextLengthToFit counts it.
        if (c == 10)
            break;
        if (c < 32 && c != 9)
            continue;
        int const w = Processor != nullptr ? CharacterWidth(MChar(c)) : 0;
        if (used + w > width)
            break;
        used += w;
    }
    if (usedWidth != nullptr)
        *usedWidth = used;
    return i - start;
}

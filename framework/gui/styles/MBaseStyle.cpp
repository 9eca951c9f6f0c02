// The base style's resources: the style file, the built-in style, the
// standard bitmaps and masks, the fonts, and Initialize, which builds the
// look from the library root.
#include "styles/MBaseStyle.h"

#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "fonts/MFontProcessor.h"
#include "resources/MResourceLibrary.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "runtime/MModule.h"
#include "text/MStringAndHash.h"
#include "text/MStringList.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace MBaseStyleResources
{

// The metric defaults and their scaling (0 none, 1 through ConvertStandardX,
// 2 through ConvertStandardY), in metric order.
struct MetricRule
{
    // Used when the library root has no attribute of the metric's name. It is in standard units
    // and goes through the same scaling as a value read from the file.
    std::int32_t Default;
    std::uint8_t Scaling;
};

// Index i here belongs to MStyleMetrics::Names[i], so a metric inserted in one list must be
// inserted at the same place in the other. An entry such as {48, 1} gives 48 at factor 1 and 72 at
// factor 1.5, while {48, 0} would stay 48 at both.
MetricRule const MetricRules[MStyleMetrics::Count] = {
    {4, 1},   {2, 0},   {2, 1},  {0, 0},   {1, 0},   {8, 1},   {1, 1},   {0, 1},   {14, 0},  {8, 0},
    {14, 0},  {8, 0},   {12, 0}, {12, 0},  {0, 0},   {4, 0},   {4, 0},   {0, 0},   {16, 1},  {16, 2},
    {48, 1},  {48, 2},  {6, 2},  {6, 1},   {3, 1},   {3, 1},   {255, 0}, {128, 0}, {255, 0}, {0, 0},
    {0, 0},   {0, 0},   {0, 0},  {32, 0},  {40, 0},  {200, 0}, {50, 0},  {0, 0},   {70, 0},  {35, 0},
    {140, 0}, {230, 0}, {25, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {0, 0},   {0, 0},   {0, 0}};

// The faces tried when none of a font element's own could be had.
char const* const FallbackFaces[] = {"Roboto", "D-Din", "Arial", "Tahoma"};

constexpr MStringKey InvertColorsKey("InvertColors");
constexpr MStringKey EnableUpperCaseKey("EnableUpperCase");
constexpr MStringKey ResizeKey("Resize");
constexpr MStringKey InvertBitmapsKey("invertbitmaps");
constexpr MStringKey HeightKey("height");
constexpr MStringKey WidthKey("width");
constexpr MStringKey NameKey("name");
constexpr MStringKey BoldKey("bold");
constexpr MStringKey ItalicKey("italic");
constexpr MStringKey IdKey("id");
constexpr MStringKey SpaceBetweenCharsKey("spacebetweenchars");
constexpr MStringKey VerticalShiftKey("verticalshift");
constexpr MStringKey VerticalSpaceKey("verticalspace");
constexpr MStringKey TextShadowAlphaKey("textshadowalpha");
// The order is that of MBaseStyle::StateAlphas, which Initialize fills by the same index.
constexpr MStringKey StateAlphaKeys[4] = {MStringKey("disabledalpha"), MStringKey("focusedalpha"),
                                          MStringKey("highlightedalpha"), MStringKey("clickedalpha")};

// HasAttribute leaves the attribute it found as the current one, and GetAttribute without a key
// reads that one. No other lookup on the item may come between the two calls.
std::int32_t IntegerOf(MXmlItem const& item, MStringAndHashT<24> const& key, std::int32_t fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetInt32() : fallback;
}

// The largest font height or width a style file may give, in standard units.
constexpr float MaximumFontDimension = 10000.0f;

double RealOf(MXmlItem const& item, MStringAndHashT<24> const& key, double fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetDouble() : fallback;
}

// This is the V of the colour's HSV form; alpha plays no part.
std::uint8_t LargestChannel(MColor c)
{
    return std::max({c.R, c.G, c.B});
}

} // namespace MBaseStyleResources

void MBaseStyle::ContentRenderParams::Load(MXmlItem& item)
{
    // The cast wraps and does not clamp: 255 stays 255, 256 becomes 0 and 300 becomes 44.
    TextShadowAlpha =
        static_cast<std::uint8_t>(MBaseStyleResources::IntegerOf(item, MBaseStyleResources::TextShadowAlphaKey, 0));
}

MBaseStyle::MBaseStyle()
{
    for (MColor& c : Colors)
        c = MColor::FromWord(0xFFFFFFFFu);
}

MBaseStyle::~MBaseStyle()
{
    // The member is cleared before the delete, so it never points at a library that is being
    // destroyed.
    MResourceLibrary* const library = Resources;
    Resources = nullptr;
    delete library;
}

// ---- The style file --------------------------------------------------------

void MBaseStyle::Load(MStream& stream)
{
    // The old library goes before the new one is read, so the stream must not belong to the
    // library this style holds. Resources is set only after a complete read; if reading throws,
    // the unique_ptr frees the partly read library.
    delete Resources;
    Resources = nullptr;
    auto library = std::make_unique<MResourceLibrary>();
    library->Load(stream);
    Resources = library.release();
}

void MBaseStyle::Save(MStream& stream)
{
    GetResources().Save(stream);
}

void MBaseStyle::SetResourceLibrary(MResourceLibrary& library)
{
    // Handing in the library the style already holds must not delete it. Any other one held is
    // deleted here, so references into it end with this call.
    if (&library != Resources)
        delete Resources;
    Resources = &library;
    LibraryGiven = true;
}

MResourceLibrary& MBaseStyle::GetResources()
{
    if (Resources == nullptr)
        throw MException(MStringT<60>("Style resources have not been loaded."));
    return *Resources;
}

MStringT<60> MBaseStyle::GetResourcePath()
{
    if (!GetResourceFolder().IsEmpty())
        return GetResourceFolder();
    // Before Initialize there is no module to ask, hence the second source. If neither yields a
    // file name the result is empty, which GetResourceList takes as no folder to search.
    MStringT<60> const file = GetModule() != nullptr ? GetModule()->GetModulePath() : MModule::GetOwnModulePath();
    if (file.IsEmpty())
        return MStringT<60>();
    return MPathFormat<0>::ExtractPath(file);
}

void MBaseStyle::GetResourceList(MStringList& list)
{
    MStringT<60> const folder = GetResourcePath();
    if (!folder.IsEmpty())
    {
        MFileFilter filter;
        filter.Add(MStringT<60>(), MStringT<60>(MResourceLibrary::StyleFileExt));
        MFile::GetFileList(0, 1, folder, folder, 0, list, &filter);
    }
    // Sorting comes before the stripping, so the order is that of the entries as they were
    // appended. Entries the caller already had in the list are sorted and stripped too, even when
    // no folder was found.
    list.MergeSort();
    for (int i = 0; i < list.GetCount(); ++i)
        list[i] = MPathFormat<0>::ExtractFileNameNoExt(list[i]);
}

void MBaseStyle::LoadDefaults()
{
    // The catch serves two cases. If the embedded item cannot be had, Load has not run and a
    // library already held stays; if Load itself fails, that library is already gone.
    try
    {
        MResourceLibrary::Item& item = MGlobalsInstance.GetResourceLibrary().Get(MStringT<60>("mstyle"));
        Load(item.GetStream());
    }
    catch (MException const&)
    {
        MXmlItem empty;
        LoadConfiguration(empty);
    }
}

// ---- Items -------------------------------------------------------------------

void MBaseStyle::LoadStyleBitmap(MBitmap& bitmap, MStringT<60> const& name, char resize)
{
    MResourceLibrary& library = GetResources();
    if (library.Exists(name))
    {
        MResourceLibrary::Item& item = library.Get(name);
        try
        {
            bitmap.LoadTGA(item.GetStream(), 1);
        }
        catch (MException const&)
        {
            bitmap.LoadJPG(item.GetStream());
        }
    }
    else
    {
        // A missing item is not an error: the caller gets a valid bitmap of one pixel that paints
        // nothing.
        bitmap.Create({1, 1});
        bitmap.Fill(MColor(0, 0, 0, 0));
    }
    // Between the two limits the picture keeps its drawn size although the metrics do scale: a
    // bitmap 100 wide stays 100 at factor 1.25, but becomes 80 at 0.8 and 150 at 1.5. The small
    // margins keep rounding errors in the factor from tipping a factor of 1 or 1.5 to the wrong
    // side.
    if (resize && (ResizeFactor < 0.9999999999 || ResizeFactor >= 1.5 - 1e-10))
        bitmap.ChangeSize({ConvertStandardX(bitmap.Width), ConvertStandardY(bitmap.Height)}, 0);
    bitmap.Flags.Exclude(MBaseBitmap::StandardSize);
}

void MBaseStyle::LoadStyleAlphaMask(MAlphaMask& mask, MStringT<60> const& name, char resize)
{
    MResourceLibrary& library = GetResources();
    if (library.Exists(name))
    {
        try
        {
            mask.Load(library.Get(name).GetStream());
        }
        catch (MException const&)
        {
            // Whatever the mask held before is no drawing of this item.
            mask.Clear();
        }
    }
    else
        mask.Clear();
    // Unlike bitmaps, masks follow the factor between 1 and 1.5 as well: a mask 20 wide becomes 25
    // at 1.25.
    if (resize)
        mask.ChangeSize({ConvertStandardX(mask.Width), ConvertStandardY(mask.Height)}, 0);
    mask.Flags.Exclude(MBaseBitmap::StandardSize);
}

void MBaseStyle::LoadFontDimensions(MXmlItem& item, float scale, float& width, float& height)
{
    namespace R = MBaseStyleResources;
    // Width and height are left as the caller set them on an early return, so a caller puts its
    // defaults in first and may call again for a nested element that overrides them.
    if (!item.HasAttribute(R::HeightKey))
        return;
    // Sizes from a style file: one that is not finite, or too large to be a
    // pixel count, leaves the font's own.
    float const readHeight = item.GetAttribute().GetFloat() * scale;
    // The comparison is negated so that a NaN, which fails every comparison, also leaves here.
    if (!(std::fabs(readHeight) <= R::MaximumFontDimension))
        return;
    height = readHeight;
    width = (item.HasAttribute(R::WidthKey) ? item.GetAttribute().GetFloat() : 0.0f) * scale;
    // A width that is absent, below 1, too large or NaN becomes the height, which is already
    // scaled. The fraction is then cut before the size conversion: height 13.7 without a width at
    // factor 1.5 gives 13, then 19.5, rounded to 20 for both.
    if (!(width >= 1.0f && width <= R::MaximumFontDimension))
        width = height;
    width = static_cast<float>(ConvertStandardX(static_cast<int>(width)));
    height = static_cast<float>(ConvertStandardY(static_cast<int>(height)));
}

// ---- Fonts ---------------------------------------------------------------------

void MBaseStyle::LoadFont(MFont& font, MXmlItem& element, float scale)
{
    namespace R = MBaseStyleResources;
    // These hold when neither the element nor a face gives a usable height; they are passed on as
    // they stand, without size conversion.
    float width = 0.0f;
    float height = 12.0f;
    LoadFontDimensions(element, scale, width, height);

    // Width and height are captured by reference, so each request uses the size current at the
    // time of the call. Failure shows as an exception from font.Load, which the callers below
    // catch to move on to the next candidate.
    auto const request = [&](MStringT<60> const& name, char bold, char italic)
    {
        MFontStyle style;
        style.Name = name;
        style.Bold = bold;
        style.Italic = italic;
        style.AnyStyle = 1;
        style.Height = height;
        style.Width = width;
        font.Load(style);
    };

    bool loaded = false;
    MXmlItem* firstFace = nullptr;
    // Faces are tried in file order and the first that loads wins. Sizes carry over: if the
    // element says 16 and a failed first face said 20, a second face without a height is asked for
    // at 20.
    for (MXmlItem* face = element.GetFirstSubItem(); face != nullptr && !loaded; face = face->GetNext())
    {
        if (MStringCompare::CompareStrings(face->GetName(), 0, MStringT<60>("face"), 0, MStringCompare::MaximumCount) !=
            0)
            continue;
        MStringT<60> const name = face->GetAttribute(R::NameKey, MStringT<60>());
        if (name.IsEmpty())
            continue;
        // Remembered even if it fails to load, because the fallback faces below take over its
        // size, weight and slant.
        if (firstFace == nullptr)
            firstFace = face;
        LoadFontDimensions(*face, scale, width, height);
        try
        {
            request(name, R::IntegerOf(*face, R::BoldKey, 0) != 0, R::IntegerOf(*face, R::ItalicKey, 0) != 0);
            loaded = true;
        }
        catch (MException const&)
        {
        }
    }

    if (!loaded && element.HasAttribute(R::IdKey))
    {
        try
        {
            MMemoryStream& file = GetResources().Get(element.GetAttribute().GetString()).GetMemoryStream();
            // Height comes before width here and in GetFontProcessor, the reverse of
            // LoadFontDimensions. Bold and italic are read from the font element itself, not from
            // a face.
            font.LoadFile(file, R::IntegerOf(element, R::BoldKey, 0) != 0, R::IntegerOf(element, R::ItalicKey, 0) != 0,
                          height, width);
            // A font of the style's own file answers no later request.
            font.Style = MFontStyle();
            loaded = true;
        }
        catch (MException const&)
        {
        }
    }

    if (!loaded)
    {
        char bold = 0;
        char italic = 0;
        if (firstFace != nullptr)
        {
            // The loop above may have left the size of a later face, so the first face's is read
            // again.
            LoadFontDimensions(*firstFace, scale, width, height);
            bold = R::IntegerOf(*firstFace, R::BoldKey, 0) != 0;
            italic = R::IntegerOf(*firstFace, R::ItalicKey, 0) != 0;
        }
        for (char const* name : R::FallbackFaces)
        {
            try
            {
                request(MStringT<60>(name), bold, italic);
                loaded = true;
                break;
            }
            catch (MException const&)
            {
            }
        }
        if (!loaded)
        {
            // Last resort: the first font the scan finds, whatever its face or style.
            MFont::ScanSystemFonts();
            if (MFont::SystemFonts.empty())
                throw MException(MStringT<60>("No fonts are available on the system."));
            // The processor is fetched before the font is cleared, so an exception here leaves the
            // font as it was.
            MFontProcessor* const processor = MFontProcessor::GetFontProcessor(*MFont::SystemFonts[0], height, width);
            font.Clear();
            font.Processor = processor;
            font.Style = MFontStyle();
        }
    }

    // Kept in 64ths of a unit: 0.5 becomes 32 and -1.25 becomes -80. The three spacing values come
    // from the font element whichever way the font was found, and scale does not apply to them.
    font.SpaceBetweenChars =
        static_cast<std::int32_t>(std::lround(R::RealOf(element, R::SpaceBetweenCharsKey, 0.0) * 64.0));
    font.VerticalShift = R::IntegerOf(element, R::VerticalShiftKey, 0);
    font.VerticalSpace = R::IntegerOf(element, R::VerticalSpaceKey, 0);
}

void MBaseStyle::LoadFonts(MXmlItem& root)
{
    MXmlItem& fonts = *root.GetExistingSubItemOrException(MStringT<60>("fonts"));
    for (int i = 0; i < MStdFont::Count; ++i)
    {
        MStringT<60> const name(MStdFont::Names[i]);
        float scale = 1.0f;
        // Only Large4 may be absent. It then borrows Large3's element at three times the size,
        // faces included: a height of 20 gives 60 before size conversion. Any other missing
        // element throws.
        MXmlItem* element = i == MStdFont::Large4 ? fonts.GetExistingSubItem(name) : nullptr;
        if (i == MStdFont::Large4 && element == nullptr)
        {
            element = fonts.GetExistingSubItemOrException(MStringT<60>(MStdFont::Names[MStdFont::Large3]));
            scale = 3.0f;
        }
        else if (element == nullptr)
            element = fonts.GetExistingSubItemOrException(name);
        LoadFont(Fonts[i], *element, scale);
    }
}

// ---- Initialize --------------------------------------------------------------

double MBaseStyle::AcceptedResize(double resize)
{
    // Written so that a NaN fails both comparisons.
    return resize >= 0.1 && resize <= 10.0 ? resize : 1.0;
}

void MBaseStyle::Initialize(MWindowsModule& module)
{
    namespace R = MBaseStyleResources;
    MStyle::Initialize(module);
    // A library loaded or handed over earlier is kept, so running Initialize again rebuilds the
    // look from the same root with its new settings.
    if (Resources == nullptr)
        LoadDefaults();
    MXmlItem& root = GetResources();

    // Only the low byte counts, so 1 switches the flag on and 256 leaves it off.
    InvertColors = (R::IntegerOf(root, R::InvertColorsKey, 0) & 0xFF) != 0;
    UpperCase = (R::IntegerOf(root, R::EnableUpperCaseKey, 0) & 0xFF) != 0;

    LoadMainColors(root, MainColors);
    // The copy must be taken before the inversion below, since SaveConfiguration writes the
    // configured colours, not the inverted ones.
    ConfiguredMainColors = MainColors;
    if (InvertColors)
        for (MColor& c : MainColors)
        {
            // Inversion turns the brightest channel m into 255 - m and scales the others along,
            // which keeps the hue: (200, 100, 50) has m = 200 and becomes (55, 27, 13). Alpha is
            // untouched.
            int const m = R::LargestChannel(c);
            // Black has no channel to scale and would divide by zero, so it becomes white
            // directly.
            if (m == 0)
            {
                c.R = c.G = c.B = 255;
                continue;
            }
            c.R = static_cast<std::uint8_t>(c.R * (255 - m) / m);
            c.G = static_cast<std::uint8_t>(c.G * (255 - m) / m);
            c.B = static_cast<std::uint8_t>(c.B * (255 - m) / m);
        }

    Resize = AcceptedResize(R::RealOf(root, R::ResizeKey, 1.0));
    MWindowSystem const* const system = MWindows::GetWindowSystem();
    // This must be settled before the metrics, icon size, bitmaps and fonts, which all convert
    // through it. A Resize of 1.25 on a system with DPI factor 2 gives 2.5.
    ResizeFactor = Resize * (system != nullptr ? system->DefaultDPIFactor : 1.0);

    for (int i = 0; i < 3; ++i)
        DefaultLayoutBorders[i] = {0, 0};

    for (int i = 0; i < MStyleMetrics::Count; ++i)
    {
        std::int32_t value = R::IntegerOf(root, MStringT<60>(MStyleMetrics::Names[i]), R::MetricRules[i].Default);
        if (R::MetricRules[i].Scaling == 1)
            value = ConvertStandardX(value);
        else if (R::MetricRules[i].Scaling == 2)
            value = ConvertStandardY(value);
        Metrics[i] = value;
    }
    // Adds only what two standard units gain by scaling: nothing at factor 1, 2 at factor 2.
    Metrics[MStyleMetrics::DefLayoutSpace] += ConvertStandardX(2) - 2;
    // A limit of 0 stands for the middle of the range, whether it came from the file or the
    // default.
    if (Metrics[MStyleMetrics::AutoColorInvertLimit] == 0)
        Metrics[MStyleMetrics::AutoColorInvertLimit] = 128;

    int const iconSize = ConvertStandardY(13);
    // The larger drawings are used once the small ones would have to grow noticeably: factor 1.25
    // gives size 16 and the 13-pixel set, factor 1.5 gives 20 and the 26-pixel set.
    IconSource = iconSize > 17 ? Icons26() : Icons13();
    IconSize = {iconSize, iconSize};
    // Icons are made on first use, so those left from an earlier Initialize are emptied to be made
    // anew at the new size.
    for (MAlphaMask& icon : Icons)
        icon.Clear();

    bool const invertBitmaps = R::IntegerOf(root, R::InvertBitmapsKey, 0) != 0;
    for (int i = 0; i < MStdBitmap::Count; ++i)
    {
        MStringT<60> name("bitmap");
        name << MStdBitmap::Names[i];
        LoadStyleBitmap(Bitmaps[i], name, 1);
        if (invertBitmaps)
            Bitmaps[i].Invert();
    }

    LoadFonts(root);

    if (Metrics[MStyleMetrics::NoColor2ForTextAndShapes] != 0)
    {
        Colors[MStdColor::Text] = Colors[MStdColor::Shape] = MColor(255, 255, 255, 255);
        // Colors holds two sets in a row: index i is for normal drawing and MStdColor::Count + i
        // for inverted drawing.
        Colors[MStdColor::Count + MStdColor::Text] = Colors[MStdColor::Count + MStdColor::Shape] = MColor(0, 0, 0, 255);
    }
    else
    {
        // Taken after any inversion above, so the text follows the main colours as used, not as
        // configured.
        MColor const c = MainColors[2];
        int const m = R::LargestChannel(c);
        MColor counterpart = c;
        if (m == 0)
            counterpart.R = counterpart.G = counterpart.B = 255;
        else
        {
            // The counterpart goes to the opposite end of the brightness range: a bright colour
            // becomes black, a dark one is scaled until its brightest channel is 255. So (60, 30,
            // 0) gives (255, 127, 0).
            int const k = m >= 128 ? 0 : 255;
            counterpart.R = static_cast<std::uint8_t>(c.R * k / m);
            counterpart.G = static_cast<std::uint8_t>(c.G * k / m);
            counterpart.B = static_cast<std::uint8_t>(c.B * k / m);
        }
        // Normal drawing gets the brighter of the two and inverted drawing the darker, whichever
        // of them was configured.
        MColor const normal = m >= 128 ? c : counterpart;
        MColor const inverted = m >= 128 ? counterpart : c;
        Colors[MStdColor::Text] = Colors[MStdColor::Shape] = normal;
        Colors[MStdColor::Count + MStdColor::Text] = Colors[MStdColor::Count + MStdColor::Shape] = inverted;
    }
    // The standard colours below take this brightness to match the text. It is at least 128 by the
    // choice made above.
    std::uint8_t const value = R::LargestChannel(Colors[MStdColor::Text]);

    MXmlItem& colors = *root.GetSubItem(MStringT<60>("colors"));
    // Relies on Red to Blue being consecutive in the enumeration. The file supplies only hue and
    // saturation: with a text value of 200, a pure red of (100, 0, 0) becomes (200, 0, 0) for
    // normal and (128, 0, 0) for inverted drawing.
    for (int i = MStdColor::Red; i <= MStdColor::Blue; ++i)
    {
        MColor parsed;
        parsed.ParseString(colors.GetAttribute(MStringT<60>(MStdColor::Names[i]), MStringT<60>()));
        std::uint8_t h = 0, s = 0, v = 0;
        parsed.GetHSV(h, s, v);
        MColor normal = parsed;
        normal.SetHSV(h, s, value);
        MColor inverted = normal;
        inverted.SetHSV(h, s, std::uint8_t(128));
        Colors[i] = normal;
        Colors[MStdColor::Count + i] = inverted;
    }
    // An absent alpha is 1, which leaves the product in GetStateFactor unchanged.
    for (int i = 0; i < 4; ++i)
        StateAlphas[i] = static_cast<float>(R::RealOf(colors, R::StateAlphaKeys[i], 1.0));

    MXmlItem& rendering = *root.GetSubItem(MStringT<60>("contentrendering"));
    for (int i = 0; i < MControlType::Count; ++i)
        RenderParams[i].Load(*rendering.GetSubItem(MStringT<60>(MControlType::Names[i])));
}

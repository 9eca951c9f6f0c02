// The base style's resources: the style file, the list of style files, the
// built-in style, and what Initialize builds from the library root (resize,
// metrics, icon size, standard bitmaps and masks, fonts and their fall-backs,
// main, text and standard colours, state alphas, content render parameters).
#include "styles/MBaseStyle.h"

#include "core/MControl.h"
#include "fonts/MFontProcessor.h"
#include "resources/MResourceLibrary.h"
#include "runtime/MGlobals.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestGui.h"
#include "text/MStringList.h"

#include "MBaseStyleTestSupport.h"

#include <cmath>
#include <fstream>

namespace MBaseStyleTest
{
using namespace MBaseStyleTestSupport;
namespace fs = std::filesystem;

// ---- The style file ----------------------------------------------------------

TEST(BaseStyleFile, EveryUseOfTheLibraryWithoutOneThrowsTheMessage)
{
    MTestBaseStyle style;
    MXmlItem record;
    MMemoryStream stream;
    std::string const message = "Style resources have not been loaded.";
    EXPECT_EQ(message, ErrorOf([&] { style.GetResources(); }));
    EXPECT_EQ(message, ErrorOf([&] { style.Save(stream); }));
    EXPECT_EQ(message, ErrorOf([&] { style.LoadConfiguration(record); }));
    EXPECT_EQ(message, ErrorOf([&] { style.SaveConfiguration(record); }));
    EXPECT_EQ(message, ErrorOf([&] { style.LoadStyleBitmap(style.Bitmaps[0], M("bitmapyes"), 1); }));
}

TEST(BaseStyleFile, AFailedLoadLeavesNoLibraryAndSaveWritesWhatLoads)
{
    MTestBaseStyle style;
    MResourceLibrary* library = new MResourceLibrary();
    unsigned char const bytes[] = {1, 2, 3};
    library->AddResource(M("item"), bytes, sizeof bytes);
    library->SetAttribute(MStringT<60>("Marker"), MVariant("kept"));
    style.SetResourceLibrary(*library);
    EXPECT_TRUE(style.IsResourceLibraryGiven());

    MMemoryStream saved;
    style.Save(saved);
    // Save leaves the position behind the last byte written, and Load reads from the current
    // position, so the stream has to go back to its start.
    saved.Seek(0, MStream::FromStart);
    MTestBaseStyle copy;
    copy.Load(saved);
    EXPECT_EQ("kept", Text(copy.GetResources().GetAttribute(MStringT<60>("Marker"), MStringT<60>())));
    EXPECT_TRUE(copy.GetResources().Exists(M("item")));
    // The flag tells a library handed over with SetResourceLibrary from one the style read itself.
    EXPECT_FALSE(copy.IsResourceLibraryGiven());

    MMemoryStream garbage;
    garbage.Write("not a library at all", 20);
    garbage.Seek(0, MStream::FromStart);
    // At this point copy still holds a good library. The failed Load drops that one too and does
    // not fall back to it, so a later use of copy's resources throws as it does for a new style.
    EXPECT_NE("<no exception>", ErrorOf([&] { copy.Load(garbage); }));
    EXPECT_FALSE(copy.HasResourceLibrary());
}

TEST(BaseStyleFile, ResourceListHoldsTheStyleFilesSortedWithoutFolderOrExtension)
{
    // mkdtemp writes the real name over the XXXXXX, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/drift-stylelist-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string const folder = pattern;
    for (char const* name : {"b.mstyle", "a.mstyle", "c.txt", "Zeta.MSTYLE"})
        std::ofstream(folder + "/" + name) << "x";
    // A folder with the right extension must not be listed. Among the files, c.txt must be left
    // out and the upper-case .MSTYLE let in.
    fs::create_directories(folder + "/d.mstyle");

    MTestBaseStyle style;
    style.SetResourceFolder(M(folder));
    EXPECT_EQ(folder, Text(style.GetResourcePath()));
    MStringList list;
    style.GetResourceList(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(Text(list[i]));
    // The order ignores case; a byte-wise sort would put "Zeta" first, since capital letters come
    // before small ones.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "Zeta"}), names);
    fs::remove_all(folder);
}

TEST(BaseStyleFile, WithoutAResourceFolderStyleFilesLieBesideTheModulesFile)
{
    MTestBaseStyle style;
    MWindowsModule module;
    module.SetModulePath(M("/opt/plugins/Driftchamber.vst3"));
    // The qualified call runs MStyle's own Initialize and bypasses the base style's, so the module
    // becomes known without any style library being loaded.
    style.MStyle::Initialize(module);
    EXPECT_EQ("/opt/plugins", Text(style.GetResourcePath()));
}

// The globals' embedded library holds the built-in style as "mstyle" for the
// length of a test.
class EmbeddedStyle
{
public:
    // An empty vector makes the case without a built-in style: the library is cleared either way,
    // and then no item is added.
    explicit EmbeddedStyle(std::vector<unsigned char> const& style)
    {
        MResourceLibrary& library = MGlobalsInstance.GetResourceLibrary();
        library.ClearLibrary();
        if (!style.empty())
            library.AddResource(M("mstyle"), style.data(), static_cast<long long>(style.size()));
    }
    // This leaves the shared library empty and does not restore what it held earlier, so a test
    // that needs the built-in style has to create an EmbeddedStyle itself.
    ~EmbeddedStyle() { MGlobalsInstance.GetResourceLibrary().ClearLibrary(); }
};

TEST(BaseStyleFile, LoadDefaultsReadsTheEmbeddedStyleAndWithoutItEndsInTheNoLibraryMessage)
{
    ASSERT_TRUE(fs::exists(BuiltinStylePath()));
    {
        EmbeddedStyle embedded(Bytes(BuiltinStylePath()));
        MTestBaseStyle style;
        style.LoadDefaults();
        ASSERT_TRUE(style.HasResourceLibrary());
        EXPECT_NE(nullptr, style.GetResources().GetExistingSubItem(M("fonts")));
        EXPECT_TRUE(style.GetResources().Exists(M("bitmapquestion")));
    }
    {
        EmbeddedStyle none({});
        MTestBaseStyle style;
        EXPECT_EQ("Style resources have not been loaded.", ErrorOf([&] { style.LoadDefaults(); }));
        EXPECT_FALSE(style.HasResourceLibrary());
    }
}

// The built-in style initialises on the fonts of the machine: its faces, or
// one of the fall-backs.
TEST(BaseStyleFile, InitializeWithoutALibraryBuildsTheBuiltInStyle)
{
    ASSERT_TRUE(fs::exists(BuiltinStylePath()));
    // The first list goes to the product's own Fonts folder, the second to the folder that
    // fontconfig knows.
    MStyleTestHome home({{DejaVuSans}, {}, true});
    EmbeddedStyle embedded(Bytes(BuiltinStylePath()));
    MWindowsModule module;
    MTestBaseStyle style;
    style.Initialize(module);
    EXPECT_EQ(&module, style.GetModule());
    for (MFont const& font : style.Fonts)
        EXPECT_NE(nullptr, font.Processor);
    EXPECT_EQ(48, style.Bitmaps[MStdBitmap::Question].Width);
}

// ---- Resize, metrics and sizes ------------------------------------------------

using BaseStyleInitialize = TestStyleFixture;

TEST_F(BaseStyleInitialize, ResizeOutsideATenthToTenOrNotANumberSettlesOnOne)
{
    // Both ends of the range are kept, "0.1" as well as "10". Values outside fall back to 1 and
    // not to the nearer end: "10.01" gives 1, not 10. A nan compares false with either bound, so a
    // check that looks only for too small or too large would let it pass.
    struct Case
    {
        char const* text; // null: no "Resize"
        double resize;
    } const cases[] = {{"0.05", 1.0},   {"0.1", 0.1},   {"0.0999", 1.0}, {"2.5", 2.5},  {"abc", 1.0},
                       {"-3", 1.0},     {nullptr, 1.0}, {"inf", 1.0},    {"nan", 1.0},  {"-0", 1.0},
                       {"1e-300", 1.0}, {"1e300", 1.0}, {"10", 10.0},    {"10.01", 1.0}};
    for (Case const& c : cases)
    {
        if (c.text == nullptr)
            Root().DeleteAttribute(MStringT<60>("Resize"));
        else
            Root().SetAttribute(MStringT<60>("Resize"), MVariant(c.text));
        // The same style is initialised again for each case, so nothing from the earlier round may
        // survive in Resize.
        style.Initialize(module);
        EXPECT_DOUBLE_EQ(c.resize, style.Resize) << (c.text ? c.text : "absent");
        EXPECT_DOUBLE_EQ(c.resize, style.GetResizeFactor());
    }
}

TEST_F(BaseStyleInitialize, ResizeFactorIsResizeTimesTheWindowSystemsDefaultFactor)
{
    // A GUI module whose registry holds a recording window system.
    MTestGui gui;
    gui.system.DefaultDPIFactor = 2.0;
    InitializeAt(0.75);
    // Resize stays the configured number; only ResizeFactor includes the window system's share,
    // 0.75 x 2.0 = 1.5. The conversion uses the latter: 13 x 1.5 = 19.5 goes to the even 20.
    EXPECT_DOUBLE_EQ(0.75, style.Resize);
    EXPECT_DOUBLE_EQ(1.5, style.ResizeFactor);
    EXPECT_EQ(20, style.ConvertStandardX(13));
}

TEST_F(BaseStyleInitialize, MetricsTakeTheirDefaultsAndScaleByTheirRows)
{
    // An odd 5 makes the rounding visible: 7.5 goes up to 8 and 12.5 down to 12.
    Root().SetAttribute(MStringT<60>("LabelSpace"), MVariant("5"));
    // A configured 0 does not stand for this metric; it comes out as 128 at each factor.
    Root().SetAttribute(MStringT<60>("AutoColorInvertLimit"), MVariant("0"));
    // Rows with three equal numbers other than zero are metrics that are not scaled, such as the
    // list box item height of 14. In DefLayoutSpace only the 2 is converted, so 2.5 gives 1 + 5 -
    // 2 = 4.
    struct Case
    {
        MStyleMetrics::Enum metric;
        int at1, at15, at25;
    } const cases[] = {
        {MStyleMetrics::XSpaceInMContent, 4, 6, 10},
        {MStyleMetrics::YSpaceInMContent, 2, 2, 2},
        {MStyleMetrics::XBorderInMContent, 2, 3, 5},
        {MStyleMetrics::YBorderInMContent, 0, 0, 0},
        // 1 + ConvertStandardX(2) - 2
        {MStyleMetrics::DefLayoutSpace, 1, 2, 4},
        {MStyleMetrics::DefGridLayoutSpace, 8, 12, 20},
        {MStyleMetrics::LabelSpace, 5, 8, 12},
        {MStyleMetrics::DefaultListBoxItemHeight, 14, 14, 14},
        {MStyleMetrics::TabSetLeftSize, 12, 12, 12},
        {MStyleMetrics::MaxStdIconSizeX, 16, 24, 40},
        {MStyleMetrics::MaxStdBitmapSizeY, 48, 72, 120},
        {MStyleMetrics::HSplitterSize, 6, 9, 15},
        // 3 x 1.5 = 4.5 and 3 x 2.5 = 7.5 go to the even neighbours.
        {MStyleMetrics::WindowBorderSizeX, 3, 4, 8},
        {MStyleMetrics::WindowBorderSizeY, 3, 4, 8},
        {MStyleMetrics::NoColor2ForTextAndShapes, 255, 255, 255},
        {MStyleMetrics::AutoColorInvertLimit, 128, 128, 128},
        {MStyleMetrics::BarMeterMinLightness, 32, 32, 32},
        {MStyleMetrics::SelectorAlpha, 200, 200, 200},
        {MStyleMetrics::UnitColorizeTracker, 0, 0, 0},
    };
    for (double resize : {1.0, 1.5, 2.5})
    {
        // The metrics are computed from unscaled numbers every time and not from the last result:
        // 16 is 24 at 1.5 and then 40 at 2.5, not 60.
        InitializeAt(resize);
        for (Case const& c : cases)
            EXPECT_EQ(resize == 1.0   ? c.at1
                      : resize == 1.5 ? c.at15
                                      : c.at25,
                      style.GetMetrics(c.metric))
                << MStyleMetrics::Names[c.metric] << " at " << resize;
    }
}

TEST_F(BaseStyleInitialize, IconSizeAndTableFollowTheConvertedThirteen)
{
    // The larger table is in use once the converted 13 reaches 18: 13 x 1.3 = 16.9 gives 17 and
    // the small table, 13 x 1.4 = 18.2 gives 18 and the large one.
    struct Case
    {
        double resize;
        int size;
        bool large;
    } const cases[] = {{1.0, 13, false}, {0.6, 8, false}, {1.3, 17, false}, {1.4, 18, true}, {3.0, 39, true}};
    for (Case const& c : cases)
    {
        InitializeAt(c.resize);
        EXPECT_EQ(c.size, style.IconSize.x) << c.resize;
        EXPECT_EQ(c.size, style.IconSize.y) << c.resize;
        EXPECT_EQ(c.large ? MBaseStyle::Icons26() : MBaseStyle::Icons13(), style.IconSource) << c.resize;
        // From the second case on, this icon has already been loaded at another size. Initialize
        // has to drop it, or the old width would show up here.
        MAlphaMask& icon = style.GetIcon(MStdIcon::Play, nullptr, 0);
        EXPECT_EQ(c.size, icon.Width) << c.resize;
        EXPECT_EQ(c.size, icon.Height) << c.resize;
    }
}

TEST_F(BaseStyleInitialize, StandardBitmapsResampleOnlyBelowOneAndFromOneAndAHalf)
{
    // Between 1 and 1.5 a bitmap keeps its own size: 4 x 1.2 = 4.8 would be 5 but stays 4. Below
    // one and from 1.5 on the converted size counts, so 4 x 0.8 = 3.2 gives 3. The single pixel of
    // a missing item follows the same rule, 1 x 1.5 going to 2.
    struct Case
    {
        double resize;
        int size;    // of the 4 x 4 "bitmapyes"
        int missing; // of the 1 x 1 that stands for a missing item
    } const cases[] = {{1.0, 4, 1}, {1.2, 4, 1}, {1.49, 4, 1}, {1.5, 6, 2}, {0.8, 3, 1}, {0.99, 4, 1}, {2.0, 8, 2}};
    for (Case const& c : cases)
    {
        InitializeAt(c.resize);
        MBitmap& yes = style.GetBitmap(MStdBitmap::Yes, nullptr, 0);
        EXPECT_EQ(c.size, yes.Width) << c.resize;
        EXPECT_EQ(c.size, yes.Height) << c.resize;
        EXPECT_EQ(MColor(0, 200, 0, 255), yes.PixelAt(0, 0)) << c.resize;
        EXPECT_FALSE(yes.Flags.Contains(MBaseBitmap::StandardSize));
        // A missing bitmap does not end Initialize as a missing font element does. It becomes a
        // fully transparent one, so GetBitmap still has something to return.
        MBitmap& no = style.GetBitmap(MStdBitmap::No, nullptr, 0);
        EXPECT_EQ(c.missing, no.Width) << c.resize;
        EXPECT_EQ(c.missing, no.Height) << c.resize;
        EXPECT_EQ(MColor(0, 0, 0, 0), no.PixelAt(0, 0));
    }
    Root().SetAttribute(MStringT<60>("invertbitmaps"), MVariant("1"));
    InitializeAt(1.0);
    // Each colour channel becomes 255 minus itself, 255 - 200 = 55 for green, and the alpha stays.
    EXPECT_EQ(MColor(255, 55, 255, 255), style.Bitmaps[MStdBitmap::Yes].PixelAt(3, 3));
}

TEST_F(BaseStyleInitialize, AnItemTheTGAReaderRefusesIsReadAsJPEG)
{
    std::string const jpeg = FixturePath("../../../graphics/imagefiles/fixtures/grey.jpg");
    ASSERT_TRUE(fs::exists(jpeg));
    std::vector<unsigned char> const bytes = Bytes(jpeg);
    MResourceLibrary* library = new MResourceLibrary();
    library->AddResource(M("photo"), bytes.data(), static_cast<long long>(bytes.size()));
    // Neither reader accepts these four bytes, so the error has to reach the caller and not end in
    // a quietly empty bitmap.
    unsigned char const neither[] = {'n', 'o', 'p', 'e'};
    library->AddResource(M("neither"), neither, sizeof neither);
    style.SetResourceLibrary(*library);
    MBitmap bitmap;
    style.LoadStyleBitmap(bitmap, M("photo"), 0);
    EXPECT_GT(bitmap.Width, 0);
    EXPECT_EQ(255, bitmap.PixelAt(0, 0).A);
    EXPECT_NE("<no exception>", ErrorOf([&] { style.LoadStyleBitmap(bitmap, M("neither"), 0); }));
}

TEST_F(BaseStyleInitialize, AMaskThatFailsToReadIsEmptyNotWhatItHeldBefore)
{
    // The item has 20 bytes of header and then one coverage byte for each of the 4 x 4 pixels. The
    // values rise by 16, so the last one is 15 x 16 = 240, the 0xF0 read at (3, 3) below.
    unsigned char mask[20 + 16] = {'M', 'A', 'S', 'K', 4, 0, 0, 0, 4, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        mask[20 + i] = static_cast<unsigned char>(i * 16);
    MResourceLibrary* library = new MResourceLibrary();
    library->AddResource(M("shape"), mask, sizeof mask);
    // The same header still announces a 4 x 4 mask, but only 7 of its 16 values follow, so the
    // data runs out in the middle.
    library->AddResource(M("cut"), mask, 20 + 7);
    library->SetAttribute(MStringT<60>("Resize"), MVariant(1.5));
    style.SetResourceLibrary(*library);
    style.ResizeFactor = 1.5;

    MAlphaMask loaded;
    style.LoadStyleAlphaMask(loaded, M("shape"), 0);
    EXPECT_EQ(4, loaded.Width);
    EXPECT_EQ(0xF0, loaded.At(3, 3));
    EXPECT_FALSE(loaded.Flags.Contains(MBaseBitmap::StandardSize));
    // The last argument decides about the scaling: 0 keeps the item's 4 x 4, while 1 converts it
    // by ResizeFactor, 4 x 1.5 = 6.
    style.LoadStyleAlphaMask(loaded, M("shape"), 1);
    EXPECT_EQ(6, loaded.Width);
    EXPECT_EQ(6, loaded.Height);

    // The cut item keeps nothing of the mask's earlier drawing.
    style.LoadStyleAlphaMask(loaded, M("cut"), 0);
    EXPECT_EQ(0, loaded.Width);
    EXPECT_EQ(nullptr, loaded.Coverage);
    // The mask is filled again first, because after the cut item it is already empty and would
    // show nothing about the missing one.
    style.LoadStyleAlphaMask(loaded, M("shape"), 0);
    style.LoadStyleAlphaMask(loaded, M("missing"), 0);
    EXPECT_EQ(0, loaded.Width);
}

// ---- Fonts -------------------------------------------------------------------

TEST_F(BaseStyleInitialize, FontsComeFromTheirElementsWithTheirMeasures)
{
    InitializeAt(1.0);
    struct Case
    {
        MStdFont::Enum font;
        double height, width;
    } const cases[] = {
        {MStdFont::Normal, 12, 12}, {MStdFont::Small, 9, 9},    {MStdFont::Large2, 18, 18},
        {MStdFont::Large3, 20, 16}, {MStdFont::Large4, 60, 48}, // "large3" at three times its size
    };
    for (Case const& c : cases)
    {
        MFont& font = style.GetFont(c.font, nullptr, 0);
        ASSERT_NE(nullptr, font.Processor) << MStdFont::Names[c.font];
        EXPECT_EQ("DejaVu Sans Book", Text(font.Processor->Face));
        EXPECT_DOUBLE_EQ(c.height, font.Processor->Height) << MStdFont::Names[c.font];
        EXPECT_DOUBLE_EQ(c.width, font.Processor->Width) << MStdFont::Names[c.font];
    }
    MFont& italic = style.Fonts[MStdFont::Italic];
    EXPECT_EQ(32, italic.SpaceBetweenChars);
    EXPECT_EQ(-1, italic.VerticalShift);
    EXPECT_EQ(2, italic.VerticalSpace);
    EXPECT_EQ(0, style.Fonts[MStdFont::Normal].SpaceBetweenChars);

    // Measures are standard units: at 1.5 the normal font is 18 pixels.
    InitializeAt(1.5);
    EXPECT_DOUBLE_EQ(18, style.Fonts[MStdFont::Normal].Processor->Height);
    // The threefold size and the resize factor multiply: 20 x 3 x 1.5 = 90.
    EXPECT_DOUBLE_EQ(90, style.Fonts[MStdFont::Large4].Processor->Height);
}

TEST_F(BaseStyleInitialize, FontDimensionsNeedAHeightAndTakeItForASmallWidth)
{
    // A width of "0.5" is truncated to 0 and therefore takes the height, as an absent one does.
    // The scale applies to both numbers, 6 x 3 = 18 and 10 x 3 = 30. "1e30" is finite but too
    // large for an int, so checking for finite numbers alone would not be enough.
    struct Case
    {
        char const* height;
        char const* width;
        float scale;
        float expectedWidth, expectedHeight;
    } const cases[] = {
        {nullptr, "20", 1.0f, 7.0f, 9.0f}, // no "height": unchanged
        {"10", nullptr, 1.0f, 10.0f, 10.0f},
        {"10", "0.5", 1.0f, 10.0f, 10.0f},
        {"10", "6", 3.0f, 18.0f, 30.0f},
        {"10.9", "6.9", 1.0f, 6.0f, 10.0f}, // truncated before the conversion
        // A height that is no pixel count leaves both unchanged; a width
        // that is none takes the height.
        {"inf", "6", 1.0f, 7.0f, 9.0f},
        {"nan", "6", 1.0f, 7.0f, 9.0f},
        {"1e30", "6", 1.0f, 7.0f, 9.0f},
        {"10", "inf", 1.0f, 10.0f, 10.0f},
        {"10", "nan", 1.0f, 10.0f, 10.0f},
        {"10", "1e30", 1.0f, 10.0f, 10.0f},
    };
    style.ResizeFactor = 1.0;
    for (Case const& c : cases)
    {
        MXmlItem element(M("font"));
        if (c.height != nullptr)
            element.SetAttribute(MStringT<60>("height"), MVariant(c.height));
        if (c.width != nullptr)
            element.SetAttribute(MStringT<60>("width"), MVariant(c.width));
        // 7 and 9 are marks: they come back only when LoadFontDimensions has not written to its
        // two reference arguments.
        float width = 7.0f, height = 9.0f;
        style.LoadFontDimensions(element, c.scale, width, height);
        EXPECT_EQ(c.expectedWidth, width) << (c.height ? c.height : "-");
        EXPECT_EQ(c.expectedHeight, height) << (c.height ? c.height : "-");
    }
}

TEST_F(BaseStyleInitialize, AMissingFontsElementOrRequiredFontEndsInitialize)
{
    MXmlItem& fonts = *Root().GetExistingSubItem(M("fonts"));
    // The steps go from the inside out, one font first and then the whole element, since the
    // message names the first element that Initialize misses. Once the element is deleted below,
    // the reference fonts must not be used again.
    fonts.DeleteSubItem(*fonts.GetExistingSubItem(M("bold")));
    EXPECT_EQ("Could not find required subitem (bold).", ErrorOf([&] { style.Initialize(module); }));
    Root().DeleteSubItem(fonts);
    EXPECT_EQ("Could not find required subitem (fonts).", ErrorOf([&] { style.Initialize(module); }));
}

// The fall-backs of a font element, each under a data home of its own:
// the global "Fonts" folder is the system font list, and fontconfig knows
// only its own folder (whose files are outside that list, so its matches
// for other names find nothing in it).
class FontChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(DejaVuSans))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }

    // A library with one font element (faces and attributes as given) for
    // every standard font, and the DejaVu file as item "file".
    void MakeStyle(std::vector<std::vector<std::pair<char const*, char const*>>> const& faces, bool withId)
    {
        auto* library = new MResourceLibrary();
        std::vector<unsigned char> const font = Bytes(DejaVuSans);
        library->AddResource(M("file"), font.data(), static_cast<long long>(font.size()));
        // GetSubItem creates the element when there is none, unlike GetExistingSubItem; a new
        // library starts without "fonts".
        MXmlItem& fonts = *library->GetSubItem(M("fonts"));
        // The last standard font gets no element here, and Initialize does not ask for one.
        for (int i = 0; i < MStdFont::Count - 1; ++i)
        {
            MXmlItem& element = *fonts.GetSubItem(M(MStdFont::Names[i]));
            element.SetAttribute(MStringT<60>("height"), MVariant("11"));
            if (withId)
                element.SetAttribute(MStringT<60>("id"), MVariant("file"));
            for (auto const& face : faces)
            {
                // AddSubItem adds another "face" every time, where GetSubItem would return the
                // first one again. The order of the list is the order in which Initialize tries
                // the faces.
                MXmlItem& f = *element.AddSubItem(M("face"));
                for (auto const& [key, value] : face)
                    f.SetAttribute(M(key), MVariant(value));
            }
        }
        style.SetResourceLibrary(*library);
    }

    std::string PathOf(MStdFont::Enum font)
    {
        MFontProcessor* processor = style.Fonts[font].Processor;
        return processor != nullptr ? Text(processor->Path) : std::string("<none>");
    }

    MWindowsModule module;
    MTestBaseStyle style;
};

TEST_F(FontChain, TheFirstFaceTheSystemHasServes)
{
    MStyleTestHome home({{DejaVuSans}, {}, true});
    // The unknown name and the empty one have to be passed over. The style's own font file is
    // available as well, but a face that the system has goes before it.
    MakeStyle({{{"name", "Nowhere"}}, {{"name", ""}}, {{"name", "DejaVu Sans Book"}, {"height", "15"}}}, true);
    style.Initialize(module);
    EXPECT_EQ(home.FontsFolder() + "/DejaVuSans.ttf", PathOf(MStdFont::Normal));
    EXPECT_DOUBLE_EQ(15, style.Fonts[MStdFont::Normal].Processor->Height);
}

// A product fonts folder holding only a broken font leaves the system's
// fonts: the style still gets its face and the editor can draw text.
TEST_F(FontChain, AFontsFolderOfBrokenFilesLeavesTheSystemsFontsToTheStyle)
{
    MStyleTestHome home({{}, {DejaVuSans}, true});
    // The broken file lies in the product's folder and the working font only in fontconfig's. A
    // folder that holds files but no usable font has to count as having none.
    std::ofstream(home.FontsFolder() + "/Broken.ttf") << "no font in here";
    MakeStyle({{{"name", "DejaVu Sans Book"}}}, false);
    style.Initialize(module);
    ASSERT_NE(nullptr, style.Fonts[MStdFont::Normal].Processor);
    EXPECT_EQ("DejaVu Sans Book", Text(style.Fonts[MStdFont::Normal].Processor->Face));
    // rfind with position 0 only asks whether the path begins with the product's folder; npos
    // means that it does not.
    EXPECT_EQ(PathOf(MStdFont::Normal).rfind(home.FontsFolder(), 0), std::string::npos) << "a system font";
    EXPECT_GT(style.Fonts[MStdFont::Normal].GetTextWidth(MStringT<60>("Text")), 0);
}

TEST_F(FontChain, WithoutAFaceTheStylesOwnFontFileServes)
{
    MStyleTestHome home({{DejaVuSans}, {}, true});
    MakeStyle({{{"name", "Nowhere"}}}, true);
    style.Initialize(module);
    // A font of a file in memory has no path.
    EXPECT_EQ("", PathOf(MStdFont::Bold));
    EXPECT_EQ("DejaVu Sans Book", Text(style.Fonts[MStdFont::Bold].Processor->Face));
}

TEST_F(FontChain, WithoutFacesOrFileTheFirstFallbackNameTheSystemHasServes)
{
    if (!fs::exists(RobotoRegular))
        GTEST_SKIP() << "fonts-roboto-unhinted is not installed";
    MStyleTestHome home({{DejaVuSans, RobotoRegular}, {}, true});
    // Without an id the item "file" is not used, though the library holds it. DejaVu Sans lies in
    // the same folder as Roboto, yet Roboto is taken: the fall-back names come before the choice
    // of any font at all.
    MakeStyle({{{"name", "Nowhere"}, {"height", "20"}}, {{"name", "Elsewhere"}, {"height", "30"}}}, false);
    style.Initialize(module);
    EXPECT_EQ(home.FontsFolder() + "/Roboto-Regular.ttf", PathOf(MStdFont::Normal));
    // The fall-back takes the size of the first named face.
    EXPECT_DOUBLE_EQ(20, style.Fonts[MStdFont::Normal].Processor->Height);
}

TEST_F(FontChain, WhenNoNameIsKnownAnySystemFontServes)
{
    MStyleTestHome home({{DejaVuSans}, {DejaVuSans}, true});
    MakeStyle({{{"name", "Nowhere"}, {"height", "20"}}, {{"name", "Elsewhere"}, {"height", "30"}}}, false);
    style.Initialize(module);
    for (int i = 0; i < MStdFont::Count; ++i)
        EXPECT_EQ(home.FontsFolder() + "/DejaVuSans.ttf", PathOf(MStdFont::Enum(i))) << MStdFont::Names[i];
    EXPECT_DOUBLE_EQ(20, style.Fonts[MStdFont::Normal].Processor->Height);
    EXPECT_DOUBLE_EQ(60, style.Fonts[MStdFont::Large4].Processor->Height);
}

TEST_F(FontChain, WithNoFontAnywhereInitializeSaysSo)
{
    MStyleTestHome home({{}, {}, true});
    // The library contains a font file here too, but without an id nothing points to it, so every
    // step of the chain comes up empty and Initialize throws.
    MakeStyle({{{"name", "Nowhere"}}}, false);
    EXPECT_EQ("No fonts are available on the system.", ErrorOf([&] { style.Initialize(module); }));
}

// ---- Colours -------------------------------------------------------------------

TEST_F(BaseStyleInitialize, InvertColorsInvertsTheBrightnessOfTheMainColoursInUse)
{
    // The largest channel goes from v to 255 - v and the others scale with it, truncated: for
    // (200, 100, 0) it becomes 55, and 100 x 55 / 200 = 27.5 gives 27. Black has no hue and turns
    // white. The alpha is not touched.
    struct Case
    {
        MColor color, inverted;
    } const cases[] = {
        {MColor(200, 100, 0, 255), MColor(55, 27, 0, 255)}, {MColor(0, 0, 0, 255), MColor(255, 255, 255, 255)},
        {MColor(255, 255, 255, 10), MColor(0, 0, 0, 10)},   {MColor(100, 50, 25, 128), MColor(155, 77, 38, 128)},
        {MColor(1, 0, 0, 0), MColor(254, 0, 0, 0)},
    };
    for (Case const& c : cases)
    {
        Root().SetAttribute(MStringT<60>("MainColor1"), MVariant(c.color.GetString()));
        Root().SetAttribute(MStringT<60>("InvertColors"), MVariant("1"));
        style.Initialize(module);
        EXPECT_TRUE(style.InvertColors);
        EXPECT_EQ(c.inverted, style.MainColors[1]) << Text(c.color.GetString());
        // The configured colour is kept beside the inverted one, so switching the inversion off
        // gives it back exactly. Inverting a second time could not: (55, 27, 0) would return with
        // a green of 98 and not 100.
        EXPECT_EQ(c.color, style.ConfiguredMainColors[1]);
        // Only the low byte counts: 256 is off.
        Root().SetAttribute(MStringT<60>("InvertColors"), MVariant("256"));
        style.Initialize(module);
        EXPECT_FALSE(style.InvertColors);
        EXPECT_EQ(c.color, style.MainColors[1]);
    }
}

TEST_F(BaseStyleInitialize, TextAndShapeColoursComeFromMainColourTwoOrAreWhite)
{
    // NoColor2ForTextAndShapes 255 (the default): white on normal, black
    // on inverted drawing.
    InitializeAt(1.0);
    EXPECT_EQ(MColor(255, 255, 255, 255), style.Colors[MStdColor::Text]);
    EXPECT_EQ(MColor(255, 255, 255, 255), style.Colors[MStdColor::Shape]);
    EXPECT_EQ(MColor(0, 0, 0, 255), style.Colors[MStdColor::Count + MStdColor::Text]);

    Root().SetAttribute(MStringT<60>("NoColor2ForTextAndShapes"), MVariant("0"));
    // A largest channel of 128 is the limit. From there on main colour 2 is the normal colour and
    // black the inverted one. Below it, main colour 2 is the inverted colour and the normal one is
    // scaled up to 255: 40 x 255 / 120 = 85 and 80 x 255 / 120 = 170. The alpha passes through, to
    // black as well.
    struct Case
    {
        MColor main2, normal, inverted;
    } const cases[] = {
        {MColor(40, 80, 120, 255), MColor(85, 170, 255, 255), MColor(40, 80, 120, 255)},
        {MColor(40, 80, 120, 31), MColor(85, 170, 255, 31), MColor(40, 80, 120, 31)},
        {MColor(200, 100, 50, 255), MColor(200, 100, 50, 255), MColor(0, 0, 0, 255)},
        {MColor(128, 128, 0, 200), MColor(128, 128, 0, 200), MColor(0, 0, 0, 200)},
        {MColor(127, 0, 0, 255), MColor(255, 0, 0, 255), MColor(127, 0, 0, 255)},
        {MColor(0, 0, 0, 255), MColor(255, 255, 255, 255), MColor(0, 0, 0, 255)},
    };
    for (Case const& c : cases)
    {
        Root().SetAttribute(MStringT<60>("MainColor2"), MVariant(c.main2.GetString()));
        style.Initialize(module);
        for (MStdColor::Enum color : {MStdColor::Text, MStdColor::Shape})
        {
            EXPECT_EQ(c.normal, style.Colors[color]) << Text(c.main2.GetString());
            EXPECT_EQ(c.inverted, style.Colors[MStdColor::Count + color]) << Text(c.main2.GetString());
        }
    }
}

TEST_F(BaseStyleInitialize, StandardHuesTakeTheTextBrightnessAndHalfOnInvertedDrawing)
{
    Root().SetAttribute(MStringT<60>("NoColor2ForTextAndShapes"), MVariant("0"));
    // Main colour 2 (40, 80, 120) gives normal text (85, 170, 255): value 255.
    Root().SetAttribute(MStringT<60>("MainColor2"), MVariant("285078FF"));
    MXmlItem& colors = *Root().GetSubItem(M("colors"));
    colors.SetAttribute(MStringT<60>("red"), MVariant("80000040"));
    colors.DeleteAttribute(MStringT<60>("blue"));
    style.Initialize(module);
    // Only hue, saturation and alpha come from the configured 80000040; its own brightness of 0x80
    // is replaced by the 255 of the text.
    EXPECT_EQ(MColor(255, 0, 0, 0x40), style.Colors[MStdColor::Red]);
    EXPECT_EQ(MColor(128, 0, 0, 0x40), style.Colors[MStdColor::Count + MStdColor::Red]);
    // No text reads as opaque black: a grey of the text's brightness.
    EXPECT_EQ(MColor(255, 255, 255, 255), style.Colors[MStdColor::Blue]);
    EXPECT_EQ(MColor(128, 128, 128, 255), style.Colors[MStdColor::Count + MStdColor::Blue]);

    // A bright main colour 2 (200, 100, 50) is itself the normal text:
    // value 200.
    Root().SetAttribute(MStringT<60>("MainColor2"), MVariant("C86432FF"));
    style.Initialize(module);
    EXPECT_EQ(MColor(200, 0, 0, 0x40), style.Colors[MStdColor::Red]);
    // This stays at 128 although the normal value fell from 255 to 200, so the inverted entry does
    // not follow the normal text.
    EXPECT_EQ(MColor(128, 0, 0, 0x40), style.Colors[MStdColor::Count + MStdColor::Red]);
}

TEST_F(BaseStyleInitialize, StateAlphasAndTextShadowsComeFromTheirElementsWhichAreCreated)
{
    InitializeAt(1.0);
    EXPECT_FLOAT_EQ(0.5f, style.StateAlphas[0]);
    EXPECT_FLOAT_EQ(0.75f, style.StateAlphas[1]);
    EXPECT_FLOAT_EQ(1.0f, style.StateAlphas[2]);
    EXPECT_FLOAT_EQ(1.0f, style.StateAlphas[3]);
    MControl root;
    MControl button(root, M("Button"));
    button.ControlType = MControlType::Button;
    EXPECT_EQ(44, style.GetTextShadowAlpha(button)); // 300 & 0xFF
    button.ControlType = MControlType::Knob;
    EXPECT_EQ(0, style.GetTextShadowAlpha(button));
    // Every control type has its element now, so that a Save writes them.
    MXmlItem* rendering = Root().GetExistingSubItem(M("contentrendering"));
    ASSERT_NE(nullptr, rendering);
    EXPECT_EQ(MControlType::Count, rendering->GetSubItemCount());

    // With both elements gone, the second Initialize has to create them and go back to the
    // defaults; the 0.5 read before must not remain. The pointer rendering is of no use once its
    // element is deleted.
    Root().DeleteSubItem(*Root().GetExistingSubItem(M("colors")));
    Root().DeleteSubItem(*rendering);
    style.Initialize(module);
    EXPECT_FLOAT_EQ(1.0f, style.StateAlphas[0]);
    EXPECT_NE(nullptr, Root().GetExistingSubItem(M("colors")));
    EXPECT_NE(nullptr, Root().GetExistingSubItem(M("contentrendering")));
}

TEST_F(BaseStyleInitialize, OnlyTheFirstThreeControlTypesLoseTheirDefaultLayoutBorders)
{
    // The {3, 4} marks what was there before. Initialize writes zero to entries 0 to 2 and leaves
    // the rest alone, so borders set earlier for the other types survive it.
    for (MVector2DT<int>& border : style.DefaultLayoutBorders)
        border = {3, 4};
    InitializeAt(1.0);
    for (int i = 0; i < MControlType::Count; ++i)
        EXPECT_EQ(i < 3 ? MVector2DT<int>(0, 0) : MVector2DT<int>(3, 4), style.DefaultLayoutBorders[i]) << i;
}

} // namespace MBaseStyleTest

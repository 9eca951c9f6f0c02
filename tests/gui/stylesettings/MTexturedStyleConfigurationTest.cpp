// The style settings window and the colour schemes: the size table and its
// preselection, the schemes' swatch, saving and loading, the owner names,
// the window's controls and the record each change writes into the style,
// and Cancel.
#include "stylesettings/MTexturedStyleConfiguration.h"

#include "bitmap/MBitmap.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MSelector.h"
#include "core/MModalValue.h"
#include "presets/MPresetWindow.h"
#include "streams/MFileStream.h"
#include "styles/MTexturedStyle.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MStyleTestHome.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

#include "gui/styles/MBaseStyleTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace MTexturedStyleConfigurationTest
{
namespace fs = std::filesystem;
using namespace MBaseStyleTestSupport;

std::string Str(MStringT<60> const& text)
{
    return MBaseStyleTestSupport::Text(text);
}

// The colour keys as literals: a key borrows its text.
char const* const ColorKeys[5] = {"MainColor0", "MainColor1", "MainColor2", "MainColor3", "MainColor4"};

// The text must outlive the key made from it. Pass a literal or an entry of ColorKeys, not the
// characters of a temporary string.
MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

std::string TextOf(MXmlItem& item, char const* key)
{
    // HasAttribute also makes the attribute it finds the current one, which GetAttribute without
    // arguments then returns. The two calls must stay in this order, and the item can't be const.
    // The marker keeps a missing key apart from one with an empty value.
    return item.HasAttribute(Key(key)) ? Str(item.GetAttribute().GetString()) : std::string("<absent>");
}

// Searches depth first, the control itself before its children, and returns the first one whose ID
// matches exactly. The result is null when there is none; callers that use it at once rely on the
// ID being present.
MControl* Find(MControl& control, char const* id)
{
    if (Str(control.ID) == id)
        return &control;
    for (int i = 0; i < control.SubControls.GetCount(); ++i)
        if (MControl* found = Find(*control.SubControls[i], id))
            return found;
    return nullptr;
}

// A fresh folder of style files, all copies of one test style file.
class Folder
{
public:
    Folder()
    {
        static std::atomic<int> counter{0};
        // The process number keeps test programs running at the same time apart, and the counter
        // keeps the fixtures of one program apart. fetch_add returns the old value, so the first
        // folder of process 4711 ends in "4711-0".
        path = fs::temp_directory_path() /
               ("drift-style-settings-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        fs::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ignored;
        // The overload with an error code is used so that a failed removal doesn't throw out of
        // the destructor.
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Prepares one style file for each test. A test then calls Styles to copy it under the names it
// wants, and Open to build the style and its window. Open always loads "Beta", so that name has to
// be among those given to Styles.
class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, but TearDown still runs; the
        // pointers it resets are then null, which is harmless.
        if (TestStylePath().empty() || !fs::exists(TestStylePath()))
            GTEST_SKIP() << "the test style was not built (fonts-dejavu-core missing)";
        home = std::make_unique<MStyleTestHome>(MStyleTestHome::Options{});
        // The test style with the section Initialize needs, as a style file.
        MTexturedStyle source;
        LoadStyleFile(source, TestStylePath());
        std::unique_ptr<MXmlItem> sections =
            MTestTexturedStyle::ParseXml("<s><controlcheckbox iconon='a' iconoff='b' icongrayed='c'/></s>");
        // A copy of each item is appended rather than the item itself. The parsed tree keeps its
        // own nodes, so the walk along GetNext isn't disturbed and the tree can be destroyed at
        // the end of SetUp.
        for (MXmlItem* item = sections->GetFirstSubItem(); item != nullptr; item = item->GetNext())
            source.GetResources().AppendSubItem(new MXmlItem(*item));
        // The template lies in the same folder as the styles but without their extension, so it
        // doesn't appear in the window's list: three copied styles give three entries.
        file = folder.path / "Template.bin";
        MFileStream out(M(file.string()), MOpenModes(MStream::OpenWrite, MStream::OpenCreate));
        source.Save(out);
        // Closed here so that the file is complete on disk before Styles copies it.
        out.Close();
        editor = std::make_unique<MControl>(gui.root, MStringT<60>("Editor"));
    }
    void TearDown() override
    {
        // The window goes first because it was made for the editor. Both go while the style and
        // the test interface, which are members, still exist.
        window.reset();
        editor.reset();
    }
    void Styles(std::vector<std::string> const& names)
    {
        // All the copies have the same content, so the styles of a test differ in name alone.
        // copy_file throws if the target exists, so a name may be given only once per test.
        for (std::string const& name : names)
            fs::copy_file(file, folder.path / (name + ".mstyle"));
        // Set after the copying, so that the folder is already filled when the style is pointed at
        // it.
        style.SetResourceFolder(M(folder.path.string()));
    }
    // The style loads "Beta" at resize with colours 0 to 4 of its own, then
    // the window is made for the editor.
    void Open(double resize = 1.0)
    {
        MXmlItem record;
        record.SetAttribute(Key("Style"), MVariant(M("Beta")));
        // Stored as a double, not as text, so the exact value reaches the style.
        record.SetAttribute(Key("Resize"), MVariant(resize));
        for (int i = 0; i < 5; ++i)
        {
            char const* const key = ColorKeys[i];
            // The red part is 10 times the index, so each colour differs and two swapped colours
            // would be noticed. Colour 4 is (40, 20, 30, 255), written as 281E-style hexadecimal
            // pairs with alpha last.
            record.SetAttribute(Key(key), MVariant(MColor(std::uint8_t(10 * i), 20, 30, 255).GetString()));
        }
        style.LoadConfiguration(record);
        style.Initialize(gui.module);
        // The cast holds because the style is a textured one. The pointer owns the window from
        // here on. The new window is made before reset releases an earlier one, so a test that
        // opens several resets the pointer in between.
        window.reset(static_cast<MTexturedStyleConfiguration*>(style.ShowConfiguration(*editor)));
    }

    // Members are destroyed in reverse order. Declared first, this one outlives the style, the
    // editor and the window, which all use it.
    MTestGui gui;
    std::unique_ptr<MStyleTestHome> home;
    Folder folder;
    fs::path file;
    // Declared before the window, which refers to this style, so that it is destroyed after it.
    MTexturedStyle style;
    std::unique_ptr<MControl> editor;
    std::unique_ptr<MTexturedStyleConfiguration> window;
};

// Gives the exact bit pattern, for comparing doubles without tolerance. EXPECT_DOUBLE_EQ would
// accept neighbouring values and so hide the difference between 140 * 0.01 and 1.4.
std::uint64_t Bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}
} // namespace MTexturedStyleConfigurationTest

using StyleSettingsWindow = MTexturedStyleConfigurationTest::Fixture;

TEST(StyleSettingsSizes, TheTablesAndTheResizeWrittenForEachChoice)
{
    using S = MTexturedStyleSizes;
    std::vector<std::string> names;
    // The table of names ends with a null pointer, which is what stops this loop; the loop over
    // the sizes goes by Count instead.
    for (int i = 0; S::Names[i] != nullptr; ++i)
        names.emplace_back(S::Names[i]);
    EXPECT_EQ(
        (std::vector<std::string>{"60%", "80%", "90%", "100%", "120%", "140%", "160%", "180%", "200%", "250%", "300%"}),
        names);
    int const sizes[] = {60, 80, 90, 100, 120, 140, 160, 180, 200, 250, 300};
    for (int i = 0; i < S::Count; ++i)
    {
        EXPECT_EQ(sizes[i], S::Sizes[i]);
        // The product as computed, not the nearest double of the decimal.
        EXPECT_EQ(MTexturedStyleConfigurationTest::Bits(double(sizes[i]) * 0.01),
                  MTexturedStyleConfigurationTest::Bits(S::ResizeOfIndex(i)))
            << i;
    }
    EXPECT_EQ(MTexturedStyleConfigurationTest::Bits(1.4000000000000001),
              MTexturedStyleConfigurationTest::Bits(S::ResizeOfIndex(5)));
    // The check against the other candidate: 140 / 100.0 would give 1.4, one step below the
    // product. Replacing the multiplication by a division would therefore change the value written
    // into records.
    EXPECT_NE(MTexturedStyleConfigurationTest::Bits(1.4), MTexturedStyleConfigurationTest::Bits(S::ResizeOfIndex(5)));
}

// The factor is rounded to whole percent, and the smallest size not below it is chosen: 0.91 is
// 91, which passes 90 and gives 100%, index 3. Anything up to 60 gives index 0. Above the largest
// size the choice falls back to index 2, so 3.01, which is 301, shows 90%.
TEST(StyleSettingsSizes, TheChoiceShownForAResize)
{
    struct Case
    {
        double resize;
        int index;
    } const cases[] = {
        {0.95, 3}, {1.05, 4}, {0.5, 0},  {3.5, 2}, {0.6, 0}, {0.605, 0}, // 60.5 rounds to even 60
        {0.61, 1}, {0.9, 2},  {0.91, 3}, {1.0, 3}, {1.4, 5}, {3.0, 10},  {3.01, 2}, {2.5, 9}, {2.51, 10}, {0.0, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.index, MTexturedStyleSizes::IndexOfResize(c.resize)) << c.resize;
}

// --- Colour schemes -----------------------------------------------------------

TEST(StyleColorSchemes, OwnerNamesKeepOnlyLettersAndDigits)
{
    struct Case
    {
        char const* name;
        char const* owner;
    } const cases[] = {
        {"Dark Blue 2", "StyleSettings_DarkBlue2"},
        {"!?. -", "StyleSettings_"},
        {"", "StyleSettings_"},
        {"Neon", "StyleSettings_Neon"},
        {"a_b-c", "StyleSettings_abc"},
    };
    MBaseStylePresetManager manager;
    // Without a style name there is no underscore. Once a name is set the underscore is there,
    // even if no character of the name is kept.
    EXPECT_EQ("StyleSettings", MTexturedStyleConfigurationTest::Str(manager.GetName()));
    for (Case const& c : cases)
    {
        // The same manager serves all cases, so this also shows that each name replaces the one
        // before instead of being added to it.
        manager.SetStyleName(MStringT<60>(c.name));
        EXPECT_EQ(c.owner, MTexturedStyleConfigurationTest::Str(manager.GetName())) << c.name;
    }
    MStringT<60> accented("Cr");
    // This character is a letter in Unicode but is dropped all the same: only the plain letters
    // and digits around it are kept.
    accented << MChar(char16_t(0xE8)) << "me 9";
    manager.SetStyleName(accented);
    EXPECT_EQ("StyleSettings_Crme9", MTexturedStyleConfigurationTest::Str(manager.GetName()));
}

TEST(StyleColorSchemes, TheSwatchIsFiveSquaresOfTheSchemesColours)
{
    using MTexturedStyleConfigurationTest::Key;
    MBaseStylePresetManager schemes;
    MBaseStylePresetManagerBase& manager = schemes;
    MControl root;
    // Colours 2 and 4 are partly transparent on purpose. The swatch has to hold their alpha as
    // given, not blended with a background.
    MColor const colors[5] = {MColor(1, 2, 3, 255), MColor(40, 50, 60, 255), MColor(70, 80, 90, 128),
                              MColor(200, 0, 0, 255), MColor(0, 0, 200, 10)};
    MXmlItem full;
    for (int i = 0; i < 5; ++i)
    {
        char const* const key = MTexturedStyleConfigurationTest::ColorKeys[i];
        full.SetAttribute(MTexturedStyleConfigurationTest::Key(key), MVariant(colors[i].GetString()));
    }
    MColor const grey(127, 127, 127, 255);
    // What a preset without colour keys must show: four opaque greys, and a fifth square with the
    // same grey at alpha 0.
    MColor const empty[5] = {grey, grey, grey, grey, MColor(127, 127, 127, 0)};
    MXmlItem none;
    struct Case
    {
        MXmlItem* preset;
        MColor const* expected;
    } const cases[] = {{&full, colors}, {&none, empty}};
    for (Case const& c : cases)
    {
        // The content owns the bitmap, and the pointer taken from it below is valid only as long
        // as this object lives.
        MContent content;
        ASSERT_TRUE(manager.GetPresetContent(*c.preset, content, root));
        ASSERT_NE(nullptr, content.GetData());
        MBitmap const* swatch = content.GetData()->OwnedBitmap.get();
        ASSERT_NE(nullptr, swatch);
        ASSERT_EQ(120, swatch->Width);
        ASSERT_EQ(24, swatch->Height);
        int wrong = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x)
            {
                MColor const pixel = swatch->PixelAt(x, y);
                // Each square is 24 pixels wide, so x / 24 is the colour's index: 23 belongs to
                // colour 0, 24 to colour 1 and 119 to colour 4. Only the first wrong pixel is
                // reported in full, because a wrong swatch could otherwise give 2880 failures; the
                // rest are counted.
                if (pixel.GetWord() != c.expected[x / 24].GetWord() && wrong++ == 0)
                    ADD_FAILURE() << x << "," << y << ": " << MTexturedStyleConfigurationTest::Str(pixel.GetString());
            }
        EXPECT_EQ(0, wrong);
    }
}

// A scheme saved with the naming window is named as every preset is: the
// next default name is proposed; a cancelled window writes nothing.
TEST(StyleColorSchemes, ASavedSchemeIsNamedAsEveryPreset)
{
    MControlTestRig rig;
    MTestTexturedStyle style;
    MBaseStylePresetManager schemes;
    MBaseStylePresetManagerBase& manager = schemes;
    // Needed before saving: without a style SavePreset returns false.
    manager.Style = &style;
    MDialogScript script(rig.gui.system);
    // The answers are set up before the calls, since SavePreset returns only with the outcome of
    // the naming window. The first window gets Return and the second Escape.
    script.Return().Escape();
    MXmlItem named, cancelled;
    EXPECT_TRUE(manager.SavePreset(named, 1, *rig.Window, 0, MStringT<60>()));
    EXPECT_FALSE(manager.SavePreset(cancelled, 1, *rig.Window, 0, MStringT<60>()));
    // The number passed was 1, and the name proposed is one higher.
    EXPECT_EQ("Preset 2", MTexturedStyleConfigurationTest::TextOf(named, "name"));
    EXPECT_EQ(9, named.GetAttributeCount()) << "the name, the information, five colours and two flags";
    EXPECT_EQ(0, cancelled.GetAttributeCount());
    // Two windows were seen, so the second save failed because of Escape and not before its window
    // was shown.
    ASSERT_EQ(2u, script.seen.size());
}

TEST(StyleColorSchemes, SavingAndLoadingASchemeMoveTheColoursAndFlags)
{
    using MBaseStyleTestSupport::M;
    using MTexturedStyleConfigurationTest::Key;
    using MTexturedStyleConfigurationTest::TextOf;
    MTestTexturedStyle style;
    MBaseStylePresetManager schemes;
    MBaseStylePresetManagerBase& manager = schemes;
    MControl root;
    // Without a style there is nothing to save or to load into.
    MXmlItem scheme;
    EXPECT_FALSE(manager.SavePreset(scheme, 0, root, 1, MStringT<60>()));
    EXPECT_FALSE(manager.LoadPreset(scheme, &root));
    manager.Style = &style;
    for (int i = 0; i < 5; ++i)
        style.ConfiguredMainColors[i] = MColor(std::uint8_t(i), 2, 3, 255);
    style.InvertColors = true;
    style.UpperCase = false;
    // Put there beforehand to show the two treatments: saving replaces a colour key that already
    // exists, but leaves the name alone.
    scheme.SetAttribute(Key("MainColor1"), MVariant(M("00000000")));
    scheme.SetAttribute(Key("name"), MVariant(M("Kept")));
    EXPECT_TRUE(manager.SavePreset(scheme, 0, root, 1, MStringT<60>("ignored")));
    EXPECT_EQ("010203FF", TextOf(scheme, "MainColor1"));
    EXPECT_EQ("040203FF", TextOf(scheme, "MainColor4"));
    EXPECT_EQ("1", TextOf(scheme, "InvertColors"));
    // The flag is written even when it is off. If it were left out, loading the scheme would turn
    // capitals on, which is the default for a missing key.
    EXPECT_EQ("0", TextOf(scheme, "EnableUpperCase"));
    EXPECT_EQ("Kept", TextOf(scheme, "name"));

    // A scheme without keys: grey, colour 4 transparent, capitals on,
    // inversion off, as configured and as used.
    MXmlItem bare;
    EXPECT_TRUE(manager.LoadPreset(bare, &root));
    for (int i = 0; i < 5; ++i)
    {
        // Colour 4 is expected with alpha 0 because it is derived from colour 3 when its key is
        // missing.
        MColor const expected(127, 127, 127, i < 4 ? 255 : 0);
        EXPECT_EQ(expected.GetWord(), style.ConfiguredMainColors[i].GetWord()) << i;
        EXPECT_EQ(expected.GetWord(), style.MainColors[i].GetWord()) << i;
    }
    EXPECT_FALSE(style.InvertColors);
    EXPECT_TRUE(style.UpperCase);
    // Saved and loaded back: the same colours and flags.
    EXPECT_TRUE(manager.LoadPreset(scheme, &root));
    // This scheme has a key for colour 4, so its own opaque value is used and not the transparent
    // form of colour 3.
    EXPECT_EQ(MColor(4, 2, 3, 255).GetWord(), style.MainColors[4].GetWord());
    EXPECT_TRUE(style.InvertColors);
    EXPECT_FALSE(style.UpperCase);
    // Only the low byte of a flag counts.
    bare.SetAttribute(Key("EnableUpperCase"), MVariant(256));
    bare.SetAttribute(Key("InvertColors"), MVariant(257));
    EXPECT_TRUE(manager.LoadPreset(bare, &root));
    EXPECT_FALSE(style.UpperCase);
    EXPECT_TRUE(style.InvertColors);
}

// --- The window -------------------------------------------------------------

TEST_F(StyleSettingsWindow, TheControlsShowTheStyleAndItsFiles)
{
    using namespace MTexturedStyleConfigurationTest;
    Styles({"Alpha", "Beta", "Neon"});
    Open(1.0);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("MBaseStyleConfiguration", Str(window->ID));
    EXPECT_EQ("Style configuration", Str(window->GetCaptionText()));
    EXPECT_FALSE(window->Has(MControl::WindowFlag::CloseOnDeactivation));
    EXPECT_TRUE(window->Has(MControl::WindowFlag::AutoSaveState));
    EXPECT_FALSE(window->Has(MControl::WindowFlag::SaveWindowSize));
    EXPECT_FALSE(window->Has(MControl::WindowFlag::SaveSubControlState));
    EXPECT_EQ(&style, window->GetMainStyle());
    EXPECT_EQ(&style, window->PresetManager.Style);
    EXPECT_EQ("StyleSettings_Beta", Str(window->PresetManager.GetName()));
    EXPECT_EQ("Beta", TextOf(window->SavedConfiguration, "Style"));

    ASSERT_NE(nullptr, window->StyleSelector);
    EXPECT_EQ(3, window->StyleSelector->GetItemCount());
    // "Beta" is second of the three names in alphabetical order.
    EXPECT_EQ(1, window->StyleSelector->Selected);
    EXPECT_EQ(1, window->StyleSelector->ColumnCount);
    EXPECT_EQ(3, window->SizeValue.GetIndex()); // "100%"
    for (int i = 0; i < 5; ++i)
    {
        std::string const id = "maincoloreditor" + std::to_string(i);
        EXPECT_NE(nullptr, Find(*window, id.c_str())) << id;
        // The window keeps its own copy of the colours. An edit there reaches the style only when
        // a change is applied.
        EXPECT_EQ(style.ConfiguredMainColors[i].GetWord(), window->MainColors[i].GetWord()) << i;
    }
    // The other tests fetch controls by these IDs and use the result directly, so renaming one
    // breaks them too.
    for (char const* id : {"Styles", "size", "Resize", "colors", "ok", "cancel"})
        EXPECT_NE(nullptr, Find(*window, id)) << id;
}

TEST_F(StyleSettingsWindow, SixteenStyleFilesGiveFourColumns)
{
    using namespace MTexturedStyleConfigurationTest;
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i)
        names.push_back("S" + std::to_string(10 + i));
    // "Beta" is added because Open loads it, which makes seventeen files in the folder. With three
    // files the selector has one column.
    names.push_back("Beta");
    Styles(names);
    Open();
    EXPECT_EQ(4, window->StyleSelector->ColumnCount);
}

// At a screen factor of 1.5 the style's own factor is 1.5 times "Resize";
// the window shows the user's "Resize" and writes it back unchanged.
TEST_F(StyleSettingsWindow, TheSizeShownIsTheUsersResizeAtEveryScreenFactor)
{
    using namespace MTexturedStyleConfigurationTest;
    Styles({"Beta"});
    struct Case
    {
        double resize;
        char const* shown;
    } const cases[] = {{0.95, "100%"}, {1.05, "120%"}, {0.5, "60%"}, {3.5, "90%"}};
    for (double factor : {1.0, 1.5})
    {
        // Has to be set before Open, because the style takes the screen factor when it is built.
        // With 1.5 and a "Resize" of 0.95 the style's own factor is 1.425; showing that would
        // select 160% instead of the expected 100%.
        gui.system.DefaultDPIFactor = factor;
        for (Case const& c : cases)
        {
            Open(c.resize);
            EXPECT_EQ(std::string(c.shown), MTexturedStyleSizes::Names[window->SizeValue.GetIndex()])
                << factor << " " << c.resize;
            // Destroys the window before the next round loads and builds the same style again;
            // Open alone would do that while the old window still exists.
            window.reset();
        }
    }
    gui.system.DefaultDPIFactor = 1.0;
}

TEST_F(StyleSettingsWindow, EachChangeWritesTheWholeRecordIntoTheStyle)
{
    using namespace MTexturedStyleConfigurationTest;
    Styles({"Alpha", "Beta"});
    Open(1.0);
    // Copied by value, because the style's own colours change with the edits below.
    MColor const before[5] = {style.ConfiguredMainColors[0], style.ConfiguredMainColors[1],
                              style.ConfiguredMainColors[2], style.ConfiguredMainColors[3],
                              style.ConfiguredMainColors[4]};
    // Every key the window writes, as the style's last record holds it.
    auto const expect =
        [&](char const* what, MColor const* colors, double resize, char const* invert, char const* upper)
    {
        // The style's copy of the last record it was given, so this checks what the window wrote
        // rather than what the style made of it.
        MXmlItem& record = style.ConfigurationCopy;
        EXPECT_EQ("Beta", TextOf(record, "Style")) << what;
        for (int i = 0; i < 5; ++i)
        {
            char const* const key = ColorKeys[i];
            EXPECT_EQ(Str(colors[i].GetString()), TextOf(record, key)) << what << " " << i;
        }
        ASSERT_TRUE(record.HasAttribute(Key("Resize"))) << what;
        EXPECT_EQ(Bits(resize), Bits(record.GetAttribute().GetDouble())) << what;
        EXPECT_EQ(invert, TextOf(record, "InvertColors")) << what;
        EXPECT_EQ(upper, TextOf(record, "EnableUpperCase")) << what;
        // An ordinary change must not ask for default colours: that request would discard the
        // colours written with it.
        EXPECT_EQ("<absent>", TextOf(record, "SetDefaultColors")) << what;
    };

    // A colour, through its button's change.
    MColor edited[5] = {before[0], before[1], before[2], before[3], before[4]};
    edited[2] = MColor(1, 2, 3, 4);
    window->MainColors[2] = edited[2];
    // Runs the button's change handlers at once instead of queueing them. The colour was put into
    // the window's array first, since the handler collects the values from there.
    Find(*window, "maincoloreditor2")->ExecuteOnChangeImmediately();
    expect("colour", edited, 1.0, "0", "0");
    EXPECT_EQ(MColor(1, 2, 3, 4).GetWord(), style.ConfiguredMainColors[2].GetWord());
    EXPECT_EQ(1, window->Changed);

    // The size, through the "Resize" selector: 140 x 0.01 bit for bit.
    auto* const resize = static_cast<MSelector*>(Find(*window, "Resize"));
    ASSERT_NE(nullptr, resize);
    // Index 5 is "140%".
    resize->Select(5);
    resize->ExecuteOnChangeImmediately();
    ASSERT_TRUE(style.ConfigurationCopy.HasAttribute(Key("Resize")));
    EXPECT_EQ(Bits(140 * 0.01), Bits(style.ConfigurationCopy.GetAttribute().GetDouble()));
    EXPECT_EQ(Bits(140 * 0.01), Bits(style.Resize));

    // Both flags.
    window->InvertColors = 1;
    window->UpperCase = 1;
    MOnNotifyParams params(nullptr, window.get());
    // The flags are set straight in the window's fields, so no control reports a change and the
    // handler is called by hand.
    window->OnStyleSettingsChange(params);
    EXPECT_TRUE(style.InvertColors);
    EXPECT_TRUE(style.UpperCase);
    // The earlier colour and size are expected again next to the flags: each change writes the
    // full state, not just the part that was touched.
    expect("flags", edited, 140 * 0.01, "1", "1");
}

// Another style: "Style" and "SetDefaultColors" written, the colour keys of
// the configuration in force kept; the buttons then show the style's result.
TEST_F(StyleSettingsWindow, AStyleChangeAsksForTheNewStylesColours)
{
    using namespace MTexturedStyleConfigurationTest;
    Styles({"Alpha", "Beta"});
    Open(1.0);
    // Edited but not applied: a style change does not write it.
    window->MainColors[0] = MColor(9, 9, 9, 9);
    MXmlItem inForce;
    // Taken before the style is changed, as the reference for the colour keys the new record must
    // keep.
    style.SaveConfiguration(inForce);
    window->StyleSelector->Select(0);
    window->StyleSelector->ExecuteOnChangeImmediately();
    EXPECT_EQ("Alpha", Str(style.StyleName));
    MXmlItem& record = style.ConfigurationCopy;
    EXPECT_EQ("Alpha", TextOf(record, "Style"));
    EXPECT_EQ("1", TextOf(record, "SetDefaultColors"));
    for (int i = 0; i < 5; ++i)
    {
        char const* const key = ColorKeys[i];
        // If the unapplied edit had been written, colour 0 would read 09090909 here.
        EXPECT_EQ(TextOf(inForce, key), TextOf(record, key)) << i;
        EXPECT_EQ(style.ConfiguredMainColors[i].GetWord(), window->MainColors[i].GetWord()) << i;
    }
    // The preset manager follows the style name, so the schemes offered from now on are those of
    // "Alpha".
    EXPECT_EQ("StyleSettings_Alpha", Str(window->PresetManager.GetName()));
}

TEST_F(StyleSettingsWindow, CancelRestoresTheStyleOfTheWindowsCreation)
{
    using namespace MTexturedStyleConfigurationTest;
    Styles({"Alpha", "Beta"});
    Open(1.0);
    MXmlItem saved;
    // The state to come back to, saved before the first change.
    style.SaveConfiguration(saved);
    window->MainColors[1] = MColor(200, 100, 50, 255);
    Find(*window, "maincoloreditor1")->ExecuteOnChangeImmediately();
    auto* const resize = static_cast<MSelector*>(Find(*window, "Resize"));
    resize->Select(8);
    resize->ExecuteOnChangeImmediately();
    window->StyleSelector->Select(0);
    window->StyleSelector->ExecuteOnChangeImmediately();
    // Confirms that the changes really took effect; otherwise Cancel would have nothing to undo
    // and the test would pass without proving anything. Index 8 is 200%, and 200 * 0.01 is exactly
    // 2.0.
    ASSERT_EQ("Alpha", Str(style.StyleName));
    ASSERT_EQ(Bits(2.0), Bits(style.Resize));

    window->Show();
    // The click is queued; the handlers run with the next events.
    static_cast<MButton*>(Find(*window, "cancel"))->Click({0, 0});
    // Without this call the click would stay in the queue, and neither the result nor the style
    // would have changed yet.
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(MModalValue::Cancel, window->ModalResult);
    EXPECT_EQ("Beta", Str(style.StyleName));
    EXPECT_EQ(Bits(1.0), Bits(style.Resize));
    MXmlItem now;
    style.SaveConfiguration(now);
    // One colour, the size and the style were changed, but every listed key is compared, so a
    // restore that covers only part of the record is noticed.
    for (char const* key : {"Style", "Resize", "MainColor0", "MainColor1", "MainColor2", "MainColor3", "MainColor4",
                            "InvertColors", "EnableUpperCase"})
        EXPECT_EQ(TextOf(saved, key), TextOf(now, key)) << key;
}

// A loaded scheme is applied as the style now holds it, and the buttons
// then show it; the record keeps the style and size in force.
TEST_F(StyleSettingsWindow, ALoadedSchemeIsAppliedAndShown)
{
    using namespace MTexturedStyleConfigurationTest;
    Styles({"Beta"});
    Open(1.0);
    MXmlItem scheme;
    scheme.SetAttribute(Key(ColorKeys[0]), MVariant(MColor(250, 1, 2, 255).GetString()));
    // The scheme has just one colour and one flag. What the record shows for the others are the
    // defaults: grey for colour 3 and capitals on.
    scheme.SetAttribute(Key("InvertColors"), MVariant(1));
    MBaseStylePresetManagerBase& owner = window->PresetManager;
    ASSERT_TRUE(owner.LoadPreset(scheme, window.get()));
    MOnNotifyParams loaded(nullptr, window.get());
    // Loading puts the scheme into the style; this event, raised by hand here, makes the window
    // write the record and refresh its own values.
    window->PresetManager.onPresetLoaded.ExecuteImmediately(loaded);
    MXmlItem& record = style.ConfigurationCopy;
    EXPECT_EQ("Beta", TextOf(record, "Style"));
    // 250, 1, 2 and 255 in hexadecimal.
    EXPECT_EQ("FA0102FF", TextOf(record, "MainColor0"));
    EXPECT_EQ("7F7F7FFF", TextOf(record, "MainColor3"));
    EXPECT_EQ("1", TextOf(record, "InvertColors"));
    EXPECT_EQ("1", TextOf(record, "EnableUpperCase"));
    // With this key present, the colours just loaded would give way to the style's defaults.
    EXPECT_EQ("<absent>", TextOf(record, "SetDefaultColors"));
    EXPECT_EQ(MColor(250, 1, 2, 255).GetWord(), window->MainColors[0].GetWord());
    EXPECT_EQ(1, window->InvertColors);
    EXPECT_EQ(1, window->UpperCase);
}

// While the colour schemes' preset window is shown, a change keeps at least
// its size and activates it instead of the settings window.
TEST_F(StyleSettingsWindow, AChangeKeepsTheSchemesWindowsSizeAndActivatesIt)
{
    using namespace MTexturedStyleConfigurationTest;
    Styles({"Beta"});
    Open(1.0);
    window->Show();
    window->PresetManager.ShowPresetWindow(*window, 0);
    MControl* const presets = window->PresetManager.GetPresetWindow();
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(presets->IsVisibleButMayBeEmpty());
    // Larger than the size the window has by itself, so a change that laid it out again at its
    // natural size would shrink it and fail the test.
    MVector2DT<int> const grown{presets->Size.x + 120, presets->Size.y + 80};
    presets->SetSize(grown);
    // Both windows are made inactive first, so an active flag found afterwards must come from
    // UpdateChange.
    presets->Set(MControl::ControlFlag::Active, false);
    window->Set(MControl::ControlFlag::Active, false);
    window->UpdateChange(0);
    // At least the size is required, not equality: the window may grow but not shrink.
    EXPECT_GE(presets->Size.x, grown.x);
    EXPECT_GE(presets->Size.y, grown.y);
    EXPECT_TRUE(presets->Has(MControl::ControlFlag::Active));
    EXPECT_FALSE(window->Has(MControl::ControlFlag::Active));

    // The pointer taken above is not used after this. With the preset window gone, the next change
    // must activate the settings window.
    window->PresetManager.DestroyPresetWindow();
    window->UpdateChange(0);
    EXPECT_TRUE(window->Has(MControl::ControlFlag::Active)) << "without it the settings window";
}

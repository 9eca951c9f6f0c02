// The product editor's preset name button: its picture against one drawn
// with the same skin and the same text through the same drawer calls (the
// folder before the name, the identifier that never shows it, upper case
// with umlauts, the other slot after an A/B switch, an unknown identifier);
// its clicks with modifier flags (the browser toggled, the identifier's
// multiparameters randomised, smart with Command); the skinned button's
// cursor and the followed knob's repaint of its follower.
#include "plugin/MCustomPresetName.h"

#include "MPluginServices.h"
#include "bitmap/MBitmap.h"
#include "containers/MSet.h"
#include "core/MAudioPlugin.h"
#include "core/MCustomPluginData.h"
#include "custom/MCustomButton.h"
#include "custom/MCustomControlWithFont.h"
#include "custom/MCustomKnob.h"
#include "drawer/MDrawerToMBitmap.h"
#include "events/MSystemEventParams.h"
#include "files/MFile.h"
#include "gui/custom/MSkinFixtures.h"
#include "kernel/xml/XmlTestSupport.h"
#include "modulation/MMultiParameter.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "core/MStyleEnums.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace MCustomPresetNameTest
{
namespace fs = std::filesystem;
using MTestText::Str;
using Data = MAudioPlugin::MCustomPluginData;

// Two public multiparameters; "low" covers the first, "high" the second.
char const* const Definition = R"(<plugin multi="2" publicmulti="2" name="Driftchamber" presetfoldersshow="1">)"
                               R"(<presetid name="low">1</presetid><presetid name="high">2</presetid></plugin>)";

class Plugin : public CorePlugin
{
public:
    Plugin()
    {
        customPluginData = new Data();
        MMemoryStream stream;
        XmlTest::Fill(stream, Definition);
        customPluginData->LoadXML(stream);
        for (int i = 0; i < 2; ++i)
        {
            auto* multi = new MMultiParameter(*this);
            multi->index = i;
            multiParameters.Add(multi);
        }
        InitializeCustomPlugin();
    }
    double Value(int i) { return multiParameters[i]->GetParameter().value.GetValue(); }
    void SetCurrent(int slot, char const* folder, char const* name, char const* id = "")
    {
        int const index = customPluginData->GetPresetIDIndex(MStringT<60>(id));
        customPluginData->presetFolders[slot][index] = folder;
        customPluginData->presetNames[slot][index] = name;
    }
};

// The documents folder inside the test's data home while it lives.
class DocumentsFolder
{
public:
    explicit DocumentsFolder(MTestDataHome const& home) : path(home.Root() + "/home/Documents")
    {
        char const* const value = std::getenv("XDG_DOCUMENTS_DIR");
        wasSet = value != nullptr;
        previous = wasSet ? value : "";
        fs::create_directories(path);
        setenv("XDG_DOCUMENTS_DIR", path.c_str(), 1);
        MFile::SystemPath::Reset();
    }
    ~DocumentsFolder()
    {
        if (wasSet)
            setenv("XDG_DOCUMENTS_DIR", previous.c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
        MFile::SystemPath::Reset();
    }
    std::string const path;

private:
    bool wasSet = false;
    std::string previous;
};

// The face: 160 x 30, two frames, a dark up frame under the text.
constexpr char const* Font = "font='Roboto' fontheight='14' color='FFE0C0FF'";

// A text of UTF-16 units (umlauts included).
MStringT<60> T16(char16_t const* text)
{
    MStringT<60> out;
    for (; *text != 0; ++text)
        out << MChar(*text);
    return out;
}

int Differences(MBitmap const& a, MBitmap const& b)
{
    int count = 0;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (!(a.PixelAt(x, y) == b.PixelAt(x, y)))
                ++count;
    return count;
}

class Fixture : public CoreTest
{
protected:
    Fixture() : rig({400, 200})
    {
        rig.LoadFonts();
        MPluginGuiInstaller::Install();
        skins.Add("face", MSkinFixtures::Frames(160, 30, 2));
    }
    ~Fixture() override
    {
        names.clear();
        if (plugin.customPresetWindow != nullptr)
            plugin.ShowCustomPresets(*rig.Window, MStringT<60>());
    }
    MAudioPlugin::MCustomPresetName& Make(std::string const& attributes)
    {
        names.push_back(
            std::make_unique<MAudioPlugin::MCustomPresetName>(*rig.Window, MStringT<60>("presets"), plugin));
        MAudioPlugin::MCustomPresetName& made = *names.back();
        made.SquareFrames = 0;
        made.LoadCustomDefinition(skins.Element("<control image='face' " + attributes + "/>"), &skins.repository);
        return made;
    }
    // The control's own picture; an exception ends it where it is thrown.
    MBitmap Painted(MAudioPlugin::MCustomPresetName& control, std::string* error = nullptr)
    {
        MBitmap picture(control.Size);
        picture.Fill(MColor(40, 50, 60, 255));
        MDrawerToMBitmap drawer(&picture);
        try
        {
            control.PaintBackground(drawer);
        }
        catch (MException const& e)
        {
            if (error != nullptr)
                *error = Str(e.GetMessage());
        }
        return picture;
    }
    // The same face through a plain skinned button, then text (when not
    // empty) centred on one line in the font of the same attributes.
    MBitmap Expected(std::string const& attributes, char16_t const* text)
    {
        MXmlItem& element = skins.Element("<control image='face' " + attributes + "/>");
        MCustomButton face(*rig.Window, MStringT<60>("face"));
        face.SquareFrames = 0;
        face.LoadCustomDefinition(element, &skins.repository);
        MBitmap picture(face.Size);
        picture.Fill(MColor(40, 50, 60, 255));
        MDrawerToMBitmap drawer(&picture);
        face.PaintBackground(drawer);
        if (text[0] != 0)
        {
            MCustomControlWithFont font;
            font.LoadFontDefinition(element);
            font.UpdateFont({1.0, 1.0});
            drawer.AlignedTextOut(font.TextFont, MRectT<int>(0, 0, face.Size.x - 1, face.Size.y - 1), T16(text),
                                  MSet<char>(0x19), font.Color, MColorOp::AlphaBlend);
        }
        return picture;
    }

    MControlTestRig rig;
    DocumentsFolder documents{rig.gui.dataHome};
    Plugin plugin;
    MSkinFixtures::Skins skins;
    std::vector<std::unique_ptr<MAudioPlugin::MCustomPresetName>> names;
};
} // namespace MCustomPresetNameTest

using CustomPresetName = MCustomPresetNameTest::Fixture;

TEST_F(CustomPresetName, TheDefinitionReadsTheButtonTheFontAndTheIdentifier)
{
    namespace T = MCustomPresetNameTest;
    MAudioPlugin::MCustomPresetName& main = Make(T::Font);
    EXPECT_EQ(main.Size, MVector2DT<int>(160, 30));
    EXPECT_EQ(main.FrameHeight, 30);
    EXPECT_EQ(T::Str(main.Face), "Roboto");
    EXPECT_DOUBLE_EQ(main.FontHeight, 14.0);
    EXPECT_EQ(main.Color, MColor(0xFF, 0xE0, 0xC0, 0xFF));
    EXPECT_EQ(T::Str(main.GetPresetID()), "");
    EXPECT_EQ(&main.GetPlugin(), &plugin);
    MAudioPlugin::MCustomPresetName& low = Make("presetid='low' uppercase='1'");
    EXPECT_EQ(T::Str(low.GetPresetID()), "low");
    EXPECT_EQ(low.UpperCase, 1);
}

// Each case: the control's attributes, the current folders and names, and
// the text the picture must carry.
TEST_F(CustomPresetName, PaintsTheFaceAndThePresetText)
{
    namespace T = MCustomPresetNameTest;
    struct Case
    {
        char const* attributes;
        char const* folder;
        char16_t const* name;
        char16_t const* lowName;
        char16_t const* text;
    };
    std::string const font = T::Font;
    std::vector<Case> const cases = {
        {"", "Halls", u"Large Hall", u"Bass", u"Halls / Large Hall"},
        // In the presets folder itself: no separator.
        {"", "", u"Large Hall", u"Bass", u"Large Hall"},
        // An identifier never shows the folder.
        {"presetid='low'", "Halls", u"Large Hall", u"Deep Room", u"Deep Room"},
        // ASCII letters only: the umlauts stay.
        {"uppercase='1'", "", u"Grüne Höhle", u"Bass", u"GRüNE HöHLE"},
        {"presetid='low' uppercase='1'", "", u"x", u"Kühl", u"KüHL"},
    };
    for (Case const& c : cases)
    {
        plugin.SetCurrent(0, c.folder, "");
        plugin.customPluginData->presetNames[0][plugin.customPluginData->GetPresetIDIndex(MStringT<60>("low"))] =
            T::T16(c.lowName);
        plugin.customPluginData->presetNames[0][0] = T::T16(c.name);
        std::string const attributes = font + " " + c.attributes;
        MAudioPlugin::MCustomPresetName& control = Make(attributes);
        MBitmap const painted = Painted(control);
        MBitmap const expected = Expected(attributes, c.text);
        EXPECT_EQ(T::Differences(painted, expected), 0)
            << MCustomPresetNameTest::Str(MCustomPresetNameTest::T16(c.text));
        // The text is there: the face alone differs.
        EXPECT_GT(T::Differences(painted, Expected(attributes, u"")), 20)
            << MCustomPresetNameTest::Str(MCustomPresetNameTest::T16(c.text));
    }
    // The two texts of the main preset are told apart.
    EXPECT_GT(T::Differences(Expected(font, u"Halls / Large Hall"), Expected(font, u"Large Hall")), 20);
}

TEST_F(CustomPresetName, AfterAnABSwitchTheOtherSlotIsShown)
{
    namespace T = MCustomPresetNameTest;
    plugin.SetCurrent(0, "", "Plate A");
    plugin.SetCurrent(1, "Rooms", "Chamber B");
    MAudioPlugin::MCustomPresetName& control = Make(T::Font);
    EXPECT_EQ(T::Differences(Painted(control), Expected(T::Font, u"Plate A")), 0);
    plugin.CustomPerformAB();
    EXPECT_EQ(T::Differences(Painted(control), Expected(T::Font, u"Rooms / Chamber B")), 0);
    plugin.CustomPerformAB();
    EXPECT_EQ(T::Differences(Painted(control), Expected(T::Font, u"Plate A")), 0);
}

TEST_F(CustomPresetName, AnUnknownIdentifierDrawsOnlyTheFace)
{
    namespace T = MCustomPresetNameTest;
    MAudioPlugin::MCustomPresetName& control = Make(std::string(T::Font) + " presetid='nowhere'");
    std::string error;
    MBitmap const painted = Painted(control, &error);
    EXPECT_EQ(error, "Unknown preset ID.");
    EXPECT_EQ(T::Differences(painted, Expected(T::Font, u"")), 0);
    // The paint pass ends the control's painting quietly.
    rig.Initialize();
    EXPECT_NO_THROW(rig.Paint());
}

// Clicks as a press and a release over the control, with the modifiers
// held both in the events and in the window system's answer.
TEST_F(CustomPresetName, ClicksOpenTheBrowserOrRandomise)
{
    namespace T = MCustomPresetNameTest;
    MAudioPlugin::MCustomPresetName& main = Make(T::Font);
    MAudioPlugin::MCustomPresetName& low = Make(std::string(T::Font) + " presetid='low'");
    main.Position = {0, 0};
    low.Position = {0, 100};
    rig.Initialize();
    plugin.undoEnabled = 1;
    auto click = [&](MVector2DT<int> at, int modifiers)
    {
        rig.gui.system.buttons = modifiers;
        auto const flags = static_cast<std::uint8_t>(modifiers);
        rig.Inject(MSystemEventParams::LeftPress, at, flags);
        rig.Inject(MSystemEventParams::LeftRelease, at, flags);
        rig.gui.system.buttons = 0;
        rig.Pump();
    };
    struct Case
    {
        char const* what;
        MVector2DT<int> at;
        int modifiers;
        bool open;      // the browser is open afterwards
        int randomised; // the multiparameter that changes, -1 for none
        bool smart;
    };
    std::vector<Case> const cases = {
        {"plain click on the main preset", {80, 15}, 0, true, -1, false},
        {"the second click closes", {80, 15}, 0, false, -1, false},
        {"Option click on the main preset", {80, 15}, 0x20, true, -1, false},
        {"and closes again", {80, 15}, 0x20, false, -1, false},
        {"plain click with an identifier", {80, 115}, 0, true, -1, false},
        {"closes", {80, 115}, 0, false, -1, false},
        {"Option click with an identifier", {80, 115}, 0x20, false, 0, false},
        {"Option and Command", {80, 115}, 0x30, false, 0, true},
    };
    for (Case const& c : cases)
    {
        double const before[2] = {plugin.Value(0), plugin.Value(1)};
        // An empty history: a randomisation leaves exactly its one step.
        plugin.undoHistory.DeleteAllFrom(0);
        plugin.undoHistory.SetPosition(0);
        click(c.at, c.modifiers);
        EXPECT_EQ(plugin.customPresetWindow != nullptr, c.open) << c.what;
        if (c.randomised < 0)
        {
            EXPECT_EQ(plugin.undoHistory.GetCount(), 0) << c.what;
            EXPECT_EQ(plugin.Value(0), before[0]) << c.what;
        }
        else
        {
            EXPECT_EQ(plugin.undoHistory.GetCount(), 1) << c.what;
            EXPECT_NE(plugin.Value(c.randomised), before[c.randomised]) << c.what;
            if (c.smart)
            {
                EXPECT_LE(std::fabs(plugin.Value(c.randomised) - before[c.randomised]), 0.1) << c.what;
            }
        }
        // The other identifier's multiparameter stays.
        EXPECT_EQ(plugin.Value(1), before[1]) << c.what;
    }
}

// The skinned button's cursor is "link" all over it.
TEST_F(CustomPresetName, TheCursorIsLinkOverTheButton)
{
    namespace T = MCustomPresetNameTest;
    MAudioPlugin::MCustomPresetName& control = Make(T::Font);
    for (MVector2DT<int> at : {MVector2DT<int>(0, 0), MVector2DT<int>(80, 15), MVector2DT<int>(159, 29)})
    {
        MCursor* cursor = nullptr;
        EXPECT_EQ(control.GetCursor(at, &cursor), MStdCursor::Link);
    }
}

// A followed knob marks its follower's rectangle dirty with its own; a
// knob without a follower only its own.
TEST_F(CustomPresetName, AFollowedKnobRepaintsItsFollower)
{
    MCustomKnob leader(*rig.Window, MStringT<60>("leader"), nullptr, 0);
    MCustomKnob follower(*rig.Window, MStringT<60>("follower"), nullptr, 0);
    MCustomKnob alone(*rig.Window, MStringT<60>("alone"), nullptr, 0);
    leader.Position = {10, 10};
    leader.Size = {20, 20};
    follower.Position = {100, 50};
    follower.Size = {30, 10};
    alone.Position = {200, 100};
    alone.Size = {10, 10};
    leader.Follower = &follower;
    follower.Followed = &leader;
    rig.Initialize();
    rig.Window->Set(MControl::ControlFlag::FullRepaint, false);
    MControl::MPaintingInfo& info = rig.Window->PaintingInfo;
    struct Case
    {
        MCustomKnob* knob;
        MRectT<int> dirty;
    };
    for (Case const& c : {Case{&leader, MRectT<int>(10, 10, 130, 60)}, Case{&follower, MRectT<int>(100, 50, 130, 60)},
                          Case{&alone, MRectT<int>(200, 100, 210, 110)}})
    {
        info.DirtyFlag = false;
        c.knob->Invalidate();
        ASSERT_TRUE(info.DirtyFlag) << MCustomPresetNameTest::Str(c.knob->ID);
        EXPECT_EQ(info.DirtyRect, c.dirty) << MCustomPresetNameTest::Str(c.knob->ID);
    }
}

/*
 * Tests the presets, A/B slots, randomising and oversampling choice that a plug-in gets from an
 * XML definition, partly against real files on disk. A test builds a CustomPlugin, whose
 * constructor loads the definition and adds multiparameters, and normally calls
 * InitializeCustomPlugin before using the Custom methods. The fixture points the environment
 * variables for the user's and the machine-wide folders into a temporary tree and installs a
 * dialog service that records messages in Errors, so that tests can compare folder listings, file
 * contents and errors. Preset names and folders are indexed first by slot (0 is A, 1 is B) and
 * then by preset identifier, where index 0 is the main one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "MPluginServices.h"
#include "core/MCustomPluginData.h"
#include "core/StateTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "streams/MMemoryStream.h"

using namespace StateTest;
namespace fs = std::filesystem;

namespace
{

using Data = MAudioPlugin::MCustomPluginData;

// A definition-driven plug-in with four multiparameters, three of them
// public, and the given definition.
class CustomPlugin : public StatePlugin
{
public:
    // Loads the definition but leaves InitializeCustomPlugin to the test, so that a test can
    // change members first or catch the error that initialising raises. The number of
    // multiparameters made here is independent of the "multi" attribute: a definition with
    // multi="8" still gets four objects unless multis says otherwise.
    explicit CustomPlugin(std::string const& definition = Definition(), int multis = 4)
    {
        customPluginData = new Data();
        MMemoryStream stream;
        XmlTest::Fill(stream, definition);
        customPluginData->LoadXML(stream);
        for (int i = 0; i < multis; ++i)
        {
            auto* multi = new MMultiParameter(*this);
            // The index counts from 0, while definitions and preset files count from 1: the
            // attribute 1="0.5" of a preset ends up in V(0).
            multi->index = i;
            multiParameters.Add(multi);
        }
    }
    static std::string Definition()
    {
        // "1, 3" makes Room cover V(0) and V(2), and "2" makes the other identifier cover V(1).
        // With publicmulti="3", V(3) exists but belongs to no slot or preset. The comma, blank and
        // exclamation mark in the second name are there because the name also becomes an XML
        // element, written as "Taillong".
        return R"(<plugin multi="4" publicmulti="3" name="Driftchamber">)"
               R"(<presetid name="Room">1, 3</presetid><presetid name="Tail, long!">2</presetid></plugin>)";
    }
    Data& D() { return *customPluginData; }
    // The module whose files the plug-in came with.
    void UseModule(MModule& owner) { module = &owner; }
    // A multiparameter's value as the tests set and read it: the value in
    // its range, set as a load sets it.
    struct Value
    {
        // A reference, so that "plugin.V(0) = 0.1" writes through the temporary Value into the
        // plug-in. A Value must not outlive its plug-in.
        MMultiParameter& multi;
        operator double() const { return multi.GetParameter().value.GetValue(); }
        Value& operator=(double v)
        {
            multi.SetLoadedValue(v);
            return *this;
        }
    };
    Value V(int i) { return Value{*multiParameters[i]}; }
};

// Gives the message of an MException raised by f, or an empty string when f finishes. Tests that
// accept any message therefore just check that the result is not empty. Exceptions of other types
// are not caught and fail the test.
std::string ErrorOf(std::function<void()> const& f)
{
    try
    {
        f();
    }
    catch (MException const& e)
    {
        return Text(e.GetMessage());
    }
    return "";
}

TEST(CustomPlugin, PresetIdentifiersAndDefinitionSwitches)
{
    // The first list checks that blanks and an empty entry are skipped and that the written order
    // is kept: " 3, 1 ,,7" becomes 2, 0, 6. In the second, just 2 and 8 are valid and become 1 and
    // 7.
    CustomPlugin plugin(R"(<plugin multi="8" publicmulti="8"><presetid name="Room"> 3, 1 ,,7</presetid>)"
                        R"(<presetid name="Tail">0,9,-2,x,2,8</presetid></plugin>)");
    plugin.InitializeCustomPlugin();
    Data& data = plugin.D();
    // Two identifiers are declared, and the main one takes index 0, which makes three.
    ASSERT_EQ(data.presetIDs.GetCount(), 3);
    auto list = [&](int k)
    {
        // presetIDMultiParameters has no entry for the main identifier, so its index is one lower
        // than the one from GetPresetIDIndex: Room is list(0) here but preset index 1.
        std::vector<int> out;
        for (int i = 0; i < data.presetIDMultiParameters[k]->GetCount(); ++i)
            out.push_back((*data.presetIDMultiParameters[k])[i]);
        return out;
    };
    EXPECT_EQ(list(0), (std::vector<int>{2, 0, 6}));
    EXPECT_EQ(list(1), (std::vector<int>{1, 7})) << "numbers outside 1..8 (and no number) are dropped";
    EXPECT_EQ(data.GetPresetIDIndex("room"), 1) << "case-blind";
    EXPECT_EQ(ErrorOf([&] { data.GetPresetIDIndex("Hall"); }), "Unknown preset ID.");
    EXPECT_EQ(data.slotValues[0].GetCount(), 8);
    EXPECT_EQ(data.slotValues[1].GetCount(), 8);
    // Slot B, second declared identifier: both slots start with names filled in for each
    // identifier, not just the slot in use.
    EXPECT_EQ(Text(data.presetNames[1][2]), "INIT");

    // A nameless identifier gets through LoadXML in the constructor; the error comes from
    // InitializeCustomPlugin.
    CustomPlugin nameless(R"(<plugin><presetid>1</presetid></plugin>)");
    EXPECT_EQ(ErrorOf([&] { nameless.InitializeCustomPlugin(); }), "Could not find required attribute (name).");

    // The maximum is an exponent of two, rounded down: 12 gives 3, because 8 is the largest power
    // of two not above it, and 16 gives 4. Both 0 and 1 give 0. The rows without maxoversampling
    // show the default of 3, and those without resizable show that an editor is resizable by
    // default.
    struct Case
    {
        char const* attributes;
        int maximum;
        bool resizable;
    } const cases[] = {{R"(maxoversampling="0")", 0, true},  {R"(maxoversampling="1")", 0, true},
                       {R"(maxoversampling="2")", 1, true},  {R"(maxoversampling="12")", 3, true},
                       {R"(maxoversampling="16")", 4, true}, {R"(resizable="0")", 3, false},
                       {R"(resizable="2")", 3, true}};
    for (Case const& c : cases)
    {
        CustomPlugin p(std::string("<plugin ") + c.attributes + "/>");
        // Starts from the opposite value, so that the check below passes only if
        // InitializeCustomPlugin really sets the switch.
        p.resizableEditor = !c.resizable;
        p.InitializeCustomPlugin();
        EXPECT_EQ(p.D().oversampling.GetMaximum(), c.maximum) << c.attributes;
        EXPECT_EQ(p.resizableEditor, c.resizable) << c.attributes;
    }
}

TEST(CustomPlugin, ABComparison)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    plugin.V(0) = 0.1;
    plugin.V(1) = 0.2;
    plugin.V(2) = 0.3;
    plugin.V(3) = 0.9;
    // The first switch goes from A to B. Slot B has no values of its own yet, so the current ones
    // carry over instead of being replaced by defaults.
    plugin.CustomPerformAB();
    EXPECT_EQ(plugin.D().selectedSlot, 1);
    EXPECT_EQ(plugin.D().slotSwitches[0].GetValue(), 0);
    EXPECT_EQ(plugin.D().slotSwitches[1].GetValue(), 1);
    EXPECT_EQ(plugin.V(0), 0.1) << "the first switch keeps the values";
    plugin.V(0) = 0.7;
    // From here on the third multiparameter is left out of switching: its 0.6 must survive the
    // return to A, although A was left with 0.3.
    plugin.multiParameters[2]->storable = false;
    plugin.V(2) = 0.6;
    plugin.CustomPerformAB();
    EXPECT_EQ(plugin.D().selectedSlot, 0);
    EXPECT_EQ(plugin.V(0), 0.1) << "back on A";
    EXPECT_EQ(plugin.V(1), 0.2);
    EXPECT_EQ(plugin.V(2), 0.6) << "a multiparameter that is not storable stays";
    EXPECT_EQ(plugin.V(3), 0.9) << "not public";
    // Gives 0.7 only if the previous switch stored the live values in slot B before it loaded slot
    // A. With the two steps the other way round, B would have taken over A's 0.1.
    plugin.CustomPerformAB();
    EXPECT_EQ(plugin.V(0), 0.7) << "values changed on B stay on B";

    // Copy: values, names and folders into the other slot.
    plugin.D().presetNames[1][0] = "Big hall";
    plugin.D().presetFolders[1][1] = "Rooms";
    plugin.V(1) = 0.45;
    // B is selected, so the copy goes from B to A. The 0.45 was set on the live multiparameter and
    // not in slotValues, which shows that the copy takes the live values and not what the slot
    // held since the last switch.
    plugin.CustomPerformCopyAB();
    EXPECT_EQ(plugin.D().selectedSlot, 1) << "copying does not switch";
    plugin.CustomPerformAB();
    EXPECT_EQ(plugin.V(1), 0.45);
    EXPECT_EQ(Text(plugin.D().presetNames[0][0]), "Big hall");
    EXPECT_EQ(Text(plugin.D().presetFolders[0][1]), "Rooms");

    // Values are limited to the multiparameter's range.
    plugin.multiParameters[1]->GetParameter().value.SetMaximum(0.3);
    // Writes past the multiparameter straight into the slot, as a loaded state could.
    // CustomCopyABToMulti then has to cut 0.8 down to the maximum of 0.3.
    plugin.D().slotValues[0][1] = 0.8;
    plugin.CustomCopyABToMulti(0);
    EXPECT_EQ(plugin.V(1), 0.3);
}

TEST(CustomPlugin, TheOversamplingChoiceSelectsAPowerOfTwo)
{
    CustomPlugin plugin(R"(<plugin maxoversampling="4"/>)");
    plugin.InitializeCustomPlugin();
    for (int exponent : {0, 1, 2})
    {
        // The choice holds the exponent and the index is the factor minus one: exponent 2 means
        // factor 4 and index 3. With maxoversampling="4" the exponents run from 0 to 2, which the
        // loop covers.
        plugin.D().oversampling.SetValue(exponent);
        plugin.CustomUpdateOversampling(0);
        EXPECT_EQ(plugin.oversamplingNormal.GetIndex(), (1 << exponent) - 1) << exponent;
    }
}

TEST(CustomPlugin, RandomValuesForTheCoveredMultiParameters)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    // A value no draw of the generator gives, to tell drawn ones apart.
    double const untouched = 0.123456789;
    for (int i = 0; i < 4; ++i)
        plugin.V(i) = untouched;
    // Room covers the numbers 1 and 3, so V(0) and V(2) change and V(1) keeps the marker value.
    plugin.CustomPerformRandom("Room", 0);
    EXPECT_NE(plugin.V(0), untouched);
    EXPECT_EQ(plugin.V(1), untouched);
    EXPECT_NE(plugin.V(2), untouched);
    // The empty identifier stands for the main preset, which covers the public multiparameters.
    // V(1) now changes as well, while the fourth stays.
    plugin.CustomPerformRandom("", 0);
    EXPECT_NE(plugin.V(1), untouched);
    EXPECT_EQ(plugin.V(3), untouched) << "only the public ones";
    EXPECT_EQ(ErrorOf([&] { plugin.CustomPerformRandom("Hall", 0); }), "Unknown preset ID.");
}

// Messages shown through the dialog service. It stands outside the fixture because the service is
// a nested struct, which cannot reach the fixture's members without a pointer to it. The tests
// share it, so SetUp empties it.
std::vector<std::string> Errors;

// A temporary home with the user's documents folder and a machine-wide data
// folder that holds the factory presets.
class CustomPresetTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The process number keeps test programs running side by side apart, and the counter does
        // so for the tests within one program.
        static int counter = 0;
        base = fs::temp_directory_path() /
               ("custom_presets_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(base / "home" / "Documents");
        fs::create_directories(base / "share");
        fs::create_directories(base / "outside");
        for (char const* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_DATA_DIRS"})
        {
            // The values are copied into strings before setenv runs, as the pointer from getenv
            // need not stay valid after a change of the environment. "present" tells an unset
            // variable from an empty one, so that TearDown can unset it again.
            char const* value = std::getenv(name);
            saved.push_back({name, value != nullptr ? value : "", value != nullptr});
        }
        setenv("HOME", (base / "home").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (base / "home" / "Documents").c_str(), 1);
        setenv("XDG_DATA_DIRS", (base / "share").c_str(), 1);
        Errors.clear();
        // Install hands back the service that was in place, which TearDown needs in order to
        // restore it.
        previousDialogs = MPluginDialogs::Installed.Install(&errors);
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, since the installed service is its member
        // "errors" and would otherwise be left as a dangling pointer.
        MPluginDialogs::Installed.Install(previousDialogs);
        for (auto const& s : saved)
            if (s.present)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        // With an error code, remove_all reports a failure instead of throwing, so a leftover file
        // does not make the test fail.
        std::error_code error;
        fs::remove_all(base, error);
        CoreTest::TearDown();
    }

    // Definition() has no company attribute, so the folder below Documents is the one a plug-in
    // uses by default; the last part is the definition's name. Factory() has the same two parts
    // below the machine-wide folder.
    fs::path User() const { return base / "home" / "Documents" / "Tarvolin" / "Driftchamber"; }
    fs::path Factory() const { return base / "share" / "Tarvolin" / "Driftchamber"; }
    static void Write(fs::path const& path, std::string const& text)
    {
        fs::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the plug-in looks for it.
        std::ofstream(path) << text;
    }
    static std::string Read(fs::path const& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every file below a folder, relative.
    static std::vector<std::string> Tree(fs::path const& root)
    {
        // Folders are listed as entries of their own, and a link to a folder is listed but not
        // entered. A missing root gives the same empty list as an empty folder. The result is
        // sorted because the iterator's order is unspecified.
        std::vector<std::string> out;
        if (!fs::exists(root))
            return out;
        for (auto const& entry : fs::recursive_directory_iterator(root))
            out.push_back(entry.path().lexically_relative(root).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    struct Saved
    {
        std::string name;
        std::string value;
        bool present;
    };
    fs::path base;
    std::vector<Saved> saved;
    struct : MPluginDialogs
    {
        // Records the text instead of opening a window, so that tests can count the messages and
        // none of them waits for a user.
        void ShowError(MControl*, MStringT<60> const& text, MStringT<60> const&) override
        {
            Errors.push_back(Text(text));
        }
    } errors;
    MPluginDialogs* previousDialogs = nullptr;
};

TEST_F(CustomPresetTest, TheUserFolderIsSeededFromTheFactoryFolderOnce)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    Write(Factory() / "Init.preset", "<preset/>");
    Write(Factory() / "Halls" / "Large.preset", "<preset/>");
    Write(Factory() / "@Room" / "Small.preset", "<preset/>");
    // The second argument chooses the folder: 1 gives the factory folder and 0 the user's one,
    // which is seeded on the way. An identifier other than the main one lives in a subfolder with
    // "@" before its name.
    EXPECT_EQ(Text(plugin.GetCustomPresetsPath("", 1)), Factory().string());
    EXPECT_EQ(Text(plugin.GetCustomPresetsPath("Room", 0)), (User() / "@Room").string());
    EXPECT_EQ(Tree(User()), (std::vector<std::string>{"@Room", "@Room/Small.preset"}))
        << "an identifier's folder is seeded from its own factory folder";
    // Asking for Room has already created the user folder, so it is removed to let the main
    // identifier start from nothing. This time the whole factory tree is copied, "@Room" included.
    fs::remove_all(User());
    EXPECT_EQ(Text(plugin.GetCustomPresetsPath("", 0)), User().string());
    EXPECT_EQ(Tree(User()),
              (std::vector<std::string>{"@Room", "@Room/Small.preset", "Halls", "Halls/Large.preset", "Init.preset"}));
    Write(Factory() / "Later.preset", "<preset/>");
    plugin.GetCustomPresetsPath("", 0);
    EXPECT_FALSE(fs::exists(User() / "Later.preset")) << "seeded only while the user folder is missing";

    // Without a factory folder nothing is created there; a company with
    // blanks loses them.
    CustomPlugin other(R"(<plugin company=" Other  Company " name="Thing"/>)");
    // " Other  Company " becomes "OtherCompany": the inner blanks go as well as the outer ones. X
    // is not declared in this definition, so the path is built from the given name without a
    // lookup in the identifier list.
    EXPECT_EQ(Text(other.GetCustomPresetsPath("X", 0)),
              (base / "home" / "Documents" / "OtherCompany" / "Thing" / "@X").string());
    EXPECT_FALSE(fs::exists(base / "share" / "OtherCompany"));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(CustomPresetTest, AnEmptyUserFolderIsSeededAndTheUsersFilesAreKept)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    Write(Factory() / "Init.preset", "<preset/>");
    Write(Factory() / "Halls" / "Large.preset", "<preset/>");
    Write(Factory() / "@Room" / "Small.preset", "<preset/>");
    Write(Factory() / "notes.txt", "factory");
    // An earlier call made the folders; the user keeps notes and a preset of
    // another identifier, which the main preset's stepping does not reach.
    fs::create_directories(User() / "Halls");
    Write(User() / "notes.txt", "mine");
    Write(User() / "@Room" / "Small.preset", "<preset mine=\"1\"/>");
    // The folder counts as empty for the main identifier: Halls holds no file, notes.txt is no
    // preset, and "@Room" belongs to another identifier. Seeding therefore runs, but must leave
    // the files already there as they are.
    plugin.GetCustomPresetsPath("", 0);
    EXPECT_EQ(Tree(User()), (std::vector<std::string>{"@Room", "@Room/Small.preset", "Halls", "Halls/Large.preset",
                                                      "Init.preset", "notes.txt"}));
    EXPECT_EQ(Read(User() / "notes.txt"), "mine");
    // Only presets are copied: the machine-wide folder is also the module's
    // global data folder.
    fs::remove(User() / "notes.txt");
    fs::remove(User() / "Init.preset");
    fs::remove(User() / "Halls" / "Large.preset");
    // With the user's notes.txt gone, a copied factory notes.txt would show up in the listing. The
    // first round could not show this, because the name was already taken.
    plugin.GetCustomPresetsPath("", 0);
    EXPECT_EQ(Tree(User()),
              (std::vector<std::string>{"@Room", "@Room/Small.preset", "Halls", "Halls/Large.preset", "Init.preset"}));
    // The user's version has to outlast both rounds of seeding, although the factory folder has a
    // file of the same name.
    EXPECT_EQ(Read(User() / "@Room" / "Small.preset"), "<preset mine=\"1\"/>");

    // A folder holding a preset of the user's own is not seeded.
    fs::remove_all(User());
    // A single preset is enough to stop seeding, even though none of the factory presets is there.
    Write(User() / "Mine.preset", "<preset/>");
    plugin.GetCustomPresetsPath("", 0);
    EXPECT_EQ(Tree(User()), (std::vector<std::string>{"Mine.preset"}));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(CustomPresetTest, TheFactorySetBesideTheModuleIsFoundWithoutAnInstalledOne)
{
    // A VST 2 module file with its "<name> Presets" folder, a VST 3 bundle
    // with its resources; the machine-wide factory folder, when there is
    // one, comes first.
    fs::path const lxvst = base / "lxvst";
    fs::path const bundle = base / "vst3" / "Driftchamber.vst3";
    Write(lxvst / "Driftchamber.so", "module");
    Write(lxvst / "Driftchamber Presets" / "Rooms" / "Booth.preset", "<preset/>");
    Write(lxvst / "Driftchamber Presets" / "@Room" / "Small.preset", "<preset/>");
    Write(bundle / "Contents" / "Resources" / "Presets" / "Halls" / "Hall.preset", "<preset/>");
    struct
    {
        fs::path modulePath;
        fs::path factory;
    } const cases[] = {{lxvst / "Driftchamber.so", lxvst / "Driftchamber Presets"},
                       {bundle, bundle / "Contents" / "Resources" / "Presets"}};
    for (auto const& c : cases)
    {
        MModule owner;
        // For the bundle, the module path is the bundle folder itself and not a file inside it.
        owner.SetModulePath(MPathText::Decode(c.modulePath.string()));
        owner.Initialize();
        EXPECT_EQ(Text(owner.GetFactoryPresetsPath()), c.factory.string());
        CustomPlugin plugin;
        plugin.InitializeCustomPlugin();
        plugin.UseModule(owner);
        EXPECT_EQ(Text(plugin.GetCustomPresetsPath("", 1)), c.factory.string());
        EXPECT_EQ(Text(plugin.GetCustomPresetsPath("Room", 1)), (c.factory / "@Room").string());
        // The first step of the arrows seeds the user's folder and loads
        // the first preset of the set; the next step wraps round to it.
        fs::remove_all(User());
        // A new plug-in's current preset is INIT, which is not among the files, so the step lands
        // on the first one instead of moving on from a position.
        plugin.CustomLoadPresetPrevNext(1, MStringT<60>());
        EXPECT_EQ(Tree(User()), Tree(c.factory)) << c.factory;
        std::string const first = Text(plugin.GetCustomPresetName(MStringT<60>()));
        // Booth is chosen although its set also holds "@Room/Small.preset": folders with "@" are
        // copied with the rest but are not stepped through for the main identifier. The folder
        // name tells the two cases apart, as just the bundle's is exactly "Presets".
        EXPECT_EQ(first, c.factory.filename() == "Presets" ? "Hall" : "Booth");
        plugin.CustomLoadPresetPrevNext(1, MStringT<60>());
        EXPECT_EQ(Text(plugin.GetCustomPresetName(MStringT<60>())), first) << "one preset of the main identifier";
    }
    // The machine-wide folder is also the module's global data folder: made
    // empty (or holding data files) it does not hide the module's set; with
    // presets it is the factory set.
    MModule owner;
    owner.SetModulePath(MPathText::Decode((lxvst / "Driftchamber.so").string()));
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    plugin.UseModule(owner);
    // A data file alone leaves the machine-wide folder without presets, so the set beside the
    // module is still used. Once Installed.preset is written below, the machine-wide folder takes
    // precedence.
    Write(Factory() / "GPU.xml", "<GPU/>");
    EXPECT_EQ(Text(plugin.GetCustomPresetsPath("", 1)), (lxvst / "Driftchamber Presets").string());
    Write(Factory() / "Installed.preset", "<preset/>");
    EXPECT_EQ(Text(plugin.GetCustomPresetsPath("", 1)), Factory().string());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(CustomPresetTest, AFolderThatCannotBeMadeIsShownAndRaised)
{
    CustomPlugin plugin;
    // A plain file has the name of the folder that the presets path needs, so creating the
    // directories fails whatever rights the test runs with.
    Write(base / "home" / "Documents" / "Tarvolin", "a file in the way");
    EXPECT_FALSE(ErrorOf([&] { plugin.GetCustomPresetsPath("", 0); }).empty());
    // The failure is reported twice in different ways, once as a dialog and once as an exception
    // to the caller, but the dialog must come up a single time.
    EXPECT_EQ(Errors.size(), 1u);
}

// A sub-plugin whose frequency the root lists and locks.
class Module : public StatePlugin
{
public:
    // "ModFreq" is the identifier by which the lock test further down finds this parameter, both
    // in the lock's target and in the preset text.
    Module() { frequency.SetD(this, "ModFreq", "", ""); }
    MParameterDoubleT<MValuePercents> frequency;
};

// The saved file as the independent reader sees it.
bool Checked(fs::path const& file, std::string const& arguments)
{
    // The script's path is relative, so the tests must run from the folder that contains "core".
    // The arguments are passed to the shell unquoted in order to split into separate options, and
    // so must not contain characters the shell interprets. An exit status of 0 means that the file
    // matched.
    std::string const command = "/usr/bin/python3 core/check_custom_preset.py '" + file.string() + "' " + arguments;
    return std::system(command.c_str()) == 0;
}

TEST_F(CustomPresetTest, SavedPresetFiles)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    plugin.V(0) = 0.25;
    plugin.V(1) = 1.0 / 3.0;
    plugin.V(2) = 1.0;
    // Keeps number 3 out of the file, so the check below expects values for 1 and 2 only.
    plugin.multiParameters[2]->storableInPresets = false;
    Module kept, left;
    // The last field decides whether the sub-plugin goes into presets: Kept has 1 and must appear
    // in the file, Left has 0 and must not.
    plugin.D().storedModules.Add(new MCustomStoreModule{MStringT<60>("Kept"), &kept, 1});
    plugin.D().storedModules.Add(new MCustomStoreModule{MStringT<60>("Left"), &left, 0});
    // Gives Room a current preset in slot A. A main preset also records which preset each of the
    // other identifiers is using, so this pair has to turn up in the file as
    // "Halls/Large:Cathedral".
    plugin.D().presetFolders[0][1] = "Halls/Large";
    plugin.D().presetNames[0][1] = "Cathedral";
    plugin.CustomSavePreset("Mine", "First", "");
    fs::path const main = User() / "Mine" / "First.preset";
    ASSERT_TRUE(fs::exists(main));
    EXPECT_TRUE(Checked(main, "--values 1=0.25 2=0.3333333333 --modules Kept "
                              "--presets Room=Halls/Large:Cathedral Taillong=:INIT"));
    // Saving makes the new file the current preset of slot A, which is why the load further down
    // finds it without being given a name.
    EXPECT_EQ(Text(plugin.D().presetFolders[0][0]), "Mine");
    EXPECT_EQ(Text(plugin.D().presetNames[0][0]), "First");
    // Read back: the other identifiers' current presets come with it.
    plugin.D().presetFolders[0][1] = "";
    // Room's entry and V(0) are overwritten first, so that the values expected after loading can
    // come only from the file.
    plugin.D().presetNames[0][1] = "INIT";
    plugin.V(0) = 0.0;
    plugin.CustomLoadPreset(MStringT<60>(""));
    EXPECT_EQ(plugin.V(0), 0.25);
    EXPECT_EQ(Text(plugin.D().presetFolders[0][1]), "Halls/Large");
    EXPECT_EQ(Text(plugin.D().presetNames[0][1]), "Cathedral");

    plugin.multiParameters[2]->storableInPresets = true;
    // A preset of Room holds just the numbers Room covers, 1 and 3, and no list of current
    // presets, as that belongs to the main preset. Number 3 is back because storableInPresets was
    // switched on again.
    plugin.CustomSavePreset("", "Small", "Room");
    fs::path const room = User() / "@Room" / "Small.preset";
    EXPECT_TRUE(Checked(room, "--values 1=0.25 3=1 --modules Kept --no-presets"));

    // A main preset of a plug-in with only the main identifier still has
    // its (empty) "Presets".
    CustomPlugin single(R"(<plugin multi="1" publicmulti="1" name="Driftchamber"/>)");
    single.InitializeCustomPlugin();
    single.CustomSavePreset("", "Only", "");
    // Four multiparameters exist, but publicmulti="1" lets only the first one into the file.
    // Nothing has set it, so its initial 0.5 is written.
    EXPECT_TRUE(Checked(User() / "Only.preset", "--values 1=0.5"));
    EXPECT_NE(Read(User() / "Only.preset").find("<Presets"), std::string::npos);
}

TEST_F(CustomPresetTest, LoadingPresetFiles)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    // Number 2 is missing from the file below. The 0.9 makes it visible that loading resets such a
    // value instead of leaving it alone.
    plugin.V(1) = 0.9;
    // The element names differ in case from those that saving writes, and must still be
    // recognised. In an entry the text is the folder and the "name" attribute is the preset: Room
    // gets "Small rooms" and "Tiled".
    Write(User() / "Halls" / "Big.preset",
          R"(<?xml version="1.0" encoding="UTF-8"?><preset 1="0.5" 3="0.75">)"
          R"(<PRESETS><room name="Tiled">Small rooms</room><Taillong name=""/></PRESETS></preset>)");
    plugin.D().presetFolders[0][0] = "Halls";
    // GetCustomPresetName returns a reference, so the assignment changes the current name of the
    // selected slot. Together with the folder it decides which file CustomLoadPreset reads when it
    // is given just an identifier.
    plugin.GetCustomPresetName("") = "Big";
    plugin.CustomLoadPreset(MStringT<60>(""));
    EXPECT_EQ(plugin.V(0), 0.5);
    EXPECT_EQ(plugin.V(1), plugin.multiParameters[1]->GetParameter().value.GetDefault())
        << "a missing value loads the default";
    EXPECT_EQ(plugin.V(2), 0.75);
    EXPECT_EQ(plugin.D().slotValues[0][2], 0.75) << "the slot follows";
    EXPECT_EQ(Text(plugin.D().presetFolders[0][1]), "Small rooms");
    EXPECT_EQ(Text(plugin.D().presetNames[0][1]), "Tiled");
    EXPECT_EQ(Text(plugin.D().presetNames[0][2]), "INIT") << "an empty name";

    // A preset without entries for the other identifiers resets them; a
    // hostile entry is refused.
    Write(User() / "Plain.preset", R"(<preset><Presets><Room name="../../x">/etc</Room></Presets></preset>)");
    plugin.D().presetFolders[0][0] = "";
    plugin.GetCustomPresetName("") = "Plain";
    plugin.CustomLoadPreset(MStringT<60>(""));
    // Index 0 is the main preset, which stays "Plain". Index 1 had an entry that was refused and
    // index 2 had none, and both must end up the same, with no trace of the previous "Small rooms"
    // and "Tiled".
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ(Text(plugin.D().presetFolders[0][i]), "");
        EXPECT_EQ(Text(plugin.D().presetNames[0][i]), "INIT");
    }

    // A missing file: the error reaches the caller, the values stay.
    plugin.V(0) = 0.125;
    plugin.GetCustomPresetName("") = "Missing";
    // "Missing" is a valid name without a file, so it stays the current name. A name that is
    // refused as invalid is replaced by INIT instead, as the test of hostile names shows.
    EXPECT_FALSE(ErrorOf([&] { plugin.CustomLoadPreset(MStringT<60>("")); }).empty());
    EXPECT_EQ(plugin.V(0), 0.125);
    EXPECT_EQ(Text(plugin.GetCustomPresetName("")), "Missing");
}

TEST_F(CustomPresetTest, PreviousAndNext)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    for (char const* file : {"b.preset", "a.preset", "10.preset", "9.preset", "Halls/Large/c.preset", "x@y.preset",
                             "@Room/r1.preset", "@Room/r2.preset", "notes.txt"})
        Write(User() / file, "<preset/>");
    auto current = [&](char const* id)
    {
        // Looks up the identifier's index and joins folder and name from slot A, the slot in use
        // throughout this test.
        int const k = plugin.D().GetPresetIDIndex(id);
        std::string folder = Text(plugin.D().presetFolders[0][k]);
        return (folder.empty() ? "" : folder + "/") + Text(plugin.D().presetNames[0][k]);
    };
    std::vector<std::string> seen;
    // Six steps over five presets, so that the last one wraps round to the start. Natural order
    // puts 9 before 10, where a plain text comparison would do the opposite.
    for (int i = 0; i < 6; ++i)
    {
        plugin.CustomLoadPresetPrevNext(1, MStringT<60>(""));
        seen.push_back(current(""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"9", "10", "a", "b", "Halls/Large/c", "9"}))
        << "not found gives the first; natural order; wraps; no @ paths";
    plugin.CustomLoadPresetPrevNext(-1, MStringT<60>(""));
    EXPECT_EQ(current(""), "Halls/Large/c") << "previous from the first is the last";
    plugin.GetCustomPresetName("") = "A";
    plugin.D().presetFolders[0][0] = "";
    plugin.CustomLoadPresetPrevNext(1, MStringT<60>(""));
    EXPECT_EQ(current(""), "b") << "the match ignores case";
    // Room's current preset is still INIT. A preset that is not found leads to the first one even
    // when stepping backwards, hence r1; the next step back from r1 wraps round to r2.
    plugin.CustomLoadPresetPrevNext(-1, MStringT<60>("Room"));
    EXPECT_EQ(current("Room"), "r1");
    plugin.CustomLoadPresetPrevNext(-1, MStringT<60>("Room"));
    EXPECT_EQ(current("Room"), "r2");

    // The buttons name their identifier by its index in their tag table.
    struct : MPluginControlServices
    {
        // Answers for key 0 with the value 1, which is the index of Room in the identifier list.
        // Any other key is reported as having no tag.
        bool GetControlTag(MControl&, int key, long long& value) override
        {
            value = 1;
            return key == 0;
        }
    } tags;
    MPluginControlServices* const previousControls = MPluginControlServices::Installed.Install(&tags);
    // The int merely lends its address as a control; the service above ignores which control it is
    // asked about.
    int button = 0;
    MOnNotifyParams click(nullptr, reinterpret_cast<MControl*>(&button));
    plugin.CustomLoadPresetPrevNext(1, click);
    EXPECT_EQ(current("Room"), "r1");
    // Has to come before "tags" goes out of scope, or later calls would reach a destroyed object.
    MPluginControlServices::Installed.Install(previousControls);

    // A file that does not load leaves the current preset as it was.
    Write(User() / "c.preset", "not a preset at all <<<");
    // c.preset comes straight after b in the order, so the next step picks the broken file. The
    // current folder and name may change only once the file has loaded.
    plugin.GetCustomPresetName("") = "b";
    EXPECT_FALSE(ErrorOf([&] { plugin.CustomLoadPresetPrevNext(1, MStringT<60>("")); }).empty());
    EXPECT_EQ(current(""), "b");
}

TEST_F(CustomPresetTest, HostileFoldersAndNamesNeverReachOutside)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    fs::create_directories(User());
    // The link lies inside the user's folder, but what it points to does not. The pair "link" and
    // "victim" names a preset that really exists, so its refusal cannot be explained by a missing
    // file.
    fs::create_directory_symlink(base / "outside", User() / "link");
    Write(base / "outside" / "victim.preset", "<preset 1=\"0.5\"/>");
    // Covers absolute folders, steps to the parent folder, separators or dots as the name, an
    // empty name, a link, the home sign and backslashes. A folder may have several parts, as
    // "Halls/Large" does elsewhere, but a name may not contain a separator.
    struct Case
    {
        char const* folder;
        char const* name;
    } const cases[] = {{"/tmp", "x"},    {"..", "x"}, {"a/../../x", "y"}, {"", "../x"},
                       {"", "a/b"},      {"", ".."},  {"", ""},           {"link", "victim"},
                       {"link/..", "x"}, {"~", "x"},  {"a\\..\\..", "x"}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(ErrorOf([&] { plugin.GetCustomPresetFileName(c.folder, c.name, ""); }),
                  "Invalid preset folder or name.")
            << c.folder << " " << c.name;
        EXPECT_FALSE(ErrorOf([&] { plugin.CustomSavePreset(c.folder, c.name, ""); }).empty());
        // Puts the refused pair straight into the current preset, past the checks made on saving,
        // as a loaded state could. The load must fail before any value changes, and it replaces
        // the pair with INIT so that it is not tried again.
        plugin.D().presetFolders[0][0] = c.folder;
        plugin.GetCustomPresetName("") = c.name;
        plugin.V(0) = 0.25;
        EXPECT_FALSE(ErrorOf([&] { plugin.CustomLoadPreset(MStringT<60>("")); }).empty());
        EXPECT_EQ(plugin.V(0), 0.25);
        EXPECT_EQ(Text(plugin.D().presetFolders[0][0]), "") << "a refused current preset becomes INIT";
        EXPECT_EQ(Text(plugin.GetCustomPresetName("")), "INIT");
    }
    EXPECT_EQ(Tree(base / "outside"), std::vector<std::string>{"victim.preset"});
    EXPECT_EQ(Read(base / "outside" / "victim.preset"), "<preset 1=\"0.5\"/>");
    // Shows that the refused saves did not leave folders behind either, such as an "a" from
    // "a/../../x". The link appears here, but its contents do not, since Tree does not follow it.
    EXPECT_EQ(Tree(base / "home"),
              (std::vector<std::string>{"Documents", "Documents/Tarvolin", "Documents/Tarvolin/Driftchamber",
                                        "Documents/Tarvolin/Driftchamber/link"}));

    // State loaded from the host: lists fitted, hostile entries forgotten.
    plugin.D().presetFolders[1][2] = "/etc";
    // One name more than there are identifiers, and forty values where three belong: lists from a
    // loaded state can have a length that does not fit the definition.
    plugin.D().presetNames[1].Add(MStringT<60>("extra"));
    plugin.D().slotValues[1].SetCountZeroIfChanged(40);
    plugin.CustomFitLoadedState();
    // The two counts are equal by coincidence: the values number three because of publicmulti="3",
    // the names because of the main identifier plus two declared ones.
    EXPECT_EQ(plugin.D().slotValues[1].GetCount(), 3);
    EXPECT_EQ(plugin.D().presetNames[1].GetCount(), 3);
    // The refused folder takes its name with it, as half of a folder and name pair would point to
    // a different preset.
    EXPECT_EQ(Text(plugin.D().presetFolders[1][2]), "");
    EXPECT_EQ(Text(plugin.D().presetNames[1][2]), "INIT");
}

TEST_F(CustomPresetTest, ALockedParameterSurvivesACustomPreset)
{
    for (bool locked : {true, false})
    {
        CustomPlugin plugin;
        plugin.InitializePlugin();
        plugin.InitializeCustomPlugin();
        Module module;
        // The sub-plugin is attached to its root before it is initialised, and its frequency is
        // then listed in the root, where the lock can find it by identifier.
        module.parent = &plugin;
        module.InitializePlugin();
        plugin.AddParameter(module.frequency, "");
        plugin.D().storedModules.Add(new MCustomStoreModule{MStringT<60>("Mod"), &module, 1});
        auto* link = new MAudioPlugin::MParamLockParameter(&plugin);
        // The target must be set before UpdateParameterAssociation, which ties the link to the
        // parameter of that identifier.
        link->targetID = "ModFreq";
        link->UpdateParameterAssociation();
        plugin.paramLock->Add(link);
        // The link exists in both rounds and just the switch differs, so the result depends on
        // "enabled" and not on whether the parameter is in the list.
        plugin.paramLock->enabled = locked ? 1 : 0;
        module.frequency.SetParameterEdited(0.2);
        auto preset = Parse(R"(<preset 1="0.5"><Mod #="1" #ModFreq="0.8" #Mix="0.1"/></preset>)");
        // The item is built from text here and not read from a preset file, so the test marks it
        // as a preset itself.
        preset->SetPresetMark(true);
        plugin.CustomLoadPreset(*preset, "");
        // The preset asks for 0.8. With the lock on, the frequency keeps the 0.2 set before
        // loading; with it off, it takes 0.8. The mix is not locked and loads in both rounds.
        EXPECT_NEAR(module.frequency.GetParameterEdited(), locked ? 0.2 : 0.8, 1e-12) << locked;
        EXPECT_NEAR(module.mix.GetParameterEdited(), 0.1, 1e-12);
        EXPECT_EQ(plugin.V(0), 0.5);
        // Loading must leave the depth as it found it, or locks would stay in effect after the
        // load.
        EXPECT_EQ(plugin.paramLock->lockDepth, 0);
        module.parent = nullptr;
    }
}

TEST_F(CustomPresetTest, ModuleEntriesKeptInPresetsOnly)
{
    CustomPlugin plugin;
    plugin.InitializeCustomPlugin();
    Module kept, left;
    kept.mix.SetParameterEdited(0.25);
    left.mix.SetParameterEdited(0.75);
    plugin.D().storedModules.Add(new MCustomStoreModule{MStringT<60>("Kept"), &kept, 1});
    plugin.D().storedModules.Add(new MCustomStoreModule{MStringT<60>("Left"), &left, 0});
    for (bool preset : {true, false})
    {
        MXmlItem root("S");
        // The mark on the root item tells CustomStoreModules whether it is writing a preset or
        // other state, so it is set before the store is used.
        root.SetPresetMark(preset);
        MXmlStore store(root, true);
        plugin.CustomStoreModules(store);
        EXPECT_NE(root.GetExistingSubItem(MStringT<60>("Kept")), nullptr);
        // Left has 0 as its last field: it is missing when a preset is written and present
        // otherwise, so state saved outside presets still covers both sub-plugins.
        EXPECT_EQ(root.GetExistingSubItem(MStringT<60>("Left")) != nullptr, !preset);
    }
}

} // namespace

/*
 * Checks a text parameter in its two kinds, file path and free text, against a real folder tree
 * built for each test and removed afterwards. Declare gives a parameter its base folder and text;
 * the file kind then maps a ratio in 0..1 to one of the audio files beside the current one, while
 * the free kind ignores ratios. Change events are queued, so a test attaches an EventRecorder,
 * calls ServiceEvents and only then reads what ran. One Store call saves or loads, depending on
 * the flag its MXmlStore was built with.
 */
#include "parameters/MParameterText.h"

#include "ParameterTestSupport.h"
#include "events/MRealTimeScope.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "kernel/xml/XmlTestSupport.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <atomic>
#include <thread>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterTextTestFile
{

namespace
{

using XmlTest::Dump;
using XmlTest::Text;
namespace fs = std::filesystem;

// Goes through a memory stream because LoadXML reads from a stream; the caller owns the returned
// element.
std::unique_ptr<MXmlItem> Parse(std::string const& text)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, text);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

// A base folder with a folder of five impulse responses (and a text file
// the audio filter leaves out), one with a single file, and a file outside
// the base.
class TextTest : public ParameterTest
{
protected:
    void SetUp() override
    {
        ParameterTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "drift-text-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so root may be taken from
        // pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        base = root / "base";
        fs::create_directories(base / "Reverbs");
        fs::create_directories(base / "Single");
        // Natural order makes this Air, Hall 2, Hall 10, Plate, Room, at positions 0 to 4. A
        // file's ratio is its position divided by 4, so Hall 2 is 0.25 and Hall 10 is 0.5. Adding
        // or renaming an audio file here shifts the ratios the tests expect.
        for (char const* name : {"Hall 10.wav", "Hall 2.wav", "Room.wav", "Air.wav", "Plate.wav", "notes.txt"})
            std::ofstream(base / "Reverbs" / name) << "x";
        std::ofstream(base / "Single" / "Only.wav") << "x";
        std::ofstream(root / "Secret.wav") << "x";
    }
    void TearDown() override
    {
        // With an error code remove_all reports a failure instead of throwing, so the base class's
        // TearDown still runs and services the queued events.
        std::error_code ignored;
        fs::remove_all(root, ignored);
        ParameterTest::TearDown();
    }

    void Declare(MParameterText& p, char const* text, int type = MParameterText::TypeFilePath)
    {
        // The base folder is in place before SetT hands over a text that is relative to it.
        p.SetBaseFolder(MPathText::Decode(base.string()));
        p.SetT(nullptr, "Impulse", "", "", text, type, &MFileFilter::Audio);
    }

    fs::path root;
    fs::path base;
};

TEST_F(TextTest, DeclarationFlags)
{
    MParameterText file, free;
    Declare(file, "Reverbs/Hall 2.wav");
    Declare(free, "Algorithm", MParameterText::TypeFreeText);
    EXPECT_EQ(file.GetParameterType(), 6);
    EXPECT_TRUE(file.IsStepped());
    EXPECT_FALSE(file.HasFlag(MParameter::FlagFollowsEditor));
    EXPECT_FALSE(file.HasFlag(MParameter::FlagNotAutomated)) << "file parameters reach the host";
    EXPECT_TRUE(free.HasFlag(MParameter::FlagNotAutomated));
    EXPECT_EQ(file.minVisibleRows, 8);
    EXPECT_TRUE(file.IsFileKind());
    EXPECT_FALSE(free.IsFileKind());
}

TEST_F(TextTest, ARatioPicksAFileInNaturalOrder)
{
    // The ratio is limited to 0..1 and scaled by 4, the last position: 0.6 gives 2.4 and picks
    // position 2, Hall 10; 7.0 counts as 1.0 and picks Room; 0.3 gives 1.2 and stays on Hall 2, so
    // nothing changes.
    struct Case
    {
        double ratio;
        char const* text;
        bool changed;
    } const cases[] = {
        {0.5, "Reverbs/Hall 10.wav", true}, {0.6, "Reverbs/Hall 10.wav", true}, {1.0, "Reverbs/Room.wav", true},
        {0.0, "Reverbs/Air.wav", true},     {7.0, "Reverbs/Room.wav", true},    {0.3, "Reverbs/Hall 2.wav", false},
    };
    for (Case const& c : cases)
    {
        MParameterText p;
        Declare(p, "Reverbs/Hall 2.wav");
        EXPECT_EQ(p.GetFileCount(), 5) << "the text file is filtered out";
        EXPECT_DOUBLE_EQ(p.GetParameterEdited(), 0.25);
        // Attached after the declaration, so it records what the ratio does. The event is expected
        // even for 0.3, where SetParameterEdited returns false.
        EventRecorder recorder(p);
        EXPECT_EQ(p.SetParameterEdited(c.ratio), c.changed) << c.ratio;
        EXPECT_EQ(Text(p.GetText()), c.text) << c.ratio;
        ServiceEvents();
        EXPECT_EQ(recorder.Take(), "Change") << "queued, changed or not";
    }
    MParameterText p;
    Declare(p, "Reverbs/Hall 10.wav");
    EXPECT_DOUBLE_EQ(p.GetParameterEdited(), 0.5);
    EXPECT_EQ(Text(p.GetParameterValueText()), "Hall 10");
    EXPECT_EQ(Text(p.GetParameterValueTextFrom01(0.25)), "Hall 2");
    EXPECT_EQ(Text(p.GetParameterValueTextFrom01(1.5)), "Room") << "ratios limited to 0..1";
}

TEST_F(TextTest, OneFileNoFileAndOtherKinds)
{
    // A single file sits at position 0 with no range to divide by, so its ratio is 0 and every
    // ratio means that same file.
    MParameterText single;
    Declare(single, "Single/Only.wav");
    EXPECT_EQ(single.GetParameterEdited(), 0.0);
    EXPECT_FALSE(single.SetParameterEdited(0.9));
    EXPECT_EQ(Text(single.GetParameterValueTextFrom01(0.9)), "Only");

    // A folder that does not exist gives an empty list: no ratio can pick anything, yet the
    // declared text survives and its value text is still the name without folder and extension.
    MParameterText missing;
    Declare(missing, "Nowhere/Gone.wav");
    EXPECT_EQ(Text(missing.GetParameterValueTextFrom01(0.5)), "Undefined");
    EXPECT_FALSE(missing.SetParameterEdited(0.5));
    EXPECT_EQ(Text(missing.GetText()), "Nowhere/Gone.wav");
    EXPECT_EQ(Text(missing.GetParameterValueText()), "Gone");

    MParameterText free;
    Declare(free, "Late 3", MParameterText::TypeFreeText);
    EventRecorder recorder(free);
    EXPECT_FALSE(free.SetParameterEdited(0.5));
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "") << "a free text ignores ratios";
    EXPECT_EQ(Text(free.GetParameterValueTextFrom01(0.5)), "");
    EXPECT_EQ(free.GetParameterEdited(), 0.0);
}

TEST_F(TextTest, HostStateNamesNoFileOutsideTheBase)
{
    // Four ways to leave the base: climbing at once, climbing after entering a real folder, an
    // absolute path, and a home shorthand. Each must load as text but resolve to no path and list
    // no files.
    for (std::string text : {std::string("../Secret.wav"), std::string("Reverbs/../../Secret.wav"),
                             (root / "Secret.wav").string(), std::string("~/Secret.wav")})
    {
        MParameterText p;
        Declare(p, "Reverbs/Hall 2.wav");
        {
            std::unique_ptr<MXmlItem> element = Parse("<S/>");
            // The "#" attribute marks an element whose parameter names start with "#". It is set
            // by hand here, so that the path reaches the attribute without passing through XML
            // text.
            element->SetAttribute(MStringT<24>("#"), MVariant("1"));
            element->SetAttribute(MStringT<24>("#Impulse"), MVariant(MPathText::Decode(text)));
            MXmlStore store(*element, false);
            store.StoreNewParameterIDs();
            p.Store(store, 0);
        }
        EXPECT_EQ(Text(p.GetText()), text) << "the text itself is kept";
        EXPECT_TRUE(p.GetFullPath().IsEmpty()) << text;
        EXPECT_EQ(p.GetFileCount(), 0) << text;
        EXPECT_EQ(Text(p.GetParameterValueTextFrom01(0.0)), "Undefined");
    }
    MParameterText custom;
    Declare(custom, "Reverbs/Hall 2.wav");
    custom.SetCustomPath(true);
    custom.SetText(MPathText::Decode((root / "Secret.wav").string()));
    // The one file counted is Secret.wav itself, the only audio file directly in root.
    EXPECT_EQ(custom.GetFileCount(), 1) << "a custom path is the user's own choice";
}

TEST_F(TextTest, StoredForms)
{
    MParameterText p;
    Declare(p, "Reverbs/Hall 2.wav");
    MXmlItem saved("S");
    {
        MXmlStore store(saved, true);
        p.Store(store, 0);
    }
    // The text is written although it equals the declared one, while a custom path flag that is
    // off leaves no attribute.
    EXPECT_EQ(Dump(saved), "S[#Impulse=Reverbs/Hall 2.wav]");
    p.SetText("");
    p.SetCustomPath(true);
    MXmlItem empty("S");
    {
        MXmlStore store(empty, true);
        p.Store(store, 0);
    }
    EXPECT_EQ(Dump(empty), "S[#Impulse=,#ImpulseCustomPath=1]") << "an empty text is written too";

    struct Case
    {
        char const* xml;
        char const* text;
        bool custom;
    } const cases[] = {
        {"<S #=\"1\" #Impulse=\"Reverbs/Room.wav\"/>", "Reverbs/Room.wav", false},
        {"<S #=\"1\" #Impulse=\"/x/y.wav\" #ImpulseCustomPath=\"1\"/>", "/x/y.wav", true},
        {"<S #=\"1\"/>", "Reverbs/Hall 2.wav", false},
        {"<S parameterImpulse=\"Reverbs/Air.wav\"/>", "Reverbs/Air.wav", false},
    };
    for (Case const& c : cases)
    {
        MParameterText loaded;
        Declare(loaded, "Reverbs/Hall 2.wav");
        // Switched on beforehand so that loading has to clear it: three of the four elements carry
        // no custom path attribute and must end with false. The last element lacks the "#" mark
        // and is read by the older-style "parameter" prefix.
        loaded.SetCustomPath(true);
        std::unique_ptr<MXmlItem> element = Parse(c.xml);
        MXmlStore store(*element, false);
        store.StoreNewParameterIDs();
        loaded.Store(store, 0);
        EXPECT_EQ(Text(loaded.GetText()), c.text) << c.xml;
        EXPECT_EQ(loaded.HasCustomPath(), c.custom) << c.xml;
    }
}

TEST_F(TextTest, AutomationOnTheAudioThreadListsNothing)
{
    MParameterText p;
    Declare(p, "Reverbs/Hall 2.wav");
    EventRecorder recorder(p);
    {
        // Within this scope the new ratio must be readable at once, although the file's text is
        // composed later, when GetText runs outside it.
        MRealTimeScope audio;
        EXPECT_TRUE(p.SetParameterEdited(1.0));
        EXPECT_DOUBLE_EQ(p.GetParameterEdited(), 1.0);
    }
    EXPECT_EQ(Text(p.GetText()), "Reverbs/Room.wav") << "the main thread composes the text";
    ServiceEvents();
    EXPECT_EQ(recorder.Take(), "Change");

    // While another thread holds the list, automation waits for nobody.
    MParameterText busy;
    Declare(busy, "Reverbs/Hall 2.wav");
    // Two flags order the threads: held is set only after the lock is entered, so the checks
    // cannot start early, and release keeps the lock taken until they are done.
    std::atomic<bool> held{false}, release{false};
    std::thread holder(
        [&]
        {
            busy.GetLock().Enter();
            held = true;
            while (!release)
                std::this_thread::yield();
            busy.GetLock().Exit();
        });
    while (!held)
        std::this_thread::yield();
    {
        MRealTimeScope audio;
        // The change is refused rather than waited for, and the ratio reads 0.0 although Hall 2
        // sits at 0.25. These checks are EXPECT, since an early return would destroy a thread not
        // yet joined and end the process.
        EXPECT_FALSE(busy.SetParameterEdited(1.0));
        EXPECT_EQ(busy.GetParameterEdited(), 0.0);
    }
    release = true;
    holder.join();
    EXPECT_EQ(Text(busy.GetText()), "Reverbs/Hall 2.wav");
}

} // namespace

} // namespace MParameterTextTestFile

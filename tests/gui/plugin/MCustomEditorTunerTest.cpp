// The editor's "tuner" element: its source checks, the strings from
// "notes", the options it sets on the view, the slot it fills (a second
// element on the same source replacing the first view and its item), and a
// GUI switch while another thread feeds the views as the audio side does.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bitmap/MBitmapRepository.h"
#include "core/MCustomPluginData.h"
#include "core/MTunerViewSlot.h"
#include "events/MTryLocker.h"
#include "plugin/MCustomEditor.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestTexturedStyle.h"
#include "tuner/MPolyTunerViewWithProcessors.h"
#include "xml/MXmlItem.h"

namespace MCustomEditorTunerTest
{
using Data = MAudioPlugin::MCustomPluginData;
using View = MPolyTunerViewWithProcessors;

// Each character is narrowed to one char, so a comparison with a literal holds for messages whose
// characters fit in a char.
std::string Text(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// Every test gets its own plug-in, custom data and editor, while the background bitmap sits in the
// global repository and is shared by all of them. The editor is built from gui.root and plugin, so
// it has to go before both.
class TunerElement : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        MPluginGuiInstaller::Install();
        MBitmapRepository& repository = MGlobalBitmapRepository();
        // The repository outlives a single test, so the bitmap is added by the first one that
        // finds the name missing.
        if (repository.Get(MStringT<60>("TunerTestBackground")) == nullptr)
        {
            auto* item = new MBitmapOnDemand;
            item->bitmap.Create({400, 300});
            item->loaded = 1;
            repository.Add(MStringT<60>("TunerTestBackground"), item);
        }
        // D() and Slot() dereference this pointer without a check, so it is set before any test
        // body runs.
        plugin.customPluginData = new Data;
        editor = std::make_unique<MAudioPlugin::MCustomEditor>(gui.root, MStringT<60>("Editor"), plugin);
    }
    void TearDown() override
    {
        // The editor is destroyed here rather than with the members, so that it is gone before the
        // base class tears down.
        editor.reset();
        CoreTest::TearDown();
    }
    // Wraps the control elements in a root with a valid background, loads that into the one editor
    // and turns an MException into its text; an empty result means the load succeeded.
    std::string Load(std::string const& controls)
    {
        // The editor gets a raw pointer to the tree, so the tree is kept until the fixture ends.
        // Growing the vector moves the owning pointers and leaves the trees at their addresses.
        parsed.push_back(
            MTestTexturedStyle::ParseXml("<plugin Background='TunerTestBackground'>" + controls + "</plugin>"));
        try
        {
            editor->Load(parsed.back().get());
        }
        catch (MException const& failure)
        {
            return Text(failure.GetMessage());
        }
        return std::string();
    }
    Data& D() { return *plugin.customPluginData; }
    // Sources count from 1 and slots from 0: source 16 is tunerViews[15]. The result is null while
    // the slot is empty, and source must not be 0.
    View* Slot(int source) { return D().tunerViews[source - 1].Get(); }

    MTestGui gui;
    CorePlugin plugin;
    std::vector<std::unique_ptr<MXmlItem>> parsed;
    std::unique_ptr<MAudioPlugin::MCustomEditor> editor;
};

TEST_F(TunerElement, TheSourceIsRequiredAndLiesIn1To16)
{
    struct Case
    {
        char const* attributes;
        char const* error; // "" when it loads
    };
    for (Case c :
         {Case{"source='16'", ""}, Case{"source='1'", ""}, Case{"source='0'", "Tuner has invalid source."},
          Case{"source='17'", "Tuner has invalid source."}, Case{"", "Could not find required attribute (source)."}})
    {
        // An error raised for an element comes back with a prefix naming its target (t) and type;
        // an empty error in the table expects no text at all.
        std::string const expected =
            *c.error == 0 ? "" : std::string("Error loading control t of type tuner.\n\nError: ") + c.error;
        EXPECT_EQ(Load(std::string("<control type='tuner' target='t' size='30,20' ") + c.attributes + "/>"), expected)
            << c.attributes;
    }
    // These checks run after all five loads, so the views of the first two must survive the later
    // loads, the failing ones included.
    EXPECT_NE(Slot(16), nullptr);
    EXPECT_NE(Slot(1), nullptr);
}

TEST_F(TunerElement, AViewWithItsOptionsFillsTheSlot)
{
    ASSERT_EQ(Load("<control type='tuner' source='3' pos='10,20' size='30,40' sortindex='5' static='1'/>"), "");
    View* view = Slot(3);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->ID.IsEmpty());
    EXPECT_EQ(view->flags.load(), 0x1e) << "own fonts, click, on, automatic; rows";
    EXPECT_EQ(view->ControlType, MControlType::NoBackground);
    // The element has sortindex 5 and static 1, yet the view keeps index 0 and still takes the
    // mouse: a tuner does not take over these common attributes.
    EXPECT_EQ(view->SortIndex, 0);
    EXPECT_FALSE(view->Has(MControl::ControlFlag::MouseTransparent));
    ASSERT_EQ(editor->items.GetCount(), 1);
    EXPECT_EQ(editor->items[0].control, view);
    EXPECT_EQ(editor->items[0].scale, nullptr);
    EXPECT_EQ(editor->items[0].topLeft.x, 10);
    // Corners are inclusive: top 20 plus height 40 gives a last row of 59.
    EXPECT_EQ(editor->items[0].bottomRight.y, 59);
    EXPECT_EQ(D().analyzersActive, 1);
    // The default strings of a guitar, and the poly tuner shown.
    int const defaults[8] = {-1, 40, 45, 50, 55, 59, 64, -1};
    // Pitches are MIDI note numbers, 40 being E2 and 64 E4; -1 marks a string without a note.
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(view->polyTunerProcessor.stringPitches[s], defaults[s]) << s;
    EXPECT_FALSE(view->IsFlag(MPolyTunerView::NoteViewOnly));
}

TEST_F(TunerElement, NotesFillTheFirstSixStringsAndPolytunerZeroShowsTheNoteView)
{
    ASSERT_EQ(Load("<control type='tuner' source='2' notes='38,-1,50,55,59,64,70,71' polytuner='0'/>"
                   "<control type='tuner' source='4' polytuner='1'/>"),
              "");
    View* view = Slot(2);
    ASSERT_NE(view, nullptr);
    // Six parts into strings 0 to 5; string 6 keeps its E4, string 7 none.
    int const expected[8] = {38, -1, 50, 55, 59, 64, 64, -1};
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(view->polyTunerProcessor.stringPitches[s], expected[s]) << s;
    // Note 38 lies 31 semitones below A4 (69), which gives about 73.4 Hz. A string with pitch -1
    // gets the frequency -1 instead of a value from this formula.
    EXPECT_NEAR(view->polyTunerProcessor.stringFrequencies[0], 440 * std::exp2((38 - 69) / 12.0), 1e-9);
    EXPECT_EQ(view->polyTunerProcessor.stringFrequencies[1], -1);
    EXPECT_TRUE(view->IsFlag(MPolyTunerView::NoteViewOnly));
    EXPECT_FALSE(Slot(4)->IsFlag(MPolyTunerView::NoteViewOnly));
}

TEST_F(TunerElement, ASecondElementOnASourceReplacesTheViewAndItsItem)
{
    ASSERT_EQ(Load("<control type='tuner' source='5' size='10,10'/><control type='tuner' source='5' pos='50,0' "
                   "size='10,10'/>"),
              "");
    View* view = Slot(5);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(editor->items.GetCount(), 1);
    EXPECT_EQ(editor->items[0].control, view);
    // The first element has no pos, so a left edge of 50 shows that the remaining item is the
    // second one's.
    EXPECT_EQ(editor->items[0].topLeft.x, 50);
    EXPECT_EQ(editor->SubControls.GetCount(), 1);
}

TEST_F(TunerElement, TheCustomAnalyzersPrepareTheViewsForTheRate)
{
    // The load prepares what it made for the plug-in's rate.
    plugin.sampleRate = 96000;
    ASSERT_EQ(Load("<control type='tuner' source='7' size='30,20'/>"), "");
    View* view = Slot(7);
    ASSERT_NE(view, nullptr);
    // The frame follows the rate: 8192 samples at 96000 and 4096 at 44100 both last roughly 90 ms.
    // The poly tuner's frame is four times as long in both cases.
    EXPECT_EQ(view->tuner.frameSize, 8192);
    EXPECT_EQ(view->polyTunerProcessor.frameSize, 32768);
    // The view's reference goes into both tuners.
    view->referenceFrequency = 442;
    plugin.sampleRate = 44100;
    plugin.InitializeCustomAnalyzers(0);
    EXPECT_EQ(view->tuner.referenceFrequency, 442);
    EXPECT_EQ(view->polyTunerProcessor.referenceFrequency, 442);
    // String 6 has the default note 64, five semitones below A4, so a reference of 442 gives about
    // 331.1 Hz.
    EXPECT_NEAR(view->polyTunerProcessor.stringFrequencies[6], 442 * std::exp2(-5 / 12.0), 1e-9);
    EXPECT_EQ(view->tuner.frameSize, 4096);
    EXPECT_EQ(view->polyTunerProcessor.frameSize, 16384);
}

TEST_F(TunerElement, AGuiSwitchWhileTheAudioSideFeedsTheViews)
{
    parsed.push_back(MTestTexturedStyle::ParseXml(
        "<plugin GUICount='2'>"
        "<GUI0 Background='TunerTestBackground'><control type='tuner' source='1' size='30,20'/></GUI0>"
        "<GUI1 Background='TunerTestBackground'><control type='tuner' source='1' size='30,20'/>"
        "<control type='tuner' source='2' polytuner='0' size='30,20'/></GUI1></plugin>"));
    MXmlItem configuration(MStringT<60>("Configuration"));
    plugin.SaveGlobalConfiguration(configuration);
    // Load(nullptr) is handed no definition, so the tree with both GUIs is first copied into the
    // XML part of the custom data; the slots and the lock beside it are not assigned.
    static_cast<MXmlItem&>(D()) = *parsed.back();
    ASSERT_NO_THROW(editor->Load(nullptr));
    // GUI0 comes first and has no source 2, hence the null check. No lock is needed because the
    // audio thread has not started.
    for (int source : {1, 2})
        if (View* view = Slot(source))
            view->InitializeProcessors(48000);
    // The audio side: under the custom data's lock, tried and never
    // waited for, one block for each view there is.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // The thread uses locals and the fixture by reference, and destroying a joinable std::thread
    // ends the program, so nothing from here to the join may leave the test early.
    std::thread audio(
        [&]
        {
            std::vector<float> block(64, 0.0f);
            for (int n = 0; !stop.load(); ++n)
            {
                // The phase runs on from block to block, about 458 Hz at a rate of 48000. A failed
                // try for the lock also advances n, so the sine then skips a block.
                for (int i = 0; i < 64; ++i)
                    block[size_t(i)] = float(0.3 * std::sin(0.06 * (n * 64 + i)));
                MTryLockerOf<MLock> lock(D().analyzerLock);
                if (!lock.IsHolding())
                    continue;
                // The slots are read afresh under the lock for each block, so no view pointer is
                // carried over a GUI switch.
                for (int s = 0; s < Data::AnalyzerCount; ++s)
                    if (View* view = D().tunerViews[s].Get())
                        MTunerViewServices::Installed.Get()->Feed(*view, block.data(), 64);
                blocks.fetch_add(1);
            }
        });
    MOnNotifyParams note(nullptr, editor.get());
    for (int round = 0; round < 4; ++round)
    {
        editor->OnSwitchGUIHandler(note);
        ServiceEvents();
        // The new views come unprepared: the plug-in has no rate here.
        MLockerT<1> lock(D().analyzerLock);
        // The lock is held here so that no block is fed to a view while its processors are being
        // set up.
        for (int source : {1, 2})
            if (View* view = Slot(source))
                view->InitializeProcessors(48000);
    }
    // The four switches may be over before the thread has fed much, so the test waits for 100
    // blocks. The last round's lock is already released; held here, it would keep the count from
    // rising and the loop from ending.
    while (blocks.load() < 100)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_NE(Slot(1), nullptr);
    // Either GUI may be the final one: GUI0 leaves one item, GUI1 two, and source 1 is in both.
    EXPECT_EQ(editor->items.GetCount(), Slot(2) != nullptr ? 2 : 1);
}

} // namespace MCustomEditorTunerTest

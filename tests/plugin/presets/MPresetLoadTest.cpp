// Handing a stored preset to its owner: what a counting owner receives from
// packed and unpacked presets, the preset mark around its call, its refusal
// and its exceptions, the notification and the owner control's re-measure.

#include "PresetTestSupport.h"

#include "MPluginServices.h"
#include "kernel/xml/XmlTestSupport.h"
#include "streams/MMemoryStream.h"

#include <memory>
#include <optional>
#include <stdexcept>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPresetLoadTestFile
{

namespace
{

using namespace PresetTest;

// Fills a stream with the text and reads a document from it. The result has no parent, so it is
// its own root, and each call gives a test a tree that it may mark or pack freely.
std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, xml);
    auto document = std::make_unique<MXmlItem>();
    document->LoadXML(stream);
    return document;
}

// Saves the element in its binary form and returns the bytes. The tests take this text before and
// after a load; equal bytes mean that the load left the stored tree as it was. The preset mark is
// compared on its own beside it.
std::string MBX(MXmlItem const& element)
{
    MMemoryStream stream;
    element.SaveMBX(stream, 0);
    return XmlTest::ContentsText(stream);
}

// An owner that records each load and answers as told.
class CountingOwner : public MPresetBase
{
public:
    // Take returns true and Refuse returns false. Throw raises an MException, which a load treats
    // like a refusal, while ThrowOther raises an exception of another kind, which a load lets
    // through.
    enum Answer
    {
        Take,
        Refuse,
        Throw,
        ThrowOther
    };

    // Records everything before it acts on the answer, so a refusing or throwing owner still shows
    // what it was given. The tree is kept as text, which the test can compare after the call
    // without holding on to the element.
    bool LoadPreset(MXmlItem& preset, MControl* control) override
    {
        ++calls;
        markSeen = preset.GetRoot()->HasPresetMark();
        // True only if the element handed over has no parent, so a preset still sitting inside the
        // database tree would give false.
        givenTop = preset.GetRoot() == &preset;
        received = XmlTest::Dump(preset);
        controlSeen = control;
        if (answer == Throw)
            throw MException("The owner refuses loudly.");
        if (answer == ThrowOther)
            throw std::runtime_error("unexpected");
        return answer == Take;
    }

    Answer answer = Take;
    int calls = 0;
    // This and the fields below keep the values of the latest call only. Tests clear markSeen
    // before a load, so that true cannot be left over from the load before.
    bool markSeen = false;
    bool givenTop = false;
    std::string received;
    MControl* controlSeen = nullptr;
};

// Counts the notifications and the controls they name.
class Listener : public MEventTarget
{
public:
    // Keeps the control of the latest notification. As control also starts as null, a test that
    // expects null must check count too.
    void OnLoaded(MOnNotifyParams& record)
    {
        ++count;
        control = record.GetControl();
    }
    int count = 0;
    MControl* control = nullptr;
};

// What the window system was asked to do.
struct Window
{
    // These statics are shared by all tests of the process, so the fixture sets them back before
    // each test.
    static inline int initialized = 0;
    static inline MControl* last = nullptr;
    // Counts error dialogs and message boxes together: zero means the user was shown neither.
    static inline int shown = 0;
    static void Initialize(MControl& control)
    {
        ++initialized;
        last = &control;
    }
    static void ShowError(MControl*, MStringT<60> const&, MStringT<60> const&) { ++shown; }
    static void ShowMessage(MStringT<60> const&) { ++shown; }
};

// This and the next two types stand in for plugin services and pass each call on to the counters
// in Window, so that a test opens no real window.
struct WindowControls final : MPluginControlServices
{
    void InitializeWindow(MControl& window) override { Window::Initialize(window); }
};
struct WindowDialogs final : MPluginDialogs
{
    void ShowError(MControl* parent, MStringT<60> const& text, MStringT<60> const& name) override
    {
        Window::ShowError(parent, text, name);
    }
};
struct WindowMessages final : MPluginMessages
{
    // Answers at once, so a message box cannot stall the run.
    bool ShowMessageBox(MStringT<60> const& text) override
    {
        Window::ShowMessage(text);
        return true;
    }
};

class PresetLoadTest : public DataHomeTest
{
protected:
    // The replaced services are in place before the manager is bound, so whatever it asks of them
    // from then on is counted. The empty last argument of Initialize lets the name "loads" choose
    // the database file.
    void SetUp() override
    {
        DataHomeTest::SetUp();
        installedControls.emplace(MPluginControlServices::Installed, controls);
        installedDialogs.emplace(MPluginDialogs::Installed, dialogs);
        installedMessages.emplace(MPluginMessages::Installed, messages);
        Window::initialized = 0;
        Window::last = nullptr;
        Window::shown = 0;
        manager.Initialize(owner, MStringT<60>("loads"), control, MStringT<60>());
        manager.onPresetLoaded.Add(&listener, &Listener::OnLoaded);
    }
    // Ends the replacements in the reverse order of their installation, while the service objects
    // they refer to still exist, and only then lets the base class finish.
    void TearDown() override
    {
        installedMessages.reset();
        installedDialogs.reset();
        installedControls.reset();
        DataHomeTest::TearDown();
    }

    // A stand-in for the owner control: the core only passes it on.
    alignas(8) char controlBytes[8] = {};
    // Only the address is used, for passing on and comparing. No control object lives there, so
    // nothing may be called through this pointer.
    MControl* const control = reinterpret_cast<MControl*>(controlBytes);
    CountingOwner owner;
    Listener listener;
    MPresetManager manager;
    WindowControls controls;
    WindowDialogs dialogs;
    WindowMessages messages;
    // Optional, so that a replacement starts in SetUp and ends in TearDown. These members stand
    // after the services they refer to and are therefore destroyed before them.
    std::optional<MScopedService<MPluginControlServices>> installedControls;
    std::optional<MScopedService<MPluginDialogs>> installedDialogs;
    std::optional<MScopedService<MPluginMessages>> installedMessages;
};

// The preset has its own SharedAttribute0 but no SharedAttribute1, while its folder has both, so
// one load shows an attribute that is kept and one that is filled in from the folder.
char const* const Database = "<loadspresets>"
                             "<Directory Name=\"F\" SharedAttribute0=\"folder 0\" SharedAttribute1=\"folder 1\">"
                             "<preset name=\"P\" info=\"about\" SharedAttribute0=\"own 0\" Hue=\"5\">"
                             "<state Mode=\"2\"><Point X=\"1\"/></state></preset>"
                             "</Directory></loadspresets>";

TEST_F(PresetLoadTest, PackedAndUnpackedPresetsReachTheOwnerAlike)
{
    // SharedAttribute0 stays "own 0" because the preset has it; SharedAttribute1 is missing there,
    // so "folder 1" is added behind the preset's own attributes.
    std::string const expected = "preset[name=P,info=about,SharedAttribute0=own 0,Hue=5,SharedAttribute1=folder 1]"
                                 "{state[Mode=2]{Point[X=1]}}";
    // Two marks times two forms make four loads, which is the number of owner calls expected at
    // the end.
    for (bool mark : {false, true})
    {
        auto const document = Parse(Database);
        document->SetPresetMark(mark);
        MXmlItem& folder = *document->GetFirstSubItem();
        std::vector<std::string> received;
        for (bool packed : {false, true})
        {
            if (packed)
            {
                // Must have packed something, or the second round would only repeat the unpacked
                // case.
                ASSERT_GT(MPresetManager::Compress(*document), 0);
            }
            // Fetched after the packing, as is the copy of the bytes below, so the comparison
            // shows the effect of the load alone.
            MXmlItem& stored = *folder.GetFirstSubItem();
            std::string const before = MBX(*document);
            owner.markSeen = false;
            // The counters run on through all four loads, so each round checks the increase and
            // not the total.
            int const events = listener.count;
            int const measures = Window::initialized;
            // The asking control is null here, yet the notification and the measuring name the
            // owner control: the two are separate.
            EXPECT_TRUE(manager.LoadPreset(stored, nullptr));
            received.push_back(owner.received);
            EXPECT_TRUE(owner.markSeen) << "the preset mark on the top element during the call";
            EXPECT_TRUE(owner.givenTop) << "a document of its own";
            EXPECT_EQ(owner.controlSeen, nullptr);
            EXPECT_EQ(MBX(*document), before) << "the database is left as it was";
            // The owner sees a marked document in both rounds, whereas the database keeps the mark
            // it had, set or not.
            EXPECT_EQ(document->HasPresetMark(), mark);
            EXPECT_EQ(listener.count, events + 1);
            EXPECT_EQ(listener.control, control) << "the owner control notifies";
            EXPECT_EQ(Window::initialized, measures + 1);
            EXPECT_EQ(Window::last, control);
        }
        EXPECT_EQ(received[0], expected);
        EXPECT_EQ(received[1], expected);
    }
    EXPECT_EQ(owner.calls, 4);
    EXPECT_EQ(Window::shown, 0);
}

TEST_F(PresetLoadTest, ARefusalOrAnExceptionOfTheOwnerEndsTheLoadQuietly)
{
    auto const document = Parse(Database);
    MXmlItem& stored = *document->GetFirstSubItem()->GetFirstSubItem();
    std::string const before = MBX(*document);
    // Both answers give false, and the owner is reached each time: the load is refused by the
    // owner, not before it.
    for (CountingOwner::Answer answer : {CountingOwner::Refuse, CountingOwner::Throw})
    {
        owner.answer = answer;
        owner.markSeen = false;
        EXPECT_FALSE(manager.LoadPreset(stored, control)) << answer;
        EXPECT_TRUE(owner.markSeen);
        EXPECT_EQ(owner.controlSeen, control) << "the asking control is passed on";
    }
    EXPECT_EQ(owner.calls, 2);
    EXPECT_EQ(listener.count, 0) << "no notification";
    EXPECT_EQ(Window::initialized, 0) << "no re-measure";
    EXPECT_EQ(Window::shown, 0) << "the owner's MException is not shown";
    EXPECT_EQ(MBX(*document), before);

    // An exception of another kind leaves LoadPreset, and even then there is no notification and
    // the database keeps its bytes.
    owner.answer = CountingOwner::ThrowOther;
    EXPECT_THROW(manager.LoadPreset(stored, control), std::runtime_error) << "only MException means no";
    EXPECT_EQ(listener.count, 0);
    EXPECT_EQ(MBX(*document), before);
}

TEST_F(PresetLoadTest, NothingReachesTheOwnerOfAnUnboundManagerOrFromAnUnreadableValue)
{
    auto const document = Parse(Database);
    MXmlItem& stored = *document->GetFirstSubItem()->GetFirstSubItem();
    MPresetManager unbound;
    EXPECT_FALSE(unbound.LoadPreset(stored, control)) << "never bound";
    // With both the name and the path empty, Initialize leaves the manager unbound.
    unbound.Initialize(owner, MStringT<60>(), control, MStringT<60>());
    EXPECT_FALSE(unbound.LoadPreset(stored, control)) << "bound to nothing";

    // Made by hand: the attribute says that the preset is packed, but the four bytes of its value
    // are no document. Unpacking therefore fails before the owner is called.
    MXmlItem broken("preset");
    broken.SetAttribute(MStringT<60>("name"), MVariant("Broken"));
    broken.SetAttribute(MStringT<60>("compressed"), MVariant("1"));
    broken.GetValue().SetBuffer("MBX?", 4, 0);
    // ErrorOf gives "<no exception>" when nothing is thrown, so this asks for an error without
    // fixing its wording.
    EXPECT_NE(ErrorOf([&] { manager.LoadPreset(broken, control); }), "<no exception>")
        << "the reader's MException passes on";
    EXPECT_EQ(owner.calls, 0);
    EXPECT_EQ(listener.count, 0);
    EXPECT_EQ(Window::initialized, 0);
}

TEST_F(PresetLoadTest, WithoutAnOwnerControlTheLoadNotifiesAndMeasuresNothing)
{
    // Binds the same database again without an owner control; the listener added in SetUp stays
    // connected. The asking control given to the load does not take the place of the missing one.
    manager.Initialize(owner, MStringT<60>("loads"), nullptr, MStringT<60>());
    auto const document = Parse(Database);
    EXPECT_TRUE(manager.LoadPreset(*document->GetFirstSubItem()->GetFirstSubItem(), control));
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.control, nullptr);
    EXPECT_EQ(Window::initialized, 0);
}

} // namespace

} // namespace MPresetLoadTestFile

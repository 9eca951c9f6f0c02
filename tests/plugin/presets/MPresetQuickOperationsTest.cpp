// The preset manager's quick operations: stepping, random selection against
// an independent generator, replacing and adding presets through an owner
// that writes, refuses or throws, the clipboard through recording hooks,
// and the handlers that buttons reach them by.

#include "PresetTestSupport.h"

#include "MPluginServices.h"
#include "common/MRand.h"
#include "kernel/xml/XmlTestSupport.h"
#include "streams/MMemoryStream.h"

#include <optional>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace QuickOperationsTest
{

using namespace PresetTest;

// The standard output of a run of the reference script.
std::string Reference(std::string const& arguments)
{
    return ScriptOutput("quick_operations_reference.py", arguments);
}

// Reads whole numbers separated by blanks and stops at the first token that is not one. Output
// such as an error message therefore gives an empty list, and a caller that uses at(0) gets an
// exception instead of a made-up number.
std::vector<long long> Numbers(std::string const& line)
{
    std::vector<long long> numbers;
    std::istringstream in(line);
    long long n;
    while (in >> n)
        numbers.push_back(n);
    return numbers;
}

// An owner that writes a marker, refuses or throws, and records what it
// was given.
class QuickOwner : public MPresetBase
{
public:
    // One set of answers serves both directions. SavePreset tells all four apart, while LoadPreset
    // throws only for Throw and takes the preset only for Write, so ThrowOther acts as a plain
    // refusal when loading.
    enum Answer
    {
        Write,
        Refuse,
        Throw,
        ThrowOther
    };

    // Records the call before it answers, so a test can check what the manager passed even when
    // the answer is a refusal or an exception.
    bool SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name) override
    {
        ++saves;
        savedNumber = number;
        savedSilent = silent;
        savedName = Text(name);
        savedControl = &control;
        // The mark is read from the root of the tree the preset hangs in. Together with the
        // missing parent recorded below, it shows that the owner wrote into a separate element and
        // not into the manager's document.
        savedMark = preset.GetRoot()->HasPresetMark();
        savedFreeStanding = preset.GetParent() == nullptr;
        // The dump has to come before the writing below. It holds the element as the manager
        // handed it over, without the marker and the state child.
        savedGiven = XmlTest::Dump(preset);
        if (saveAnswer == Throw)
            throw MException("The owner cannot save.");
        if (saveAnswer == ThrowOther)
            throw std::runtime_error("unexpected");
        if (saveAnswer == Refuse)
            return false;
        // The window's values are set only for a call that is not silent. A test that finds
        // "Asked" after a silent call knows that the name came from the manager's own naming step.
        if (silent == 0)
        {
            // What the naming window would have set.
            preset.SetAttribute(MStringT<60>("name"), MVariant("Asked"));
            preset.SetAttribute(MStringT<60>("info"), MVariant("asked info"));
        }
        // Written content dumps as Marker=M1 followed by {state[Level=7]}. The attribute and the
        // child together show that both the element's attributes and its tree reach the file or
        // the clipboard.
        preset.SetAttribute(MStringT<60>("Marker"), MVariant(M(marker)));
        preset.AddSubItem(MStringT<60>("state"))->SetAttribute(MStringT<60>("Level"), MVariant(7));
        return true;
    }

    // Counts and records a load before answering, so an unchanged count proves that the manager
    // stopped before it reached the owner.
    bool LoadPreset(MXmlItem& preset, MControl* control) override
    {
        ++loads;
        loadedName = Text(preset.GetAttribute(MStringT<60>("name"), MStringT<60>()));
        loaded = XmlTest::Dump(preset);
        loadControl = control;
        if (loadAnswer == Throw)
            throw MException("The owner cannot load.");
        // Only Write takes the preset. A refusal is a false return, which callers of the manager
        // can tell from the exception above only by what the manager makes of it.
        return loadAnswer == Write;
    }

    Answer saveAnswer = Write;
    Answer loadAnswer = Write;
    // A test changes this between two replacements to tell the second written content from the
    // first.
    std::string marker = "M1";
    int saves = 0, loads = 0, savedNumber = -1;
    // Starts at a value that equals neither 0 nor 1, so a check of the silent flag fails if the
    // owner was not called at all. The number above starts at -1 for the same reason.
    char savedSilent = -1;
    bool savedMark = false, savedFreeStanding = false;
    std::string savedName, savedGiven, loadedName, loaded;
    MControl* savedControl = nullptr;
    MControl* loadControl = nullptr;
};

// What the GUI library was asked to do.
struct Gui
{
    // The records are static because the fatal exception observer is a plain function without an
    // object. They outlive a test, so a count is only meaningful after Reset or against a value
    // taken just before the call.
    static inline int buttons = 0;
    static inline int updates = 0;
    static inline int destroyed = 0;
    static inline int measured = 0;
    static inline int windows = 0;
    // Holds -1 until a window is shown, which keeps "not shown" apart from "shown with modal 0".
    static inline char windowModal = -1;
    static inline MControl* windowControl = nullptr;
    static inline char menuAnswer = 0;
    static inline int menus = 0;
    static inline char menuWithEdit = -1;
    // The answer of both clipboard directions. Clearing it makes setting and reading fail while
    // the text and the count are still recorded.
    static inline bool clipboardThere = true;
    static inline std::string clipboard;
    static inline int clipboardSets = 0;
    static inline std::vector<std::string> errors;
    static inline std::vector<std::string> errorNames;
    static inline std::vector<MControl*> errorControls;
    static inline std::vector<std::string> fatal;

    // Has to cover each field above, since one that was left out would carry its value into the
    // next test. A test may also call it between its cases to start counting from zero.
    static void Reset()
    {
        buttons = updates = destroyed = measured = windows = menus = clipboardSets = 0;
        windowModal = menuWithEdit = -1;
        windowControl = nullptr;
        menuAnswer = 0;
        clipboardThere = true;
        clipboard.clear();
        errors.clear();
        errorNames.clear();
        errorControls.clear();
        fatal.clear();
    }
    static int GetButtons(MControl&) { return buttons; }
    static void UpdatePresetName(MPresetManager&) { ++updates; }
    static void Destroy(MPresetManager::MPresetWindow*) { ++destroyed; }
    static void Measure(MControl&) { ++measured; }
    static void ShowWindow(MPresetManager&, MControl& control, char modal)
    {
        ++windows;
        windowControl = &control;
        windowModal = modal;
    }
    static char ShowMenu(MPresetManager&, MControl&, char withEdit)
    {
        ++menus;
        menuWithEdit = withEdit;
        return menuAnswer;
    }
    static bool SetClipboard(MStringT<60> const& text)
    {
        // Counts attempts and not successes: a copy that reaches a clipboard which refuses still
        // adds one, while a copy that gave up earlier adds none.
        ++clipboardSets;
        clipboard = Text(text);
        return clipboardThere;
    }
    static bool GetClipboard(MStringT<60>& text)
    {
        // The text is filled in even when the answer is false. A paste that ignored the answer
        // would then hand this text to the owner and show up in the owner's load count.
        text = M(clipboard);
        return clipboardThere;
    }
    static void ShowError(MControl* control, MStringT<60> const& text, MStringT<60> const& name)
    {
        errors.push_back(Text(text));
        errorNames.push_back(Text(name));
        errorControls.push_back(control);
    }
    static void Fatal(MStringT<60> const& text) { fatal.push_back(Text(text)); }
};

// Counts the manager's notifications and the controls they name.
class Notices : public MEventTarget
{
public:
    void OnLoaded(MOnNotifyParams& record)
    {
        ++loaded;
        loadedControl = record.GetControl();
    }
    void OnRandom(MOnNotifyParams& record)
    {
        ++random;
        randomControl = record.GetControl();
    }
    int loaded = 0, random = 0;
    MControl* loadedControl = nullptr;
    // Starts at a pointer that is not null, because the expected result is null. A null here after
    // a selection can then only come from the event itself.
    MControl* randomControl = reinterpret_cast<MControl*>(1);
};

// Binds one manager to the database "quick" in the test's data folder, with a recording owner,
// recording event handlers and recording services for GUI, controls and dialogs. A test writes the
// file with Database, picks the current preset with SetCurrent, runs an operation, then looks at
// the records and rereads the file through StoredContent or StoredAttributes.
class QuickPresetOperations : public DataHomeTest
{
protected:
    void SetUp() override
    {
        DataHomeTest::SetUp();
        Gui::Reset();
        // The scoped services last as long as the optionals hold them, so the replacements stay in
        // place for the whole test and not only for SetUp.
        installedGui.emplace(MPresetManagerGui::Installed, presetGui);
        installedControls.emplace(MPluginControlServices::Installed, controls);
        installedDialogs.emplace(MPluginDialogs::Installed, dialogs);
        previousObserver = MSetFatalExceptionObserver(&Gui::Fatal);
        // The generator is global to the process and some tests seed it. Its state is kept here so
        // that TearDown can put it back and later tests are not affected by these.
        seed = MRandT<MRandBase, unsigned int>::Global.GetSeed();
        manager.Initialize(owner, MStringT<60>("quick"), ownerControl, MStringT<60>());
        manager.onPresetLoaded.Add(&notices, &Notices::OnLoaded);
        manager.onRandomPresetSelected.Add(&notices, &Notices::OnRandom);
    }
    // Undoes SetUp in reverse: the services go first, then the observer and the seed, and the base
    // class comes last. Resetting an optional that a test has already emptied does nothing.
    void TearDown() override
    {
        installedDialogs.reset();
        installedControls.reset();
        installedGui.reset();
        MSetFatalExceptionObserver(previousObserver);
        MRandT<MRandBase, unsigned int>::Global.SetSeed(seed);
        DataHomeTest::TearDown();
    }

    // The database file as text XML; the first reading packs it.
    void Database(std::string const& presets) { WriteBytes(File(), "<quickpresets>" + presets + "</quickpresets>"); }
    std::string File() const { return Data("quick.presets"); }
    // Writes the identifier directly, without a check that such a preset exists, so a test can
    // start from a missing one such as "Gone". The name "before" matches no stored preset, which
    // shows whether an operation updated the name too.
    void SetCurrent(std::string const& id)
    {
        manager.GetCurrentPreset().currentPresetID = M(id);
        manager.GetCurrentPreset().currentPresetName = M("before");
    }
    std::string CurrentID() { return Text(manager.GetCurrentPreset().currentPresetID); }
    std::string CurrentName() { return Text(manager.GetCurrentPreset().currentPresetName); }
    // A preset window for the manager to destroy.
    void OpenWindow() { manager.SetPresetWindow(reinterpret_cast<MPresetManager::MPresetWindow*>(windowBytes)); }
    // The full content of the stored preset of that identifier, as a fresh
    // manager reads it.
    std::string StoredContent(std::string const& id)
    {
        // A separate manager loads the file, so the result reflects what was saved and not what
        // the tested manager still holds in memory.
        MPresetManager reader;
        reader.Initialize(owner, MStringT<60>("quick"), nullptr, MStringT<60>());
        reader.LoadXML();
        MPointerList<MXmlItem, 0> list;
        // With 0 as the last argument the list includes the randomizer folders, which lets a test
        // look up "Randomizer~R1" here although stepping leaves that preset out.
        MPresetManager::GetPresetList(reader.GetDocument(), list, 0);
        int const index = MPresetManager::GetPresetIndexByID(reader.GetDocument(), list, M(id));
        // A missing preset gives a text that no dump equals, so a test can state an absence with
        // the same comparison it uses for content.
        if (index < 0)
            return "<missing>";
        MXmlItem content;
        // Unpacks a packed preset, so the dump shows the attributes and children the owner wrote
        // whichever way the file stores them.
        MPresetManager::LoadPresetXML(*list[index], content);
        return XmlTest::Dump(content);
    }
    // Shows the element as it stands in the file, without unpacking. Only the name and the
    // attributes are copied, so compressed=1 is visible and the packed value stays out of the
    // dump.
    std::string StoredAttributes(std::string const& id)
    {
        MPresetManager reader;
        reader.Initialize(owner, MStringT<60>("quick"), nullptr, MStringT<60>());
        reader.LoadXML();
        MPointerList<MXmlItem, 0> list;
        MPresetManager::GetPresetList(reader.GetDocument(), list, 0);
        int const index = MPresetManager::GetPresetIndexByID(reader.GetDocument(), list, M(id));
        if (index < 0)
            return "<missing>";
        MXmlItem copy(list[index]->GetName());
        for (MAttribute const* a = list[index]->GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
            copy.SetAttribute(a->GetName(), a->GetValue());
        return XmlTest::Dump(copy);
    }

    // The preset managers' GUI the tests see: Gui's records.
    struct PresetGui final : MPresetManagerGui
    {
        void UpdatePresetName(MPresetManager& manager) override { Gui::UpdatePresetName(manager); }
        void DestroyPresetWindow(MPresetManager::MPresetWindow* window) override { Gui::Destroy(window); }
        void ShowPresetWindow(MPresetManager& manager, MControl& control, char modal) override
        {
            Gui::ShowWindow(manager, control, modal);
        }
        char ShowRootMenu(MPresetManager& manager, MControl& control, char withEdit) override
        {
            return Gui::ShowMenu(manager, control, withEdit);
        }
        int GetButtons(MControl& control) override { return Gui::GetButtons(control); }
        bool SetClipboardText(MStringT<60> const& text) override { return Gui::SetClipboard(text); }
        bool GetClipboardText(MStringT<60>& text) override { return Gui::GetClipboard(text); }
    } presetGui;
    // An optional, so that a test can drop the GUI halfway through and run the same manager
    // without one.
    std::optional<MScopedService<MPresetManagerGui>> installedGui;
    struct : MPluginControlServices
    {
        void InitializeWindow(MControl& window) override { Gui::Measure(window); }
    } controls;
    std::optional<MScopedService<MPluginControlServices>> installedControls;
    // Has a name, unlike the control services above, because the test of adding derives from it to
    // supply a naming window while keeping this error record.
    struct Dialogs : MPluginDialogs
    {
        void ShowError(MControl* control, MStringT<60> const& text, MStringT<60> const& name) override
        {
            Gui::ShowError(control, text, name);
        }
    } dialogs;
    std::optional<MScopedService<MPluginDialogs>> installedDialogs;
    MFatalExceptionObserver previousObserver = nullptr;
    std::uint64_t seed = 0;

    // Stand-ins for controls: the manager only passes them on.
    alignas(8) char ownerBytes[8] = {};
    alignas(8) char clickedBytes[8] = {};
    // Serves as the address of a preset window, of the manager's "Presets" button and of a caption
    // button. Such pointers may be stored, compared and passed on, but nothing may read through
    // them, as there is no such object behind them.
    alignas(8) char windowBytes[8] = {};
    MControl* const ownerControl = reinterpret_cast<MControl*>(ownerBytes);
    MControl* const clicked = reinterpret_cast<MControl*>(clickedBytes);
    QuickOwner owner;
    Notices notices;
    // Declared last and so destroyed first, while the owner and the event target it was connected
    // to still exist. Moving it above them would reverse that.
    MPresetManager manager;
};

// File order and stepping order differ. The file has A, B, the randomizer's R, F's D and then C,
// while stepping goes A, B, C, F~D: presets of the root come before those in folders, and R is
// left out.
char const* const FourPresets = "<preset name=\"A\"/><preset name=\"B\"/>"
                                "<Directory Name=\"Randomizer\"><preset name=\"R\"/></Directory>"
                                "<Directory Name=\"F\"><preset name=\"D\"/></Directory>"
                                "<preset name=\"C\"/>";

// The expected results follow from wrapping the index by the list's length, with no current preset
// counting as index -1. For the four presets A=0, B=1, C=2, F~D=3: from F~D a step of 7 gives 10,
// which wraps to 2, C; from A a step of -6 wraps to 2, again C. From none, +1 gives 0, A, and -1
// gives -2, which wraps to 2, C. With X and Y alone, -2 wraps to 0, X.
TEST_F(QuickPresetOperations, SteppingWrapsAtBothEndsAndStartsFromTheEdgesWithoutACurrentPreset)
{
    // The flat list without the randomizer folder: A, B, C, F~D.
    struct
    {
        char const* presets;
        char const* current;
        int step;
        char const* id;
        char const* name;
    } const cases[] = {
        {FourPresets, "A", 1, "B", "B"},
        {FourPresets, "C", 1, "F~D", "D"},
        {FourPresets, "F~D", 1, "A", "A"},          // next on the last: the first
        {FourPresets, "A", -1, "F~D", "D"},         // previous on the first: the last
        {FourPresets, "", 1, "A", "A"},             // none: next gives the first
        {FourPresets, "", -1, "C", "C"},            // none: previous the second-to-last
        {FourPresets, "Gone", -1, "C", "C"},        // not found counts as none
        {FourPresets, "Randomizer~R", 1, "A", "A"}, // not in the list stepped through
        {FourPresets, "F~D", 7, "C", "C"},
        {FourPresets, "A", -6, "C", "C"},
        {"<preset name=\"Only\"/>", "", -1, "Only", "Only"},
        {"<preset name=\"Only\"/>", "", 1, "Only", "Only"},
        {"<preset name=\"Only\"/>", "Only", 1, "Only", "Only"},
        {"<preset name=\"X\"/><preset name=\"Y\"/>", "", -1, "X", "X"},
        {"<preset Hue=\"1\"/><preset name=\"N\"/>", "N", 1, "~0", ""}, // nameless: "~" and its position
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(std::string(c.current) + " " + std::to_string(c.step));
        Database(c.presets);
        SetCurrent(c.current);
        // Needed in each round, because a successful step destroys the window and makes the
        // manager forget it. Without it the count of destroyed windows would rise only in the
        // first case.
        OpenWindow();
        // Counts are compared with their values before the step, since the cases share one owner
        // and one set of GUI records.
        int const updates = Gui::updates, destroyed = Gui::destroyed, loads = owner.loads;
        EXPECT_TRUE(manager.LoadNextPreset(clicked, c.step));
        EXPECT_EQ(owner.loads, loads + 1);
        EXPECT_EQ(owner.loadedName, c.name);
        EXPECT_EQ(owner.loadControl, clicked);
        EXPECT_EQ(CurrentID(), c.id);
        EXPECT_EQ(CurrentName(), c.name);
        EXPECT_EQ(Gui::updates, updates + 1);
        EXPECT_EQ(Gui::destroyed, destroyed + 1);
        EXPECT_EQ(manager.GetPresetWindow(), nullptr);
    }
    EXPECT_EQ(notices.random, 0) << "stepping raises no event of its own";
    EXPECT_EQ(notices.loaded, owner.loads) << "each load raised its own";
}

// Walks backwards through three presets, from A to C, then B, then A. The owner refuses C and B
// cannot be unpacked, yet each becomes the current preset. If a failed load left the current
// preset alone, the next step would try the same preset again and could not get past it.
TEST_F(QuickPresetOperations, SteppingRecordsThePresetWhateverTheLoadAnswered)
{
    // B's packed value cannot be read.
    Database("<preset name=\"A\"/><preset name=\"B\" compressed=\"1\">not a document</preset><preset name=\"C\"/>");
    SetCurrent("A");
    owner.loadAnswer = QuickOwner::Refuse;
    EXPECT_TRUE(manager.LoadNextPreset(nullptr, -1));
    EXPECT_EQ(CurrentID(), "C") << "a refused load still moves";
    owner.loadAnswer = QuickOwner::Write;
    int const loads = owner.loads;
    EXPECT_TRUE(manager.LoadNextPreset(nullptr, -1));
    EXPECT_EQ(owner.loads, loads) << "the unreadable value never reaches the owner";
    EXPECT_EQ(CurrentID(), "B");
    EXPECT_EQ(CurrentName(), "B");
    EXPECT_TRUE(manager.LoadNextPreset(nullptr, -1));
    EXPECT_EQ(CurrentID(), "A") << "stepping goes past it";
    EXPECT_EQ(owner.loadedName, "A");
    // Three steps gave two calls of the owner and one event: C was refused, B did not reach the
    // owner, and A was taken.
    EXPECT_EQ(notices.loaded, 1) << "only the taken load notifies";
}

// Stepping and random selection work on the list without randomizer folders, which is empty here,
// while replacing uses the full list. The same current preset is therefore out of reach for the
// first two and valid for the third.
TEST_F(QuickPresetOperations, OnlyRandomizerPresetsLeaveNothingToStepOrDrawButOneToReplace)
{
    Database("<Directory Name=\"Randomizer\"><preset name=\"R1\" info=\"kept\"><old X=\"1\"/></preset></Directory>"
             "<Directory Name=\"Randomizer Multi\"><preset name=\"R2\"/></Directory>");
    // The current preset is set although stepping cannot find it, to show that a failed step or
    // draw leaves it as it was and that the replacement then finds it.
    SetCurrent("Randomizer~R1");
    EXPECT_FALSE(manager.LoadNextPreset(clicked, 1));
    EXPECT_FALSE(manager.LoadNextPreset(clicked, -1));
    EXPECT_FALSE(manager.SelectRandomPreset(clicked));
    EXPECT_EQ(owner.loads, 0);
    EXPECT_EQ(Gui::updates, 0);
    EXPECT_EQ(notices.random, 0);
    EXPECT_EQ(CurrentID(), "Randomizer~R1");
    EXPECT_TRUE(manager.ReplaceCurrentPreset(clicked));
    EXPECT_EQ(owner.savedNumber, 2) << "the list with the randomizer folders";
    // The name and info survive, while the old child with X=1 is gone and the owner's content
    // stands in its place.
    EXPECT_EQ(StoredContent("Randomizer~R1"), "preset[name=R1,info=kept,Marker=M1]{state[Level=7]}");
}

// Covers two ways of having no presets: a manager with an empty database name, and a bound one
// whose file does not exist. Both give the same answers.
TEST_F(QuickPresetOperations, AnEmptyOrUnboundDatabaseDoesNothing)
{
    MPresetManager unbound;
    unbound.Initialize(owner, MStringT<60>(), ownerControl, MStringT<60>());
    for (MPresetManager* m : {&unbound, &manager})
    {
        EXPECT_FALSE(m->LoadNextPreset(clicked, 1));
        EXPECT_FALSE(m->SelectRandomPreset(clicked));
        // With no presets at all a replacement answers false. The "No preset is selected."
        // exception belongs to a list that has presets but not the current one.
        EXPECT_FALSE(m->ReplaceCurrentPreset(clicked));
    }
    EXPECT_FALSE(unbound.ClipboardCopy(*clicked));
    EXPECT_FALSE(unbound.ClipboardPaste(*clicked));
    // Adding to a manager without a database ends before the owner is asked and before anything is
    // put into the document, as the counts and the empty list below show.
    unbound.AddNamedPreset(*clicked, M("Named"));
    unbound.AddPreset(*clicked, M("Asked"));
    EXPECT_EQ(owner.loads + owner.saves, 0);
    EXPECT_EQ(Gui::updates + Gui::clipboardSets, 0);
    // The bound manager did not create its file either: looking for a preset in a missing database
    // leaves it missing.
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(PresetNames(unbound.GetDocument()).empty());
}

// Compares both the presets chosen and the generator's final state with the script. Equal indices
// alone could hide an extra or a missing draw at the end, which the state would reveal.
TEST_F(QuickPresetOperations, RandomSelectionsFollowTheReferenceGenerator)
{
    // Seven presets named A to G, so the letter minus 'A' is the index the script prints: D is 3.
    std::string presets;
    for (char c = 'A'; c <= 'G'; ++c)
        presets += std::string("<preset name=\"") + c + "\"/>";
    Database(presets);
    for (unsigned long long s : {12345ull, 0ull, 281474976710655ull})
    {
        SCOPED_TRACE(s);
        // Each seed starts without a current preset, to match the -1 passed to the script.
        // Otherwise the preset chosen last under the previous seed could cause a redraw that the
        // script does not make.
        SetCurrent("");
        MRandT<MRandBase, unsigned int>::Global.SetSeed(s);
        // The arguments are the seed, the number of presets, the index of the current preset with
        // -1 for none, and the number of selections. The script answers with the indices on one
        // line and the generator's state on the next.
        std::istringstream reference(Reference("draws " + std::to_string(s) + " 7 -1 20"));
        std::string indices, state;
        std::getline(reference, indices);
        std::getline(reference, state);
        std::string loaded;
        int const random = notices.random;
        for (int i = 0; i < 20; ++i)
        {
            OpenWindow();
            // An assertion that ends the test, because after a failed selection the owner's last
            // name could be empty and the index computed from it below would mean nothing.
            ASSERT_TRUE(manager.SelectRandomPreset(clicked));
            EXPECT_EQ(manager.GetPresetWindow(), nullptr);
            loaded += (loaded.empty() ? "" : " ") + std::to_string(owner.loadedName[0] - 'A');
            EXPECT_EQ(CurrentName(), owner.loadedName);
        }
        EXPECT_EQ(loaded, indices);
        EXPECT_EQ(std::to_string(MRandT<MRandBase, unsigned int>::Global.GetSeed()), state);
        EXPECT_EQ(notices.random, random + 20) << "once per selection";
    }
    EXPECT_EQ(notices.randomControl, nullptr) << "the manager is no control";
}

// A draw that hits the current preset is repeated, but the tenth is accepted whatever it gives.
// Without that limit a database with a single preset would draw forever.
TEST_F(QuickPresetOperations, RandomSelectionRedrawsTheCurrentPresetAtMostTenTimes)
{
    // One preset: the second selection draws ten times and reloads it.
    Database("<preset name=\"A\"/>");
    SetCurrent("");
    MRandT<MRandBase, unsigned int>::Global.SetSeed(99);
    // No preset is current yet, so one draw is enough. The next selection finds A current, hits it
    // ten times and takes it, which makes eleven draws in all but only two loads.
    EXPECT_TRUE(manager.SelectRandomPreset(clicked));
    EXPECT_TRUE(manager.SelectRandomPreset(clicked));
    std::istringstream one(Reference("draws 99 1 -1 2"));
    std::string indices, state;
    std::getline(one, indices);
    std::getline(one, state);
    EXPECT_EQ(indices, "0 0");
    EXPECT_EQ(std::to_string(MRandT<MRandBase, unsigned int>::Global.GetSeed()), state) << "1 + 10 draws";
    EXPECT_EQ(owner.loads, 2);

    // Two presets: the other one, unless all ten draws hit the current one.
    Database("<preset name=\"A\"/><preset name=\"B\"/>");
    // The script finds a seed for which all ten draws among two presets give index 0. This reaches
    // the rare case on purpose; an ordinary seed would almost surely leave A within ten draws.
    long long const allHit = Numbers(Reference("all-current 2 0 0")).at(0);
    struct
    {
        long long seed;
        char const* expected;
    } const cases[] = {{allHit, "A"}, {allHit + 1, "B"}, {12345, "B"}};
    for (auto const& c : cases)
    {
        // A is made current again for each seed, since a case that moved to B would otherwise
        // change the start of the next one.
        SetCurrent("A");
        MRandT<MRandBase, unsigned int>::Global.SetSeed(static_cast<std::uint64_t>(c.seed));
        EXPECT_TRUE(manager.SelectRandomPreset(clicked));
        EXPECT_EQ(CurrentID(), c.expected) << c.seed;
        // The script runs the same selection with index 0 as current, so the expected letters in
        // the table are confirmed by the independent generator too.
        std::istringstream reference(Reference("draws " + std::to_string(c.seed) + " 2 0 1"));
        std::getline(reference, indices);
        EXPECT_EQ(indices, c.expected[0] == 'A' ? "0" : "1");
    }
}

// The owner writes into a separate element, and the stored preset is exchanged only after it has
// agreed. Each of the three ways of failing therefore leaves both the file's bytes and the
// readable content as they were.
TEST_F(QuickPresetOperations, AReplacementThatTheOwnerDoesNotWriteLeavesTheFileAsItWas)
{
    Database("<preset name=\"A\" info=\"about\" Favourite=\"1\" Old=\"1\"><old Y=\"2\"/></preset><preset name=\"B\"/>");
    SetCurrent("A");
    // Has to come before the bytes are read: the first loading packs the text file and rewrites
    // it. Bytes taken earlier would differ afterwards even if the replacement changed nothing.
    manager.LoadXML();
    std::string const before = ReadBytes(File());
    std::string const content = StoredContent("A");
    for (QuickOwner::Answer answer : {QuickOwner::Refuse, QuickOwner::Throw, QuickOwner::ThrowOther})
    {
        SCOPED_TRACE(answer);
        owner.saveAnswer = answer;
        // The three failures reach the caller differently: a refusal as false, and both kinds of
        // exception unchanged. The replacement does not turn an exception into a false return.
        if (answer == QuickOwner::Refuse)
            EXPECT_FALSE(manager.ReplaceCurrentPreset(clicked));
        else if (answer == QuickOwner::Throw)
            EXPECT_EQ(ErrorOf([&] { manager.ReplaceCurrentPreset(clicked); }), "The owner cannot save.");
        else
            EXPECT_THROW(manager.ReplaceCurrentPreset(clicked), std::runtime_error);
        EXPECT_EQ(ReadBytes(File()), before) << "byte for byte";
        EXPECT_EQ(StoredContent("A"), content);
    }
    EXPECT_EQ(owner.saves, 3);
    EXPECT_TRUE(owner.savedFreeStanding);
    EXPECT_TRUE(owner.savedMark) << "the owner writes a preset";
    // The unknown attribute Old and the old child are not handed over, only name, info and
    // Favourite.
    EXPECT_EQ(owner.savedGiven, "preset[name=A,info=about,Favourite=1]") << "what a packed preset carries";
}

// The attributes that describe the preset come from the stored element and the rest from the
// owner. Old=1 and the child with Y=2 vanish, although the owner did not remove them itself.
TEST_F(QuickPresetOperations, AReplacementKeepsNameInfoAndFavouriteAndReplacesTheContent)
{
    Database("<preset name=\"A\" info=\"about\" Favourite=\"1\" Old=\"1\"><old Y=\"2\"/></preset><preset name=\"B\"/>");
    SetCurrent("A");
    EXPECT_TRUE(manager.ReplaceCurrentPreset(clicked));
    EXPECT_EQ(owner.savedSilent, 1);
    // The number passed is the count of presets in the list, here A and B.
    EXPECT_EQ(owner.savedNumber, 2);
    EXPECT_EQ(owner.savedName, "");
    EXPECT_EQ(owner.savedControl, clicked);
    EXPECT_EQ(StoredContent("A"), "preset[name=A,info=about,Favourite=1,Marker=M1]{state[Level=7]}");
    // The file holds a packed preset again, with its name, info and favourite mark readable
    // outside the packed value.
    EXPECT_EQ(StoredAttributes("A"), "preset[name=A,info=about,compressed=1,Favourite=1]") << "packed again";
    EXPECT_EQ(PresetNames(manager.GetDocument()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(CurrentID(), "A");

    // Without a clicked control the owner control asks.
    owner.marker = "M2";
    // A second replacement also shows that content does not pile up: M2 takes the place of M1 and
    // there is still one state child.
    EXPECT_TRUE(manager.ReplaceCurrentPreset(nullptr));
    EXPECT_EQ(owner.savedControl, ownerControl);
    EXPECT_EQ(StoredContent("A"), "preset[name=A,info=about,Favourite=1,Marker=M2]{state[Level=7]}");
}

TEST_F(QuickPresetOperations, AReplacementWithoutACurrentPresetFailsWithItsMessage)
{
    Database("<preset name=\"A\"/>");
    // Three ways of having no valid current preset: none set, one that does not exist, and the
    // name of an existing preset under a folder it is not in. The last shows that the folder is
    // part of the identifier.
    for (char const* current : {"", "Gone", "F~A"})
    {
        SetCurrent(current);
        EXPECT_EQ(ErrorOf([&] { manager.ReplaceCurrentPreset(clicked); }), "No preset is selected.") << current;
    }
    EXPECT_EQ(owner.saves, 0);

    // Another instance removed it while the owner wrote: nothing stored.
    SetCurrent("A");
    manager.LoadXML();
    // Rewrites the file inside the save, after the manager has found A and before it stores the
    // result. This places the other instance's change in exactly the gap that the second lookup
    // has to cover.
    struct Remover : QuickOwner
    {
        std::string file;
        bool SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name) override
        {
            WriteBytes(file, "<quickpresets><preset name=\"Z\"/></quickpresets>");
            return QuickOwner::SavePreset(preset, number, control, silent, name);
        }
    } remover;
    remover.file = File();
    manager.Initialize(remover, MStringT<60>("quick"), ownerControl, MStringT<60>());
    EXPECT_EQ(ErrorOf([&] { manager.ReplaceCurrentPreset(clicked); }), "No preset is selected.");
    // Finding Z proves that the owner was reached. The message alone would not, since it is the
    // same one a missing current preset gives before any save.
    EXPECT_EQ(StoredContent("Z"), "preset[name=Z]");
    EXPECT_EQ(StoredContent("A"), "<missing>");
}

// The naming window: answers "Asked" with "asked info", or cancels;
// records the proposal.
struct QuickNaming
{
    // Static like the GUI records, but not part of their Reset, so a test that uses them has to
    // set them itself first.
    static inline bool answer = true;
    static inline int asked = 0;
    static inline std::string proposed;
    static void Ask(MControl&, MStringT<60> const&, MStringT<60> const& text, MStringT<60> const&, MStringT<60> const&,
                    std::function<void(MStringT<60> const&, MStringT<60> const&)> entered)
    {
        // The question is counted and the proposal kept before the answer is looked at, so a
        // cancelled naming leaves a trace too. On acceptance the callback runs before this
        // returns, so the whole add is finished when the manager's call comes back.
        ++asked;
        proposed = Text(text);
        if (answer)
            entered(MStringT<60>("Asked"), MStringT<60>("asked info"));
    }
};

// Goes through a refusal by the owner, a cancelled naming, an accepted naming and an add with a
// given name. The first two must leave the file's bytes alone, and the last two must append one
// preset each.
TEST_F(QuickPresetOperations, AddingStoresOnlyWhatTheOwnerWrote)
{
    // The fixture's errors, with the naming window.
    struct : Dialogs
    {
        void AskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                            MStringT<60> const& infoCaption, MStringT<60> const& info,
                            std::function<void(MStringT<60> const&, MStringT<60> const&)> entered) override
        {
            QuickNaming::Ask(control, caption, text, infoCaption, info, std::move(entered));
        }
    } naming;
    // Takes the place of the fixture's dialogs until it is reset, while errors still reach the
    // shared record through the base class.
    std::optional<MScopedService<MPluginDialogs>> installedNaming(std::in_place, MPluginDialogs::Installed, naming);
    QuickNaming::answer = true;
    QuickNaming::asked = 0;
    Database("<preset name=\"A\"/><Directory Name=\"F\"><preset name=\"B\"/></Directory>");
    // Packs the file before its bytes are taken, so that the comparisons below see only changes
    // made by adding.
    manager.LoadXML();
    std::string const before = ReadBytes(File());
    owner.saveAnswer = QuickOwner::Refuse;
    manager.AddPreset(*clicked, M("Offered"));
    manager.AddNamedPreset(*clicked, M("Given"));
    EXPECT_EQ(ReadBytes(File()), before) << "a refused add stores nothing";
    // One save for each of the two adds. The first was named and then refused, and the second
    // needed no naming.
    EXPECT_EQ(owner.saves, 2);

    QuickNaming::answer = false;
    owner.saveAnswer = QuickOwner::Write;
    manager.AddPreset(*clicked, M("Offered"));
    EXPECT_EQ(ReadBytes(File()), before) << "a cancelled naming stores nothing";
    EXPECT_EQ(owner.saves, 2) << "and asks the owner nothing";

    QuickNaming::answer = true;
    manager.AddPreset(*clicked, M("Offered"));
    EXPECT_EQ(QuickNaming::proposed, "Offered");
    // Refused, cancelled and accepted adds asked once each. Adding with a given name did not open
    // the window.
    EXPECT_EQ(QuickNaming::asked, 3);
    EXPECT_EQ(owner.savedSilent, 1) << "named first, then written silently";
    EXPECT_EQ(owner.savedName, "Asked");
    // A new preset has no list count to pass, unlike a replacement, so the number is 0.
    EXPECT_EQ(owner.savedNumber, 0);
    EXPECT_TRUE(owner.savedFreeStanding);
    EXPECT_TRUE(owner.savedMark);
    // The name and info from the window are already in the element when the owner gets it, so an
    // owner can see what it is about to write.
    EXPECT_EQ(owner.savedGiven, "preset[name=Asked,info=asked info]");
    // The naming window is gone before the next add, which shows that a preset with a given name
    // can be stored without one.
    installedNaming.reset();
    manager.AddNamedPreset(*clicked, M("Given"));
    EXPECT_EQ(owner.savedSilent, 1);
    EXPECT_EQ(owner.savedName, "Given");
    EXPECT_EQ(owner.savedControl, clicked);

    EXPECT_EQ(StoredContent("Asked"), "preset[name=Asked,info=asked info,Marker=M1]{state[Level=7]}");
    // The dumps are compared as text, so the order of attributes counts: the name follows the
    // marker here and comes before it for "Asked".
    EXPECT_EQ(StoredContent("Given"), "preset[Marker=M1,name=Given]{state[Level=7]}");
    MPresetManager reader;
    reader.Initialize(owner, MStringT<60>("quick"), nullptr, MStringT<60>());
    reader.LoadXML();
    EXPECT_EQ(PresetNames(reader.GetDocument()), (std::vector<std::string>{"A", "B", "Asked", "Given"}))
        << "each the last child of the root";
    EXPECT_EQ(Text(reader.GetDocument().GetLastSubItem()->GetAttribute(MStringT<60>("name"), MStringT<60>())), "Given");
}

// The manager holds a document with A alone while the other instance saves "Other". The add has to
// work on the file's present content; saving the document from memory with "Mine" appended would
// lose "Other".
TEST_F(QuickPresetOperations, AnAddKeepsWhatAnotherInstanceSavedMeanwhile)
{
    Database("<preset name=\"A\"/>");
    manager.LoadXML();
    MPresetManager other;
    other.Initialize(owner, MStringT<60>("quick"), nullptr, MStringT<60>());
    other.LoadXML();
    ASSERT_EQ(other.Change(AddPreset{"Other"}), MPresetManager::ChangeResult::Saved);
    manager.AddNamedPreset(*clicked, M("Mine"));
    // The manager's own document has the other instance's preset as well, so memory and file agree
    // after the add.
    EXPECT_EQ(PresetNames(manager.GetDocument()), (std::vector<std::string>{"A", "Other", "Mine"}));
    other.LoadXML();
    EXPECT_EQ(PresetNames(other.GetDocument()), (std::vector<std::string>{"A", "Other", "Mine"}));
}

// A copy asks the owner to write into a bare element named after the database, and then turns that
// element into text. The state comes straight from the owner, so no database file is needed and no
// preset has to be current.
TEST_F(QuickPresetOperations, ACopyIsTheBase64OfTheCompressedDocumentOrWithAltTextXML)
{
    EXPECT_TRUE(manager.ClipboardCopy(*clicked));
    EXPECT_EQ(owner.savedSilent, 1);
    EXPECT_EQ(owner.savedNumber, 0);
    EXPECT_EQ(owner.savedName, "");
    EXPECT_EQ(owner.savedControl, clicked);
    EXPECT_TRUE(owner.savedFreeStanding);
    EXPECT_EQ(owner.savedGiven, "quick") << "named after the database";
    std::string const copy = root + "/clipboard.txt";
    // The text goes through a file because the script takes a path. The script decodes it
    // independently, so an error shared by the manager's writer and reader would still show.
    WriteBytes(copy, Gui::clipboard);
    EXPECT_EQ(Reference("clipboard '" + copy + "'"), "quick\n"
                                                     "  @Marker text \"M1\"\n"
                                                     "  state\n"
                                                     "    @Level int8 7\n");

    // The button value that a copy takes as the alt modifier. It is read at the time of the copy,
    // so setting it here changes only the copies that follow.
    Gui::buttons = 0x20;
    EXPECT_TRUE(manager.ClipboardCopy(*clicked));
    // A search backwards from position 0 can match only at the very start, so this checks that the
    // text begins with the XML declaration.
    EXPECT_EQ(Gui::clipboard.rfind("<?xml", 0), 0u) << Gui::clipboard;
    EXPECT_NE(Gui::clipboard.find("<quick Marker=\"M1\">"), std::string::npos) << Gui::clipboard;
    MMemoryStream stream;
    XmlTest::Fill(stream, Gui::clipboard);
    MXmlItem parsed;
    // Reading the text back shows that it is a complete document with the owner's content, beyond
    // the fragments looked for above.
    parsed.LoadXML(stream);
    EXPECT_EQ(XmlTest::Dump(parsed), "quick[Marker=M1]{state[Level=7]}");
    EXPECT_FALSE(fs::exists(File())) << "the database is not read";
}

// All four cases answer false and show the user nothing. They differ in how far the copy got, by
// the number of clipboard attempts, and in whether the fatal observer heard of it, which happens
// only for an exception that is not an MException.
TEST_F(QuickPresetOperations, ACopyFailsQuietlyOnlyOnAnMException)
{
    struct
    {
        QuickOwner::Answer answer;
        bool clipboardThere;
        int sets;
        std::vector<std::string> fatal;
    } const cases[] = {
        {QuickOwner::Refuse, true, 0, {}},
        {QuickOwner::Throw, true, 0, {}},
        {QuickOwner::ThrowOther, true, 0, {"SYSTEM EXCEPTION! MPresetManager::ClipboardCopy"}},
        {QuickOwner::Write, false, 1, {}},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // The count and the fatal list are compared with absolute values in each case, so the
        // records start empty each time. Reset also makes the clipboard available again, so the
        // case's own setting has to come after it.
        Gui::Reset();
        owner.saveAnswer = c.answer;
        Gui::clipboardThere = c.clipboardThere;
        EXPECT_FALSE(manager.ClipboardCopy(*clicked));
        EXPECT_EQ(Gui::clipboardSets, c.sets);
        EXPECT_EQ(Gui::fatal, c.fatal);
        EXPECT_TRUE(Gui::errors.empty()) << "nothing shown";
    }
    // From here no GUI service is installed. Both operations must give up before they ask the
    // owner, since there would be nowhere to put its state and nothing to read.
    installedGui.reset(); // no GUI, so no clipboard
    int const saves = owner.saves;
    EXPECT_FALSE(manager.ClipboardCopy(*clicked)) << "no clipboard";
    EXPECT_FALSE(manager.ClipboardPaste(*clicked));
    EXPECT_EQ(owner.saves, saves);
    EXPECT_EQ(owner.loads, 0);
}

// A paste recognises the form from the text itself and passes the resulting element to the owner.
// Text that is no document becomes an empty element instead of a failure, which leaves the
// decision to the owner.
TEST_F(QuickPresetOperations, APasteHandsEitherFormOrAnEmptyElementToTheOwner)
{
    std::string const expected = "quick[Marker=M1]{state[Level=7]}";
    for (int buttons : {0, 0x20})
    {
        Gui::buttons = buttons;
        ASSERT_TRUE(manager.ClipboardCopy(*clicked));
        // The modifier is released before the paste, so the text form copied with it has to be
        // recognised without its help.
        Gui::buttons = 0;
        // A made-up identifier is enough, because the check is only that a paste leaves both
        // identifier and name untouched.
        SetCurrent("Kept");
        int const loaded = notices.loaded, measured = Gui::measured;
        EXPECT_TRUE(manager.ClipboardPaste(*clicked)) << buttons;
        EXPECT_EQ(owner.loaded, expected);
        EXPECT_EQ(owner.loadControl, clicked);
        EXPECT_EQ(notices.loaded, loaded + 1);
        EXPECT_EQ(notices.loadedControl, ownerControl) << "the owner control notifies";
        // A taken paste initialises its window once through the control services. A refused one
        // does not, as the next test checks.
        EXPECT_EQ(Gui::measured, measured + 1);
        EXPECT_EQ(CurrentID(), "Kept") << "a paste leaves the current preset";
        EXPECT_EQ(CurrentName(), "before");
    }

    // Another manager's copy in text XML, and text that is no document.
    struct
    {
        char const* text;
        char const* received;
    } const texts[] = {
        {"<MADSR Attack=\"0.5\"/>", "MADSR[Attack=0.5]"},
        {"hello, not a document", ""},
        {"", ""},
        {"$!!!", ""},
    };
    for (auto const& t : texts)
    {
        Gui::clipboard = t.text;
        EXPECT_TRUE(manager.ClipboardPaste(*clicked)) << t.text;
        // An empty dump means an element without name, attributes or children. The owner's record
        // is overwritten by each load, so the empty result is not left over from the case before.
        EXPECT_EQ(owner.loaded, t.received) << t.text;
    }
    EXPECT_FALSE(fs::exists(File())) << "the database is not read";
}

// A refusal and an MException count one load each, while an unavailable clipboard stops the paste
// before the owner. None of them raises the loaded event or initialises a window.
TEST_F(QuickPresetOperations, APasteTheOwnerDoesNotTakeChangesNothing)
{
    Gui::clipboard = "<quick Marker=\"M1\"/>";
    struct
    {
        QuickOwner::Answer answer;
        bool clipboardThere;
        int loads;
    } const cases[] = {{QuickOwner::Refuse, true, 1}, {QuickOwner::Throw, true, 1}, {QuickOwner::Write, false, 0}};
    for (auto const& c : cases)
    {
        // Set back for each case so that the table can give absolute counts.
        owner.loads = 0;
        owner.loadAnswer = c.answer;
        Gui::clipboardThere = c.clipboardThere;
        EXPECT_FALSE(manager.ClipboardPaste(*clicked));
        EXPECT_EQ(owner.loads, c.loads);
    }
    EXPECT_EQ(notices.loaded, 0);
    EXPECT_EQ(Gui::measured, 0);
    EXPECT_TRUE(Gui::fatal.empty());
}

// A control's click as the buttons raise it.
class Button : public MEventTarget
{
public:
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> clicked;
};

// Connects each handler to an event as a button would and fires it, so the test covers the
// handler's signature and the control taken from the event record as well as the operation behind
// it.
TEST_F(QuickPresetOperations, HandlersReachTheirOperationsWithTheClickedControl)
{
    Database("<preset name=\"A\"/><preset name=\"B\"/><preset name=\"C\"/>");
    MOnNotifyParams click(nullptr, clicked, 0);
    // Each call uses a new button with a single handler, so one raise runs one handler and earlier
    // connections play no part. The result tells whether the dispatch went through without an
    // exception.
    auto raise = [&](void (MPresetManager::*handler)(MOnNotifyParams&))
    {
        Button button;
        button.clicked.Add(&manager, handler);
        return button.clicked.ExecuteImmediately(click);
    };

    SetCurrent("B");
    raise(&MPresetManager::OnLoadNextPreset);
    EXPECT_EQ(CurrentID(), "C");
    raise(&MPresetManager::OnLoadPreviousPreset);
    // Twice, because the step above moved to C: the first goes back to B and the second to A.
    raise(&MPresetManager::OnLoadPreviousPreset);
    EXPECT_EQ(CurrentID(), "A");
    EXPECT_EQ(owner.loadControl, clicked);

    // The preset button: the window, or with the command modifier a random
    // preset.
    raise(&MPresetManager::OnSelectPreset);
    EXPECT_EQ(Gui::windows, 1);
    EXPECT_EQ(Gui::windowControl, clicked);
    EXPECT_EQ(Gui::windowModal, 0);
    // The button value read as the command modifier. It stays set for the next two handlers: the
    // first needs it to choose a random preset, and the second selects one by itself.
    Gui::buttons = 0x10;
    raise(&MPresetManager::OnSelectPreset);
    EXPECT_EQ(Gui::windows, 1);
    EXPECT_EQ(notices.random, 1);
    raise(&MPresetManager::OnSelectRandomPreset);
    EXPECT_EQ(notices.random, 2);
    Gui::buttons = 0;

    // The simple menu: the window when it answers non-zero.
    for (char answer : {char(0), char(1), char(255)})
    {
        // The value 255 becomes negative where char is signed, so the answer has to be tested
        // against zero and not for being greater than zero.
        Gui::menuAnswer = answer;
        int const windows = Gui::windows;
        raise(&MPresetManager::OnSelectPresetSimple);
        EXPECT_EQ(Gui::menuWithEdit, 0);
        EXPECT_EQ(Gui::windows, windows + (answer != 0 ? 1 : 0)) << int(answer);
    }
    EXPECT_EQ(Gui::menus, 3);

    // The randomizer: a blend for the owner through the owner control, and
    // no current preset afterwards.
    SetCurrent("A");
    // Taken here because the steps and random selections above have already loaded presets through
    // the same owner.
    int const loadsBeforeRandom = owner.loads;
    raise(&MPresetManager::OnRandomizeHandler);
    EXPECT_EQ(owner.loads, loadsBeforeRandom + 1);
    EXPECT_EQ(owner.loadControl, ownerControl);
    // A blend is no stored preset, so the current identifier is cleared. Otherwise a later
    // replacement would overwrite A with the blended state.
    EXPECT_EQ(CurrentID(), "");

    raise(&MPresetManager::OnClipboardCopy);
    EXPECT_EQ(Gui::clipboardSets, 1);
    int const loads = owner.loads;
    // Reads back what the copy just put into the recorded clipboard, so the two handlers are
    // checked as a round trip.
    raise(&MPresetManager::OnClipboardPaste);
    EXPECT_EQ(owner.loads, loads + 1);
    EXPECT_EQ(owner.loaded, "quick[Marker=M1]{state[Level=7]}");

    SetCurrent("B");
    raise(&MPresetManager::OnReplaceCurrentPreset);
    EXPECT_EQ(StoredContent("B"), "preset[name=B,Marker=M1]{state[Level=7]}");
    SetCurrent("Gone");
    // An exception inside a handler does not reach the code that fired the event, so the failed
    // replacement shows only as a false result here, where a direct call would throw.
    EXPECT_FALSE(raise(&MPresetManager::OnReplaceCurrentPreset)) << "its MException is left to the dispatch";

    // The "Presets" button goes: the manager forgets its caption buttons.
    manager.SetPresetsButton(reinterpret_cast<MPresetManager::MPresetManagerCaptionButton*>(windowBytes));
    manager.GetCaptionButtons().Add(reinterpret_cast<MCaptionButton*>(windowBytes));
    raise(&MPresetManager::OnPresetButtonDestroy);
    // Both the button pointer and the list of caption buttons must be emptied, since they would
    // otherwise refer to controls that are being destroyed.
    EXPECT_EQ(manager.GetPresetsButton(), nullptr);
    EXPECT_EQ(manager.GetCaptionButtons().GetCount(), 0);
}

TEST_F(QuickPresetOperations, TheSelectButtonOfAnUnboundManagerDoesNothing)
{
    MPresetManager unbound;
    unbound.Initialize(owner, MStringT<60>(), ownerControl, MStringT<60>());
    MOnNotifyParams click(nullptr, clicked, 0);
    // The two values cover both branches of the preset button: the window without a modifier and
    // the random preset with one. A manager without a database must stop before either.
    for (int buttons : {0, 0x10})
    {
        Gui::buttons = buttons;
        unbound.OnSelectPreset(click);
        unbound.OnCreatePreset(click);
    }
    EXPECT_EQ(Gui::windows, 0);
    EXPECT_EQ(owner.loads + owner.saves, 0);
    EXPECT_TRUE(Gui::errors.empty());
}

// Without a GUI service the manager has no windows, menus or modifiers, but its work on presets
// goes on: stepping still loads one and makes it current.
TEST_F(QuickPresetOperations, WithoutTheGuiHooksNothingOpensAndNothingFails)
{
    installedGui.reset();
    Database("<preset name=\"A\"/>");
    MOnNotifyParams click(nullptr, clicked, 0);
    manager.OnSelectPreset(click);
    manager.OnSelectPresetSimple(click);
    // With nobody to show the menu the answer is 0, which the simple menu's handler takes as "do
    // not open the window".
    EXPECT_EQ(manager.ShowRootMenu(*clicked, 1), 0);
    EXPECT_EQ(owner.loads, 0) << "no modifier without the hook: the window, which is not there";
    EXPECT_TRUE(manager.LoadNextPreset(clicked, 1));
    EXPECT_EQ(CurrentID(), "A");
}

} // namespace QuickOperationsTest

// The preset randomizer: blends against an independent reference script for
// every folder layout, weighted choices against their exact shares with the
// generator steered to chosen outputs, the blend count against its table,
// and the edge cases with an owner that counts, refuses or throws.

#include "PresetTestSupport.h"

#include "support/plugin/MInertPresetManagerGui.h"
#include "MPluginServices.h"
#include "common/MRand.h"
#include "kernel/xml/XmlTestSupport.h"
#include "streams/MMemoryStream.h"

#include <optional>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace RandomizerTest
{

using namespace PresetTest;

using Generator = MRandT<MRandBase, unsigned int>;

// The shared generator's step, written out independently: a 48-bit state,
// next = state * 0x5DEECE66D + 11, output = bits 16 to 47.
constexpr std::uint64_t Multiplier = 0x5DEECE66DULL;
constexpr std::uint64_t Increment = 11;
constexpr std::uint64_t Mask = (std::uint64_t(1) << 48) - 1;

std::uint64_t Step(std::uint64_t state)
{
    return (state * Multiplier + Increment) & Mask;
}

// The seed whose next draw gives exactly this output: the state after the
// draw is output << 16, and the step is undone with the multiplier's
// inverse (odd, so invertible modulo 2^48).
std::uint64_t SeedForOutput(std::uint32_t output)
{
    std::uint64_t inverse = Multiplier; // Newton: each round doubles the correct low bits.
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - Multiplier * inverse;
    std::uint64_t const after = std::uint64_t(output) << 16;
    return ((after - Increment) * inverse) & Mask;
}

// How many draws lead from one state to the other (-1: none within 1000).
int DrawsBetween(std::uint64_t from, std::uint64_t to)
{
    for (int n = 0; n <= 1000; ++n, from = Step(from))
        if (from == to)
            return n;
    return -1;
}

// The standard output of a run of the reference script.
std::string Reference(std::string const& arguments)
{
    return ScriptOutput("randomizer_reference.py", arguments);
}

// What happened, in order, across the owner, the GUI hooks and the events.
inline std::vector<std::string> journal;

// An owner that records the blend it is given, refuses or throws.
class RecordingOwner : public MPresetBase
{
public:
    enum Answer
    {
        Take,
        Refuse,
        Throw,
        ThrowOther
    };

    bool LoadPreset(MXmlItem& preset, MControl* control) override
    {
        journal.push_back("load");
        ++loads;
        given = XmlTest::Dump(preset);
        givenName = Text(preset.GetAttribute(MStringT<60>("name"), MStringT<60>()));
        presetMark = preset.GetRoot()->HasPresetMark();
        randomizerMark = preset.GetRoot()->HasRandomizerMark();
        standalone = preset.GetParent() == nullptr;
        control_ = control;
        if (answer == Throw)
            throw MException("The owner cannot load this.");
        if (answer == ThrowOther)
            throw std::runtime_error("unexpected");
        return answer == Take;
    }
    void RandomizeUsingPresets() override
    {
        journal.push_back("post");
        ++post;
    }

    Answer answer = Take;
    int loads = 0, post = 0;
    std::string given, givenName;
    bool presetMark = false, randomizerMark = false, standalone = false;
    MControl* control_ = nullptr;
};

class Notices : public MEventTarget
{
public:
    void OnRandomized(MOnNotifyParams& record)
    {
        journal.push_back("randomized");
        ++randomized;
        randomizedControl = record.GetControl();
    }
    void OnLoaded(MOnNotifyParams& record)
    {
        journal.push_back("loaded");
        ++loaded;
        loadedControl = record.GetControl();
    }
    int randomized = 0, loaded = 0;
    MControl* randomizedControl = reinterpret_cast<MControl*>(1);
    MControl* loadedControl = nullptr;
};

void NameShown(MPresetManager&)
{
    journal.push_back("name");
}
void Measured(MControl&)
{
    journal.push_back("measured");
}

class PresetRandomizer : public DataHomeTest
{
protected:
    void SetUp() override
    {
        DataHomeTest::SetUp();
        journal.clear();
        savedSeed = Generator::Global.GetSeed();
        installedGui.emplace(MPresetManagerGui::Installed, gui);
        installedMeasure.emplace(MPluginControlServices::Installed, measure);
        Attach(manager);
        manager.Initialize(owner, MStringT<60>("rand"), ownerControl, MStringT<60>());
    }
    void TearDown() override
    {
        installedMeasure.reset();
        installedGui.reset();
        Generator::Global.SetSeed(savedSeed);
        DataHomeTest::TearDown();
    }

    void Attach(MPresetManager& m)
    {
        m.onRandomized.Add(&notices, &Notices::OnRandomized);
        m.onPresetLoaded.Add(&notices, &Notices::OnLoaded);
    }
    // The database file as text XML; the first reading packs it.
    void Database(std::string const& content) { WriteBytes(File(), "<randpresets>" + content + "</randpresets>"); }
    std::string File() const { return Data("rand.presets"); }

    // An unbound manager over a document parsed from text (its presets stay
    // unpacked, so their own attributes are all there).
    void InMemory(MPresetManager& m, std::string const& content)
    {
        Attach(m);
        m.Initialize(owner, MStringT<60>(), ownerControl, MStringT<60>());
        MMemoryStream stream;
        XmlTest::Fill(stream, "<memory>" + content + "</memory>");
        m.GetDocument().LoadXML(stream);
    }

    std::uint64_t savedSeed = 0;
    // A GUI that only writes down the name refreshes.
    struct NameGui final : MInertPresetManagerGui
    {
        void UpdatePresetName(MPresetManager& manager) override { NameShown(manager); }
    } gui;
    std::optional<MScopedService<MPresetManagerGui>> installedGui;
    struct : MPluginControlServices
    {
        void InitializeWindow(MControl& window) override { Measured(window); }
    } measure;
    std::optional<MScopedService<MPluginControlServices>> installedMeasure;
    alignas(8) char ownerBytes[8] = {};
    MControl* const ownerControl = reinterpret_cast<MControl*>(ownerBytes);
    RecordingOwner owner;
    Notices notices;
    MPresetManager manager;
};

// Three presets with distinct attribute values, values and children (two
// children of one name, so that the merge's sibling rule comes up), shared
// attributes on presets and on the folders that hold them.
std::string const P1 = "<preset name=\"P1\" Level=\"1\" Tone=\"a\" SharedAttribute0=\"p1\">"
                       "<band Gain=\"1\"><knob>k1</knob></band><band Gain=\"2\"/><mode>m1</mode></preset>";
std::string const P2 =
    "<preset name=\"P2\" Level=\"2\" Tone=\"b\">"
    "<band Gain=\"3\"><knob>k2</knob></band><band Gain=\"4\"/><mode>m2</mode><extra X=\"2\"/></preset>";
std::string const P3 = "<preset name=\"P3\" Level=\"3\" SharedAttribute0=\"p3\" SharedAttribute1=\"q3\">"
                       "<band Gain=\"5\"/><mode>m3</mode><extra X=\"3\"><deep>d3</deep></extra></preset>";

TEST_F(PresetRandomizer, BlendsMatchTheReferenceForEveryFolderLayout)
{
    struct
    {
        char const* what;
        std::string content;
    } const cases[] = {
        {"no randomizer folder: the whole database, folders included",
         "<Directory Name=\"F\" SharedAttribute1=\"f1\">" + P3 + "</Directory>" + P1 + P2},
        {"a randomizer folder without sub-folders",
         P1 + "<Directory Name=\"Randomizer\" SharedAttribute0=\"r0\" SharedAttribute1=\"r1\">" + P1 + P2 + P3 +
             "</Directory>"},
        {"weighted sub-folders, one without post-processing",
         "<Directory Name=\"Randomizer\"><Directory Name=\"A\" Probability=\"30\" AllowPostProcessing=\"0\" "
         "SharedAttribute0=\"a0\">" +
             P1 + P2 + P3 + "</Directory><Directory Name=\"B\" Probability=\"70\">" + P2 + P3 +
             "</Directory></Directory>"},
        {"multi mode", "<Directory Name=\"Randomizer Multi\" SharedAttribute2=\"m2\">" + P1 + P2 + P3 + "</Directory>"},
        {"both folders", "<Directory Name=\"Randomizer Multi\">" + P1 + P2 + P3 +
                             "</Directory><Directory Name=\"Randomizer\">" + P2 + P3 + "</Directory>"},
        {"Merge 0",
         "<Directory Name=\"Randomizer\" Merge=\"0\" SharedAttribute0=\"r0\">" + P1 + P2 + P3 + "</Directory>"},
        {"Iterations 2 on a pool of two",
         "<Directory Name=\"Randomizer\" Iterations=\"2\">" + P1 + P2 + "</Directory>"},
    };
    std::vector<std::uint64_t> const seeds = {1, 2, 3, 77, 4242, 123456789, 0xBADC0FFEEULL, 0x7FFFFFFFFFFFULL};
    std::string seedText;
    for (std::uint64_t s : seeds)
        seedText += " " + std::to_string(s);

    bool sawSingle = false, sawMulti = false;
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string const text = "<randpresets>" + c.content + "</randpresets>";
        std::string const referencePath = root + "/reference.xml";
        WriteBytes(referencePath, text);
        WriteBytes(File(), text);
        std::istringstream reference(Reference("blend " + referencePath + seedText));
        MPresetManager m;
        Attach(m);
        m.Initialize(owner, MStringT<60>("rand"), ownerControl, MStringT<60>());
        for (std::uint64_t seed : seeds)
        {
            std::string line;
            ASSERT_TRUE(std::getline(reference, line)) << "reference failed";
            std::istringstream fields(line);
            long long result = -1, post = -1;
            std::uint64_t state = 0;
            std::string blend;
            fields >> result >> post >> state;
            fields.get();
            std::getline(fields, blend);
            owner.given = "-";
            int const postBefore = owner.post;
            Generator::Global.SetSeed(seed);
            EXPECT_EQ(m.Randomize(), result) << seed;
            EXPECT_EQ(owner.post - postBefore, post) << seed;
            EXPECT_EQ(Generator::Global.GetSeed(), state) << seed << ": the draws differ in number";
            EXPECT_EQ(owner.given, blend) << seed;
            sawSingle = sawSingle || (std::string(c.what) == "both folders" && result == 2);
            sawMulti = sawMulti || (std::string(c.what) == "both folders" && result == 9);
        }
    }
    EXPECT_TRUE(sawSingle && sawMulti) << "the seeds reach both modes where both folders exist";
}

TEST_F(PresetRandomizer, ARunHandsTheOwnerAMarkedStandaloneBlendThenClearsTheCurrentPreset)
{
    Database("<Directory Name=\"Randomizer\" Merge=\"0\">" + P1 + P2 + "</Directory>");
    manager.GetCurrentPreset().currentPresetID = M("P1");
    manager.GetCurrentPreset().currentPresetName = M("P1");
    Generator::Global.SetSeed(99);
    EXPECT_EQ(manager.Randomize(), 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"load", "name", "post", "randomized", "loaded", "measured"}));
    EXPECT_TRUE(owner.presetMark);
    EXPECT_TRUE(owner.randomizerMark);
    EXPECT_TRUE(owner.standalone) << "a copy, never the stored preset";
    EXPECT_EQ(owner.control_, ownerControl);
    EXPECT_EQ(notices.randomizedControl, nullptr);
    EXPECT_EQ(notices.loadedControl, ownerControl);
    EXPECT_EQ(Text(manager.GetCurrentPreset().currentPresetID), "");
    EXPECT_EQ(Text(manager.GetCurrentPreset().currentPresetName), "");
    // Merge 0: the base's content whole, with the "Edit" mark; the base is
    // output modulo 2 of the draw after the coin.
    bool const second = ((Step(Step(99)) >> 16) % 2) == 1;
    EXPECT_EQ(owner.given, second ? "preset[name=P2,Level=2,Tone=b]{band[Gain=3]{knob(k2)} band[Gain=4] mode(m2) "
                                    "extra[X=2] ActivePreset[Edit=1]}"
                                  : "preset[name=P1,Level=1,Tone=a,SharedAttribute0=p1]{band[Gain=1]{knob(k1)} "
                                    "band[Gain=2] mode(m1) ActivePreset[Edit=1]}");
    EXPECT_EQ(DrawsBetween(99, Generator::Global.GetSeed()), 2) << "the coin and the base";

    // An ordinary preset load afterwards carries the preset mark only.
    MPointerList<MXmlItem, 0> list;
    MPresetManager::GetPresetList(manager.GetDocument(), list, 0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(manager.LoadPreset(*list[0], ownerControl));
    EXPECT_TRUE(owner.presetMark);
    EXPECT_FALSE(owner.randomizerMark);
}

TEST_F(PresetRandomizer, NeitherTheDatabaseNorItsFileChangeAndTheSameSeedGivesTheSameBlend)
{
    Database("<Directory Name=\"Randomizer\" SharedAttribute0=\"r0\">" + P1 + P2 + P3 + "</Directory>");
    manager.LoadXML();
    std::string const bytes = ReadBytes(File());
    std::string const document = XmlTest::Dump(manager.GetDocument());
    std::vector<std::string> blends;
    for (int run = 0; run < 2; ++run)
    {
        Generator::Global.SetSeed(31337);
        EXPECT_EQ(manager.Randomize(), 3);
        blends.push_back(owner.given);
    }
    EXPECT_EQ(blends[0], blends[1]);
    EXPECT_EQ(ReadBytes(File()), bytes);
    EXPECT_EQ(XmlTest::Dump(manager.GetDocument()), document);
}

// Fewer than two presets in the pool: nothing is loaded, which counts as
// taken; the rest of the run goes on as after a blend.
TEST_F(PresetRandomizer, PoolsOfFewerThanTwoPresetsLoadNothingAndStillNotify)
{
    struct
    {
        char const* what;
        char const* content; // nullptr: an unbound manager with an empty document
        int result;
    } const cases[] = {
        {"unbound and empty", nullptr, 0},
        {"an empty database", "", 0},
        {"one preset", "<preset name=\"Only\"/>", 1},
        {"one preset in the multi folder",
         "<Directory Name=\"Randomizer Multi\"><preset name=\"Only\"/></Directory>"
         "<preset name=\"Out\"/>",
         1},
        {"a chosen sub-folder without presets",
         "<Directory Name=\"Randomizer\"><Directory Name=\"Empty\"/></Directory><preset name=\"Out\"/>"
         "<preset name=\"Out2\"/>",
         0},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        journal.clear();
        MPresetManager m;
        Attach(m);
        if (c.content == nullptr)
            m.Initialize(owner, MStringT<60>(), ownerControl, MStringT<60>());
        else
        {
            Database(c.content);
            m.Initialize(owner, MStringT<60>("rand"), ownerControl, MStringT<60>());
        }
        m.GetCurrentPreset().currentPresetID = M("X");
        EXPECT_EQ(m.Randomize(), c.result);
        EXPECT_EQ(journal, (std::vector<std::string>{"name", "post", "randomized", "loaded", "measured"}));
        EXPECT_EQ(Text(m.GetCurrentPreset().currentPresetID), "");
    }
    EXPECT_EQ(owner.loads, 0);

    // A manager that was never given an owner runs without one.
    journal.clear();
    MPresetManager lone;
    EXPECT_EQ(lone.Randomize(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"name"}));
}

TEST_F(PresetRandomizer, TheChosenSubFolderSwitchesThePostProcessingAsOneByte)
{
    struct
    {
        char const* attribute;
        int post;
    } const cases[] = {{"", 1},
                       {" AllowPostProcessing=\"1\"", 1},
                       {" AllowPostProcessing=\"0\"", 0},
                       {" AllowPostProcessing=\"256\"", 0},
                       {" AllowPostProcessing=\"257\"", 1}};
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        Database(std::string("<Directory Name=\"Randomizer\"><Directory Name=\"S\"") + c.attribute + ">" + P1 + P2 +
                 "</Directory></Directory>");
        MPresetManager m;
        m.Initialize(owner, MStringT<60>("rand"), ownerControl, MStringT<60>());
        int const before = owner.post;
        EXPECT_EQ(m.Randomize(), 2);
        EXPECT_EQ(owner.post - before, c.post);
    }
}

// A blend the owner refuses or fails on is not taken: 0, and no
// onPresetLoaded; the post-processing and onRandomized still run. Other
// exceptions pass on.
TEST_F(PresetRandomizer, ABlendTheOwnerRefusesOrThrowsOnIsNotTaken)
{
    Database(P1 + P2 + P3);
    for (RecordingOwner::Answer answer : {RecordingOwner::Refuse, RecordingOwner::Throw})
    {
        SCOPED_TRACE(int(answer));
        journal.clear();
        owner.answer = answer;
        manager.GetCurrentPreset().currentPresetID = M("P1");
        EXPECT_EQ(manager.Randomize(), 0);
        EXPECT_EQ(journal, (std::vector<std::string>{"load", "name", "post", "randomized"}));
        EXPECT_EQ(Text(manager.GetCurrentPreset().currentPresetID), "");
    }
    owner.answer = RecordingOwner::ThrowOther;
    EXPECT_THROW(manager.Randomize(), std::runtime_error);
}

// Sub-folders weighted 0 and w: every output r below the total chooses the
// first folder whose running sum exceeds r, so over the T equally likely
// remainders each folder takes exactly its weight. The folders hold 2, 3, 4
// presets, so the result (N * N in multi mode, no coin drawn) tells which
// one was chosen; the first draw is the folder's.
TEST_F(PresetRandomizer, WeightedSubFoldersTakeExactlyTheirWeightsAndZeroIsNeverChosen)
{
    struct
    {
        std::vector<std::string> weights;
        std::vector<long long> shares;
    } const cases[] = {
        {{"0", "0", "100"}, {0, 0, 100}}, {{"1", "2", "1"}, {1, 2, 1}},    {{"3", "0", "5"}, {3, 0, 5}},
        {{"-5", "2", "2"}, {0, 2, 2}},    {{"", "50", "0"}, {100, 50, 0}}, // missing: 100
    };
    for (auto const& c : cases)
    {
        std::string content = "<Directory Name=\"Randomizer Multi\">";
        for (std::size_t i = 0; i < c.weights.size(); ++i)
        {
            content += "<Directory Name=\"S" + std::to_string(i) + "\" Merge=\"0\"";
            if (!c.weights[i].empty())
                content += " Probability=\"" + c.weights[i] + "\"";
            content += ">";
            for (std::size_t p = 0; p < i + 2; ++p)
                content += "<preset/>";
            content += "</Directory>";
        }
        content += "</Directory>";
        MPresetManager m;
        InMemory(m, content);
        long long total = 0;
        for (long long s : c.shares)
            total += s;
        std::vector<long long> counted(c.shares.size(), 0);
        for (long long r = 0; r < total; ++r)
        {
            Generator::Global.SetSeed(SeedForOutput(static_cast<std::uint32_t>(r)));
            int const result = m.Randomize();
            for (std::size_t i = 0; i < counted.size(); ++i)
                if (result == static_cast<int>((i + 2) * (i + 2)))
                    ++counted[i];
        }
        EXPECT_EQ(counted, c.shares) << c.weights[0] << "," << c.weights[1] << "," << c.weights[2];
    }
}

// Weights whose sum passes 32 bits, and a total of 0 (no draw, the first).
TEST_F(PresetRandomizer, WeightSumsPastThirtyTwoBitsAndAZeroTotalChooseSafely)
{
    std::string const big =
        "<Directory Name=\"Randomizer Multi\">"
        "<Directory Name=\"S0\" Merge=\"0\" Probability=\"2147483647\"><preset/><preset/></Directory>"
        "<Directory Name=\"S1\" Merge=\"0\" Probability=\"2147483647\"><preset/><preset/><preset/>"
        "</Directory>"
        "<Directory Name=\"S2\" Merge=\"0\" Probability=\"2147483647\"><preset/><preset/><preset/>"
        "<preset/></Directory></Directory>";
    MPresetManager m;
    InMemory(m, big);
    struct
    {
        std::uint32_t output;
        int result;
    } const cases[] = {{0, 4},           {2147483646u, 4},  {2147483647u, 9},
                       {4294967293u, 9}, {4294967294u, 16}, {4294967295u, 16}};
    for (auto const& c : cases)
    {
        Generator::Global.SetSeed(SeedForOutput(c.output));
        EXPECT_EQ(m.Randomize(), c.result) << c.output;
    }

    MPresetManager zero;
    InMemory(zero, "<Directory Name=\"Randomizer Multi\">"
                   "<Directory Name=\"S0\" Merge=\"0\" Probability=\"0\"><preset/><preset/></Directory>"
                   "<Directory Name=\"S1\" Merge=\"0\" Probability=\"-1\"><preset/><preset/><preset/></Directory>"
                   "</Directory>");
    Generator::Global.SetSeed(5);
    EXPECT_EQ(zero.Randomize(), 4);
    EXPECT_EQ(DrawsBetween(5, Generator::Global.GetSeed()), 1) << "only the base's draw";
}

// The base preset: by weight when the first preset carries one (those
// without count 100), otherwise output modulo N whatever later presets
// carry. Merge 0 on the root hands the owner the base alone.
TEST_F(PresetRandomizer, TheBaseIsWeightedOnlyWhenTheFirstPresetCarriesAWeight)
{
    struct
    {
        char const* presets;
        std::vector<std::string> expected; // the base for outputs 0, 1, 2, ...
    } const cases[] = {
        {"<preset name=\"A\" Probability=\"1\"/><preset name=\"B\" Probability=\"2\"/>"
         "<preset name=\"C\" Probability=\"1\"/>",
         {"A", "B", "B", "C", "A"}},
        {"<preset name=\"A\" Probability=\"0\"/><preset name=\"B\" Probability=\"0\"/>"
         "<preset name=\"C\" Probability=\"3\"/>",
         {"C", "C", "C", "C"}},
        {"<preset name=\"A\"/><preset name=\"B\" Probability=\"0\"/><preset name=\"C\" Probability=\"1000\"/>",
         {"A", "B", "C", "A", "B", "C"}},
    };
    for (auto const& c : cases)
    {
        MPresetManager m;
        InMemory(m, c.presets);
        m.GetDocument().SetAttribute(MStringT<60>("Merge"), MVariant("0"));
        for (std::size_t r = 0; r < c.expected.size(); ++r)
        {
            Generator::Global.SetSeed(SeedForOutput(static_cast<std::uint32_t>(r)));
            EXPECT_EQ(m.Randomize(), 3);
            EXPECT_EQ(owner.givenName, c.expected[r]) << c.presets << " output " << r;
        }
    }
    // Those without a weight count 100 once the first carries one.
    MPresetManager m;
    InMemory(m, "<preset name=\"A\" Probability=\"1\"/><preset name=\"B\"/><preset name=\"C\" Probability=\"1\"/>");
    m.GetDocument().SetAttribute(MStringT<60>("Merge"), MVariant("0"));
    for (auto const& [r, name] :
         std::vector<std::pair<std::uint32_t, std::string>>{{0, "A"}, {1, "B"}, {100, "B"}, {101, "C"}, {102, "A"}})
    {
        Generator::Global.SetSeed(SeedForOutput(r));
        m.Randomize();
        EXPECT_EQ(owner.givenName, name) << r;
    }
}

// The number of presets blended into the base: each blend of an empty
// preset makes two draws (its index and the merge's value coin), so the
// draws of a run are the base's one and two per blend. Single mode from the root, multi mode from its
// folder (no coin without "Randomizer").
TEST_F(PresetRandomizer, TheBlendCountFollowsItsTableInBothModes)
{
    // Presets left n: the first n of each column's range and its count.
    struct Range
    {
        int from, single, multi;
    };
    std::vector<Range> const table = {{1, 1, 1},  {2, 1, 2},  {3, 1, 3},   {6, 2, 3},      {8, 2, 4},
                                      {10, 2, 5}, {12, 2, 6}, {14, 2, 7},  {16, 3, 8},     {32, 4, 8},
                                      {56, 5, 8}, {89, 6, 8}, {130, 7, 8}, {1000000, 0, 0}};
    std::string presets;
    for (int n = 1; n <= 200; ++n)
    {
        presets += "<preset/>";
        std::size_t row = 0;
        while (table[row + 1].from <= n)
            ++row;
        for (bool multi : {false, true})
        {
            MPresetManager m;
            InMemory(m, multi ? "<Directory Name=\"Randomizer Multi\"><preset/>" + presets + "</Directory>"
                              : "<preset/>" + presets);
            Generator::Global.SetSeed(static_cast<std::uint64_t>(n) * 7919);
            int const result = m.Randomize();
            EXPECT_EQ(result, multi ? (n + 1) * (n + 1) : n + 1);
            int const blends =
                (DrawsBetween(static_cast<std::uint64_t>(n) * 7919, Generator::Global.GetSeed()) - 1) / 2;
            EXPECT_EQ(blends, multi ? table[row].multi : table[row].single)
                << "n = " << n << (multi ? " multi" : " single");
        }
    }
}

// "Iterations" steers the count: at most the presets left, none at 0 or
// below; "Merge" 0 blends nothing whatever "Iterations" says.
TEST_F(PresetRandomizer, IterationsAndMergeSteerTheBlendCount)
{
    struct
    {
        char const* attributes;
        int blends;
    } const cases[] = {{" Iterations=\"2\"", 2},
                       {" Iterations=\"0\"", 0},
                       {" Iterations=\"-3\"", 0},
                       {" Iterations=\"50\"", 4},
                       {" Merge=\"0\" Iterations=\"3\"", 0},
                       {" Merge=\"2\"", 1}};
    for (auto const& c : cases)
    {
        MPresetManager m;
        InMemory(m, std::string("<Directory Name=\"Randomizer\"") + c.attributes +
                        "><preset/><preset/><preset/><preset/><preset/></Directory>");
        Generator::Global.SetSeed(2024);
        EXPECT_EQ(m.Randomize(), 5);
        // The coin, the base, then two draws per blend.
        EXPECT_EQ(DrawsBetween(2024, Generator::Global.GetSeed()), 2 + 2 * c.blends) << c.attributes;
    }
}

} // namespace RandomizerTest

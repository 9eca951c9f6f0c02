// Random preset names from hand-made word lists: the lines a seeded draw
// picks (against the reference script), the ring after the last line, the
// casing, the failures and their descriptors, the machine-wide lists, and
// the "Create" handler that shows the failures.

#include "PresetTestSupport.h"

#include "MPluginServices.h"
#include "common/MRand.h"

#include <cstdio>
#include <sstream>

namespace RandomNamesTest
{

using namespace PresetTest;

// The standard output of a run of the reference script.
std::string Reference(std::string const& arguments)
{
    return ScriptOutput("quick_operations_reference.py", arguments);
}

// A name's units as the bytes they were read from: every byte is one unit,
// widened as 8-bit text is (0x80 and up become 0xFF80 and up).
std::string Bytes(MStringT<60> const& name)
{
    std::string bytes;
    for (int i = 0; i < name.GetLength(); ++i)
    {
        char16_t const unit = name[i];
        // A byte such as 0xC9 arrives as the unit 0xFFC9 and the mask brings 0xC9 back. A unit
        // from 0x80 to 0xFF7F cannot come from that widening, so it is spelled out and makes the
        // comparison fail visibly.
        if (unit < 0x80 || unit >= 0xFF80)
            bytes += static_cast<char>(unit & 0xFF);
        else
            bytes += "<unit>";
    }
    return bytes;
}

// Two lower-case digits per byte, high half first. Empty input gives "-", so that the field still
// shows in a line split at spaces.
std::string Hex(std::string const& bytes)
{
    static char const digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes are taken as unsigned: a signed 0xC9 would be negative and b >> 4 would index
    // before the digits, while here it gives "c9".
    for (unsigned char b : bytes)
    {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex.empty() ? "-" : hex;
}

// Counts the process's entries under /proc/self/fd, so it needs Linux. The descriptor that the
// listing itself holds open may be counted too, but equally in every call, so only differences
// between two counts mean something.
int OpenDescriptors()
{
    int count = 0;
    for (auto const& entry : fs::directory_iterator("/proc/self/fd"))
    {
        (void)entry;
        ++count;
    }
    return count;
}

class RandomPresetNames : public DataHomeTest
{
protected:
    void SetUp() override
    {
        DataHomeTest::SetUp();
        // The generator is shared by the whole process, so its state is kept here and put back in
        // TearDown; otherwise the seeds set below would steer later tests.
        seed = MRandT<MRandBase, unsigned int>::Global.GetSeed();
        // Taken after the base class's set-up, so that descriptors left open there belong to the
        // baseline.
        descriptors = OpenDescriptors();
    }
    void TearDown() override
    {
        MRandT<MRandBase, unsigned int>::Global.SetSeed(seed);
        DataHomeTest::TearDown();
    }

    std::string List(int number) const { return Data("WORDLIST" + std::to_string(number) + ".txt"); }
    // Writes both lists byte for byte without adding a line end, so each test decides how its last
    // line ends.
    void Lists(std::string const& first, std::string const& second)
    {
        WriteBytes(List(1), first);
        WriteBytes(List(2), second);
    }
    std::string NameFor(unsigned long long s)
    {
        // Seeding right before the call makes the name depend on the seed and the lists alone, not
        // on earlier draws.
        MRandT<MRandBase, unsigned int>::Global.SetSeed(s);
        return Bytes(MPresetManager::GenerateRandomName());
    }
    // Per seed the reference's name (hexadecimal) and ring flags.
    std::vector<std::string> Predicted(std::vector<unsigned long long> const& seeds)
    {
        std::string arguments = "words '" + List(1) + "' '" + List(2) + "'";
        for (unsigned long long s : seeds)
            arguments += " " + std::to_string(s);
        // The output is matched to the seeds by position, line i for seed i. A script that fails
        // gives fewer lines, which is why callers compare the sizes before indexing.
        std::istringstream out(Reference(arguments));
        std::vector<std::string> lines;
        for (std::string line; std::getline(out, line);)
            lines.push_back(line);
        return lines;
    }

    std::uint64_t seed = 0;
    int descriptors = 0;
};

std::vector<unsigned long long> Seeds(int count)
{
    std::vector<unsigned long long> seeds;
    // The seeds start at 0 and are widely spaced multiples of one constant; the product is
    // computed in 64 bits, where even a count of 400 stays far from overflow.
    for (int i = 0; i < count; ++i)
        seeds.push_back(static_cast<unsigned long long>(i) * 0x9E3779B97ull);
    return seeds;
}

TEST_F(RandomPresetNames, SeededDrawsPickTheLinesTheReferencePredicts)
{
    // Line ends of both kinds, a last line without an end, a zero byte as a
    // line end, whitespace to cut, a line of 300 bytes.
    std::string first = "Alpha\nBRAVO\r\n  Charlie Delta \t\n\nEcho";
    // Appended as a character because a string built from a literal would end at the zero byte.
    first += '\0';
    first += "Foxtrot\n" + std::string(300, 'g');
    Lists(first, "one\r\ntwo\r\nthree\nfour");
    std::vector<unsigned long long> const seeds = Seeds(400);
    std::vector<std::string> const predicted = Predicted(seeds);
    ASSERT_EQ(predicted.size(), seeds.size());
    int rings = 0;
    for (std::size_t i = 0; i < seeds.size(); ++i)
    {
        std::string const name = NameFor(seeds[i]);
        std::string const hex = predicted[i].substr(0, predicted[i].find(' '));
        EXPECT_EQ(Hex(name), hex) << "seed " << seeds[i] << ": " << name;
        // Hexadecimal digits contain no space, so " 1" can only match a flag. A draw with both
        // flags set still counts once.
        rings += predicted[i].find(" 1") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(rings, 0) << "some draws fell in a last line";
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(RandomPresetNames, AWordOnlyOnTheFirstLineComesOnlyThroughTheRing)
{
    Lists("Firstonly\nb\ncc\n", "x\n");
    std::vector<unsigned long long> const seeds = Seeds(300);
    std::vector<std::string> const predicted = Predicted(seeds);
    ASSERT_EQ(predicted.size(), seeds.size());
    int first = 0;
    for (std::size_t i = 0; i < seeds.size(); ++i)
    {
        // The second list has a single line, so its draw always falls in a last line and its flag
        // is 1. The ending " 1 1" therefore depends on the first list's flag alone.
        bool const ring = predicted[i].size() > 2 && predicted[i].compare(predicted[i].size() - 4, 4, " 1 1") == 0;
        bool const isFirst = NameFor(seeds[i]).rfind("Firstonly", 0) == 0;
        EXPECT_EQ(isFirst, ring) << "seed " << seeds[i];
        first += isFirst ? 1 : 0;
    }
    // The last line "cc\n" holds 3 of the 16 bytes.
    EXPECT_GT(first, 30);
    // About a fifth of 300 draws, some 60, should come through the ring; the bounds are wide
    // enough for the spread of a fixed set of seeds.
    EXPECT_LT(first, 100);
}

TEST_F(RandomPresetNames, OnlyTheFirstLetterOfTheNameIsUpperCase)
{
    // Lists whose every line is the same word give it whatever the draw.
    struct
    {
        // "\xC9" is a literal of its own because a hexadecimal escape would swallow the C that
        // follows. The casing looks at the name's first character, not its first letter: after a
        // blank first word that is the space, so "word" stays lower case. Whitespace is cut at the
        // ends of a line only, which keeps the two spaces inside "Spaced  out".
        std::string first, second, expected;
    } const cases[] = {
        {"HELLO", "WORLD", "Hello world"},
        {"mIxEd", "CaSe", "Mixed case"},
        {"9lives", "CAT", "9lives cat"}, // a digit stays
        {"\xC9"
         "COLE",
         "Tree",
         "\xC9"
         "cole tree"},         // a non-ASCII byte stays
        {"", "Word", " word"}, // a blank line: a leading space
        {"  Spaced  Out\t", " X ", "Spaced  out x"},
    };
    for (auto const& c : cases)
    {
        // Each word is written twice, so a draw in the last line rings round to the same word. The
        // second list ends its lines with "\r\n" to show that the carriage return never reaches
        // the name.
        Lists(c.first + "\n" + c.first + "\n", c.second + "\r\n" + c.second + "\r\n");
        for (unsigned long long s : {1ull, 2ull, 77ull})
            EXPECT_EQ(NameFor(s), c.expected) << c.first;
    }
}

TEST_F(RandomPresetNames, FailuresNameTheFileAndLeaveNoDescriptorOpen)
{
    std::string const missing1 = "File \"" + List(1) + "\" could not be opened. Make sure that it exists.";
    std::string const missing2 = "File \"" + List(2) + "\" could not be opened. Make sure that it exists.";
    auto name = []
    {
        MPresetManager::GenerateRandomName();
    };
    // Both lists are missing here, and the first is the one reported because it is read first.
    EXPECT_EQ(ErrorOf(name), missing1);
    EXPECT_EQ(OpenDescriptors(), descriptors);

    WriteBytes(List(1), "a\nb\n");
    EXPECT_EQ(ErrorOf(name), missing2);
    // The number goes into the file name as it is, so 3 fails like any other missing list.
    EXPECT_EQ(ErrorOf([] { MPresetManager::ReadWordFromWordList(3); }),
              "File \"" + Data("WORDLIST3.txt") + "\" could not be opened. Make sure that it exists.");
    EXPECT_EQ(OpenDescriptors(), descriptors);

    WriteBytes(List(2), "");
    EXPECT_EQ(ErrorOf(name), "The word list \"" + List(2) + "\" is empty.");
    EXPECT_EQ(OpenDescriptors(), descriptors);

    // Line ends alone hold no line at all: the stream's message.
    WriteBytes(List(2), "\r\r");
    // Two bytes pass the check for an empty file, so the failure comes only when a line is read.
    EXPECT_EQ(ErrorOf(name), "Could not load a line from stream.");
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(RandomPresetNames, AListOnlyInTheMachineWideFolderIsCopiedOnce)
{
    WriteBytes(Global() + "/WORDLIST1.txt", "Global\nGlobal\n");
    WriteBytes(List(2), "x\n");
    EXPECT_EQ(Bytes(MPresetManager::GenerateRandomName()), "Global x");
    EXPECT_EQ(ReadBytes(List(1)), "Global\nGlobal\n") << "the user's copy";
    WriteBytes(Global() + "/WORDLIST1.txt", "Changed\nChanged\n");
    // No seed is needed, since both lines of the list are equal. "Changed" would appear here if
    // the machine-wide file were read or copied again.
    EXPECT_EQ(Bytes(MPresetManager::GenerateRandomName()), "Global x") << "the copy is read";
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// One call adds one entry to each vector, so equal indexes belong together. The vectors are static
// and outlive a test, so they must be cleared before use.
struct ErrorWindow
{
    static inline std::vector<std::string> texts;
    static inline std::vector<std::string> names;
    static inline std::vector<MControl*> controls;
    static void Show(MControl* control, MStringT<60> const& text, MStringT<60> const& name)
    {
        controls.push_back(control);
        texts.push_back(Text(text));
        names.push_back(Text(name));
    }
};

TEST_F(RandomPresetNames, CreateAddsAPresetUnderARandomNameOrShowsWhyNot)
{
    struct : MPluginDialogs
    {
        void ShowError(MControl* control, MStringT<60> const& text, MStringT<60> const& name) override
        {
            ErrorWindow::Show(control, text, name);
        }
    } errors;
    // Declared after errors and thus destroyed before it, so the installed service never outlives
    // its object.
    MScopedService<MPluginDialogs> const installed(MPluginDialogs::Installed, errors);
    ErrorWindow::texts.clear();
    ErrorWindow::names.clear();
    ErrorWindow::controls.clear();
    // Only an address is needed, to check that the clicked control is passed on. No MControl
    // exists here, so nothing may be called through the pointer.
    alignas(8) char bytes[8] = {};
    MControl* const clicked = reinterpret_cast<MControl*>(bytes);
    Owner owner;
    MPresetManager manager;
    manager.Initialize(owner, MStringT<60>("named"), nullptr, MStringT<60>());
    MOnNotifyParams click(nullptr, clicked, 0);

    manager.OnCreatePreset(click);
    ASSERT_EQ(ErrorWindow::texts.size(), 1u);
    EXPECT_EQ(ErrorWindow::texts[0], "File \"" + List(1) + "\" could not be opened. Make sure that it exists.");
    EXPECT_EQ(ErrorWindow::names[0], "") << "the default window name";
    EXPECT_EQ(ErrorWindow::controls[0], clicked);
    // The name is generated before anything is stored, so a failed click leaves no database file
    // behind.
    EXPECT_FALSE(fs::exists(Data("named.presets")));

    Lists("SILVER\nSILVER\n", "lake\nlake\n");
    manager.OnCreatePreset(click);
    // The count is still 1, from the first click: the same manager works again once the lists
    // exist.
    EXPECT_EQ(ErrorWindow::texts.size(), 1u);
    // A second manager loads the file, which proves that the preset was saved and not just added
    // in memory. The exact list also shows that the failed click added nothing.
    MPresetManager reader;
    reader.Initialize(owner, MStringT<60>("named"), nullptr, MStringT<60>());
    reader.LoadXML();
    EXPECT_EQ(PresetNames(reader.GetDocument()), std::vector<std::string>{"Silver lake"});
}

} // namespace RandomNamesTest

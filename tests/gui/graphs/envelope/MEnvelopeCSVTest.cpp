// The envelope CSV export and import: the bytes against hand-built
// fixtures (also under a locale with a decimal comma), the parse's line
// and field rules, the round trip, the bounds, the failures that must
// leave the envelope and the old file alone, and both commands through
// their file windows driven by the dialog script.
#include "graphs/envelope/MEnvelopeCSV.h"

#include "controls/MCheckBox.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeItem.h"
#include "events/MEvent.h"
#include "files/MFileDialog.h"
#include "runtime/MException.h"
#include "text/MEdit.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MEnvelopeCSVTest
{
namespace fs = std::filesystem;
using CSV = MEnvelopeCSV;
using MTestText::Str;

struct XY
{
    double x;
    double y;
};

// Adds the points in the order given. The items are created here and never deleted here: the
// envelope's list takes them over.
void Fill(MEnvelope& envelope, std::vector<XY> const& points)
{
    for (XY const& p : points)
        envelope.items.Add(new MEnvelopeItem(p.x, p.y, 0.0));
}

std::vector<XY> Points(MEnvelope& envelope)
{
    std::vector<XY> points;
    for (int i = 0; i < envelope.items.GetCount(); ++i)
        points.push_back({envelope.items.Point(i).x, envelope.items.Point(i).y});
    return points;
}

std::string ReadAll(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteAll(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Counts the events and keeps the last item, so a test can tell one event for a whole import from
// one event per point.
struct Counter : MEventTarget
{
    void On(MOnItemParams<int>& params)
    {
        ++count;
        item = params.Item;
    }
    int count = 0;
    int item = 0;
};

TEST(MEnvelopeCSVTest, ExportBytesMatchTheFixturesInAnyLocale)
{
    struct Case
    {
        std::vector<CSV::Point> points;
        std::string bytes;
    };
    // A small negative value that rounds to nothing is written without a minus sign, large values
    // get no grouping, and each line ends with CR LF, the last one too. No points give an empty
    // file.
    std::vector<Case> const cases = {
        {{}, ""},
        {{{2.5, -0.0000004}}, "2.500000;0.000000\r\n"},
        {{{0.25, 1.0}, {-3.0000005, 1e-6}, {1234567.125, -0.5}},
         "0.250000;1.000000\r\n-3.000001;0.000001\r\n1234567.125000;-0.500000\r\n"},
    };
    for (char const* locale : {"C", "de_DE.UTF-8"})
    {
        // setlocale returns null and changes nothing when the locale is not installed. That is
        // reported as a failure, since the cases would otherwise pass without a decimal comma ever
        // being in force.
        char const* const set = std::setlocale(LC_NUMERIC, locale);
        if (set == nullptr)
            ADD_FAILURE() << "locale " << locale << " is missing (package locales)";
        for (Case const& c : cases)
            EXPECT_EQ(CSV::Format(c.points), c.bytes) << locale;
        // The locale belongs to the whole process, so it is put back before other tests format or
        // read numbers.
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(MEnvelopeCSVTest, ImportReadsEachLineByTheSeparatorRules)
{
    struct Case
    {
        char const* what;
        std::string bytes;
        std::vector<XY> points;
    };
    // Range X 0 .. 2, Y -1 .. 1.
    std::vector<Case> const cases = {
        {"decimal commas", "0,5;0,75\n", {{0.5, 0.75}}},
        {"comma separator", "0.5,0.75\n", {{0.5, 0.75}}},
        {"the first comma separates", "0,5,0,75", {{0, 1}}},
        {"tab", "0.5\t0.75\r\n", {{0.5, 0.75}}},
        {"header counts as (0, 0)", "x;y\n1;0.5\n", {{0, 0}, {1, 0.5}}},
        {"Y from all after the first ;", "1;2;3\n1;0.25;3", {{1, 1}, {1, 0.25}}},
        {"CR only: one line", "0.5;0.1\r1.5;0.2\r", {{0.5, 0.11}}},
        {"a zero byte ends a line",
         std::string("0.5;0.1\0"
                     "1.5;0.2",
                     15),
         {{0.5, 0.1}, {1.5, 0.2}}},
        {"no separator, empty lines", "\n\n12\n  \n", {}},
        {"borders", "-5;-7\n9;1e400\n  +1.5e0;-0.5x\n", {{0, -1}, {2, 1}, {1.5, -0.5}}},
        {"no number reads 0, NaN too", "a;b\nnan;inf\n", {{0, 0}, {0, 1}}},
    };
    // Limits each coordinate: "-5;-7" becomes (0, -1), and 1e400 overflows to infinity and ends at
    // the upper border 1.
    CSV::Range const range{0, 2, -1, 1};
    for (Case const& c : cases)
    {
        std::vector<CSV::Point> points;
        CSV::Parse(c.bytes, range, points);
        // An ASSERT, because the loop below indexes the expected points with the parsed count.
        ASSERT_EQ(points.size(), c.points.size()) << c.what;
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(points[i].x, c.points[i].x) << c.what << " " << i;
            EXPECT_DOUBLE_EQ(points[i].y, c.points[i].y) << c.what << " " << i;
        }
    }
}

// The field reader's quick path reads as GetDouble does (NaN as 0): a
// table of edge cases, then fields drawn from the characters numbers are
// made of.
TEST(MEnvelopeCSVTest, AFieldReadsAsGetDoubleReadsIt)
{
    // The reading to compare with: the string class's own conversion, with NaN turned into 0. The
    // random fields have at most 8 characters and the table's are short too, so nothing is cut off
    // at 60.
    auto const slow = [](std::string const& field)
    {
        double const value = MStringT<60>(field.c_str()).GetDouble();
        return std::isnan(value) ? 0.0 : value;
    };
    std::vector<std::string> fields = {"",      "-",       ".",        "-.5",   "1.",
                                       "1e5",   "1e",      "1e+",      "-inf",  "nan",
                                       "-nan",  "1e-400",  "1e400",    "0x1p3", "  2.5",
                                       "+3",    "0,25",    "00012",    "-0",    "1.5.5",
                                       "7e-3x", "1e99999", "inFinity", "-.e1",  "9007199254740993",
                                       ".inf",  "-.Inf",   ".infy"};
    // A fixed start value gives the same 20000 fields in each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    char const alphabet[] = "0123456789.-+eE, \tinfa";
    for (int i = 0; i < 20000; ++i)
    {
        std::string field;
        int const length = int(state % 9);
        for (int k = 0; k < length; ++k)
        {
            state = state * 1664525u + 1013904223u;
            // The character is taken from the upper bits because the low bits of a generator
            // modulo 2^32 repeat after short periods. The - 1 leaves out the array's closing zero.
            field.push_back(alphabet[(state >> 16) % (sizeof alphabet - 1)]);
        }
        // One more step before the next length is drawn. Without it an empty field would leave the
        // state as it was, and every field after it would be empty too.
        state = state * 1664525u + 1013904223u;
        fields.push_back(field);
    }
    for (std::string const& field : fields)
    {
        double const read = CSV::ReadNumber(field);
        double const expected = slow(field);
        // -0 and 0 compare equal, so the sign is compared as well; "-0" must keep its minus.
        EXPECT_TRUE(read == expected && std::signbit(read) == std::signbit(expected)) << "'" << field << "'";
    }
}

TEST(MEnvelopeCSVTest, ThePointCountIsBounded)
{
    std::string bytes;
    // The <= writes one line more than allowed. Each line is 4 bytes, so cutting 4 bytes below
    // leaves exactly the permitted number, which must still be read.
    for (std::size_t i = 0; i <= CSV::MaximumPointCount; ++i)
        bytes += "0;0\n";
    std::vector<CSV::Point> points;
    EXPECT_THROW(CSV::Parse(bytes, {0, 1, 0, 1}, points), MException);
    bytes.resize(bytes.size() - 4);
    // The refused parse may have left points behind; the count below is meant for the second parse
    // alone.
    points.clear();
    EXPECT_NO_THROW(CSV::Parse(bytes, {0, 1, 0, 1}, points));
    EXPECT_EQ(points.size(), CSV::MaximumPointCount);
}

// A folder for CSV files inside the rig's own data home, together with a window for the commands
// that need one. The folder is created before any test body writes to it.
struct Files
{
    Files()
    {
        root = rig.gui.dataHome.Root() + "/csv";
        fs::create_directories(root);
        rig.Initialize();
    }
    // The window goes first, while the rig's other members and the folder name still exist.
    ~Files() { rig.Window.reset(); }
    std::string Path(char const* name) const { return root + "/" + name; }
    MStringT<60> Text(std::string const& path) const { return MTestText::Owned(path); }

    MControlTestRig rig{{200, 200}};
    std::string root;
};

TEST(MEnvelopeCSVTest, ExportThenImportRoundTripsToSixDecimalsAndReports)
{
    Files files;
    MEnvelope envelope;
    envelope.minX = -1;
    envelope.maxX = 1;
    Fill(envelope, {{-1, 0.125}, {-0.3333333333, 0.5}, {0.7, 1}});
    envelope.items.Point(1).curvature = 0.4;
    std::string const path = files.Path("round.csv");
    CSV::WriteFile(files.Text(path), envelope);
    EXPECT_EQ(ReadAll(path), "-1.000000;0.125000\r\n-0.333333;0.500000\r\n0.700000;1.000000\r\n");

    MEnvelope copy;
    copy.minX = -1;
    copy.maxX = 1;
    Fill(copy, {{0.5, 0.5}});
    Counter counter;
    copy.onPointChanged.Add(&counter, &Counter::On);
    std::int32_t const before = copy.changeCounter;
    // The third argument asks for replacement: the copy's own point at 0.5 is gone afterwards and
    // three remain. The return value is the number of points read.
    EXPECT_EQ(CSV::ImportFile(files.Text(path), copy, true, nullptr), 3);
    std::vector<XY> const points = Points(copy);
    ASSERT_EQ(points.size(), 3u);
    // The file holds six decimals, so -0.3333333333 comes back as -0.333333. Curvature is not in
    // the file, and the 0.4 set above comes back as 0.
    EXPECT_DOUBLE_EQ(points[1].x, -0.333333);
    EXPECT_DOUBLE_EQ(copy.items.Point(1).curvature, 0.0);
    EXPECT_EQ(counter.count, 1);
    // One event covers the whole import, and its item is -1 since no single point is meant.
    EXPECT_EQ(counter.item, -1);
    EXPECT_NE(copy.changeCounter, before);
    EXPECT_EQ(Str(CSV::ImportedText(3)), "3 points have been imported.");
}

TEST(MEnvelopeCSVTest, MergingKeepsExistingPointsFirstAtEqualX)
{
    MEnvelope envelope;
    Fill(envelope, {{0.2, 0.1}, {0.6, 0.2}});
    // The new points arrive unsorted and end up ordered by x. At 0.2 and 0.6 both points stay, the
    // existing one before the added one.
    CSV::Apply(envelope, {{0.6, 0.9}, {0.1, 0.8}, {0.2, 0.7}}, false);
    std::vector<XY> const points = Points(envelope);
    std::vector<XY> const expected = {{0.1, 0.8}, {0.2, 0.1}, {0.2, 0.7}, {0.6, 0.2}, {0.6, 0.9}};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(points[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(points[i].y, expected[i].y) << i;
    }
}

TEST(MEnvelopeCSVTest, AFailingImportChangesNothing)
{
    Files files;
    std::string const large = files.Path("large.csv");
    {
        // Sparse: no disk space taken, the size all that counts.
        std::ofstream(large, std::ios::binary) << "0;0\n";
        // One byte over the limit is the smallest size that must be refused; the first line is
        // valid, so its content would give no reason to fail.
        fs::resize_file(large, static_cast<std::uintmax_t>(CSV::MaximumFileSize) + 1);
    }
    // Three ways to fail: a file that is too large, one that does not exist, and a folder in place
    // of a file.
    for (std::string const& path : {large, files.Path("missing.csv"), files.root})
    {
        MEnvelope envelope;
        Fill(envelope, {{0.25, 0.5}});
        std::int32_t const before = envelope.changeCounter;
        EXPECT_THROW(CSV::ImportFile(files.Text(path), envelope, true, nullptr), MException) << path;
        ASSERT_EQ(envelope.items.GetCount(), 1) << path;
        EXPECT_EQ(envelope.items.Point(0).x, 0.25);
        // An unchanged counter shows that the envelope was not altered and put back either.
        EXPECT_EQ(envelope.changeCounter, before);
    }
}

TEST(MEnvelopeCSVTest, AFailingExportKeepsTheOldFile)
{
    Files files;
    std::string const path = files.Path("old.csv");
    WriteAll(path, "0.5;0.5\r\n");
    MEnvelope envelope;
    std::vector<XY> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({i / 200.0, 0.5});
    Fill(envelope, many);
    // A file size limit stands in for a full disk: the new file's write
    // fails part of the way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the export can report.
    auto const savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. 200 lines of
    // 19 bytes are 3800 bytes, well over 512.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept in a flag so that the limit is lifted before the checks, whose output may
    // itself go to a file.
    bool threw = false;
    try
    {
        CSV::WriteFile(files.Text(path), envelope);
    }
    catch (MException const&)
    {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadAll(path), "0.5;0.5\r\n");
    std::vector<std::string> left;
    for (auto const& entry : fs::directory_iterator(files.root))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"old.csv"}) << "no temporary file stays";
}

// The commands through their windows: the script looks into the folder
// and answers.
std::function<void(MControl&)> InFolder(std::string const& folder, char const* name)
{
    // The script calls this later, so the folder is copied into the lambda. The name is kept as a
    // pointer and must stay valid until then; the callers pass literals. A null name leaves the
    // edit field alone.
    return [folder, name](MControl& window)
    {
        // The cast is not checked, so this step may only stand where a file window is next to
        // open.
        auto& dialog = static_cast<MFileDialog&>(window);
        dialog.SetSubPath(MTestText::Owned(folder), 1);
        if (name != nullptr)
            dialog.FileNameEdit->SetText(MStringT<60>(name));
    };
}

TEST(MEnvelopeCSVTest, TheCommandsRunThroughTheirFileWindows)
{
    Files files;
    MEnvelope envelope;
    Fill(envelope, {{0.25, 0.75}, {0.5, 0.125}});
    {
        MDialogScript script(files.rig.gui.system);
        // The answers are queued before Export is called, because the command opens its window and
        // waits for it. The name is typed without an extension, and the file appears as
        // points.csv.
        script.Call(InFolder(files.root, "points")).Click("Ok").Call([&](MControl&) { files.rig.Pump(); });
        CSV::Export(*files.rig.Window, envelope);
        ASSERT_GE(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].name, "File_ImportCSV");
        EXPECT_EQ(script.seen[0].caption, "Export a CSV file");
        EXPECT_EQ(ReadAll(files.Path("points.csv")), "0.250000;0.750000\r\n0.500000;0.125000\r\n");
    }
    {
        MEnvelope target;
        Fill(target, {{0.1, 0.1}});
        MDialogScript script(files.rig.gui.system);
        std::string replaceCaption;
        // No name is typed here: points.csv is the sole file in the folder, and it is the one
        // imported.
        script.Call(InFolder(files.root, nullptr))
            .Call(
                [&](MControl& window)
                {
                    auto* box = dynamic_cast<MCheckBox*>(MDialogScript::Find(window, "Replace"));
                    ASSERT_NE(box, nullptr);
                    // The box starts checked, so clicking Ok directly replaces the target's point.
                    // Two points remain below, where merging would leave three.
                    EXPECT_EQ(box->GetCheck(), 1);
                    // rfind with position 0 can match only at the start, so this tests for a
                    // prefix and leaves the rest of the help text open.
                    EXPECT_EQ(Str(box->Help).rfind("<name>Replace existing points</name> option", 0), 0u);
                })
            .Click("Ok")
            .Call([&](MControl&) { files.rig.Pump(); });
        EXPECT_TRUE(CSV::Import(*files.rig.Window, target, nullptr));
        ASSERT_GE(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[0].caption, "Import a CSV file");
        EXPECT_EQ(script.seen.back().message, "2 points have been imported.");
        EXPECT_EQ(Points(target).size(), 2u);
    }
    {
        // A file over the bound: the error, and the points stay.
        fs::remove(files.Path("points.csv"));
        std::string const large = files.Path("large.csv");
        std::ofstream(large, std::ios::binary) << "0;0\n";
        fs::resize_file(large, static_cast<std::uintmax_t>(CSV::MaximumFileSize) + 1);
        MEnvelope target;
        Fill(target, {{0.1, 0.1}});
        MDialogScript script(files.rig.gui.system);
        script.Call(InFolder(files.root, nullptr)).Click("Ok").Call([&](MControl&) { files.rig.Pump(); });
        EXPECT_FALSE(CSV::Import(*files.rig.Window, target, nullptr));
        // At least two windows must have been seen, the file window and the message, before the
        // last one's text is checked. The refusal reaches the user as a message and the caller as
        // false, not as an exception.
        ASSERT_GE(script.seen.size(), 2u);
        EXPECT_EQ(script.seen.back().message, "The file is larger than 64 MiB and cannot be imported.");
        EXPECT_EQ(script.seen.back().caption, "Error");
        EXPECT_EQ(Points(target).size(), 1u);
    }
}
} // namespace MEnvelopeCSVTest

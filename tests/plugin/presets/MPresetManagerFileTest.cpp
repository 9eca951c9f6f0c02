// The stored form of a database as independent readers see it, and the
// sharing of one database file between processes (the other processes are
// runs of tools/MPresetDatabaseTool.cpp).
#include "PresetTestSupport.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <random>
#include <set>

#include "files/MFileLock.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPresetManagerFileTestFile
{

namespace
{

using namespace PresetTest;
using Result = MPresetManager::ChangeResult;

bool Python(std::string const& arguments)
{
    std::string const command = "/usr/bin/python3 " + arguments;
    return std::system(command.c_str()) == 0;
}

// Whether the file decodes as MBX with the independent reader.
bool Decodes(std::string const& file)
{
    return Python("../kernel/mbx_decode.py '" + file + "' > /dev/null");
}

class PresetFileTest : public DataHomeTest
{
protected:
    void Bind(MPresetManager& manager, char const* name = "shared")
    {
        manager.Initialize(owner, MStringT<60>(name), nullptr, MStringT<60>());
    }
    // The database's presets as a fresh manager reads them.
    std::vector<std::string> Stored(char const* name = "shared")
    {
        MPresetManager reader;
        Bind(reader, name);
        reader.LoadXML();
        EXPECT_FALSE(reader.IsFileUnreadable());
        return PresetNames(reader.GetDocument());
    }
    // Files of the data folder left by writers: temporary files of saves.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(Data()))
            if (entry.path().filename().string().find(".~") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }

    Owner owner;
};

TEST_F(PresetFileTest, AFormerTextFileBecomesAPackedMBXFileAtTheFirstChange)
{
    std::string const fixture = "presets/fixtures/mcolorpresets.xml";
    fs::create_directories(Data());
    fs::copy_file(fixture, Data("mcolorpresets.xml"));
    MPresetManager manager;
    Bind(manager, "mcolor");
    manager.LoadXML();
    EXPECT_FALSE(fs::exists(Data("mcolor.presets"))) << "reading the former file writes nothing";
    ASSERT_EQ(manager.Change(AddPreset{"Fresh"}), Result::Saved);
    EXPECT_TRUE(Python("presets/check_preset_database.py " + fixture + " '" + Data("mcolorpresets.xml") + "' '" +
                       Data("mcolor.presets") + "' --appended Fresh"));
}

TEST_F(PresetFileTest, TwoProcessesLoseNoChangeAndAReaderNeverFailsToParse)
{
    int const count = 300;
    Child first({"add", "shared", std::to_string(count), "first "});
    Child second({"add", "shared", std::to_string(count), "second "});
    Child reader({"read", "shared"});
    ASSERT_TRUE(first.Started() && second.Started() && reader.Started());
    for (Child* c : {&first, &second, &reader})
        ASSERT_EQ(c->ReadLine(), "ready");
    for (Child* c : {&reader, &first, &second})
        c->Send("go");
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    reader.CloseInput();
    std::string const reads = reader.ReadLine();
    EXPECT_EQ(reader.Wait(), 0) << reads;
    EXPECT_EQ(reads.rfind("reads ", 0), 0u) << reads;

    std::vector<std::string> names = Stored();
    std::set<std::string> const unique(names.begin(), names.end());
    EXPECT_EQ(names.size(), size_t(2 * count));
    EXPECT_EQ(unique.size(), size_t(2 * count));
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(unique.count("first " + std::to_string(i)), 1u) << i;
        EXPECT_EQ(unique.count("second " + std::to_string(i)), 1u) << i;
    }
    // Each process's own changes in their order.
    std::vector<std::string> own;
    std::copy_if(names.begin(), names.end(), std::back_inserter(own),
                 [](std::string const& n) { return n.rfind("first ", 0) == 0; });
    for (int i = 0; i < count && i < int(own.size()); ++i)
        EXPECT_EQ(own[size_t(i)], "first " + std::to_string(i));
    EXPECT_TRUE(Decodes(Data("shared.presets")));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(PresetFileTest, AWriterKilledAtRandomPointsLeavesAFileThatDecodes)
{
    std::random_device device;
    unsigned const seed = device();
    std::mt19937 random(seed);
    int saved = 0;
    for (int round = 0; round < 4; ++round)
    {
        Child writer({"loop", "shared"});
        ASSERT_TRUE(writer.Started());
        int const lines = 1 + int(random() % 40);
        for (int i = 0; i < lines; ++i)
            ASSERT_FALSE(writer.ReadLine().empty()) << "seed " << seed;
        writer.Kill();
        writer.Wait();
        saved += lines;
        std::vector<std::string> const names = Stored();
        EXPECT_GE(int(names.size()), saved) << "seed " << seed << ", round " << round;
        EXPECT_TRUE(Decodes(Data("shared.presets"))) << "seed " << seed << ", round " << round;
        saved = int(names.size());
    }
    // What a killed writer may leave is a temporary file beside the
    // database, never a damaged database; and the next writer goes on.
    MPresetManager manager;
    Bind(manager);
    EXPECT_EQ(manager.Change(AddPreset{"after"}), Result::Saved);
}

TEST_F(PresetFileTest, AStaleChangeIsRefusedAndTheOthersPresetSurvives)
{
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    ASSERT_EQ(manager.Change(AddPreset{"mine"}), Result::Saved);
    {
        Child other({"add", "shared", "1", "theirs "});
        ASSERT_EQ(other.ReadLine(), "ready");
        other.Send("go");
        ASSERT_EQ(other.Wait(), 0);
    }
    std::string const bytes = ReadBytes(Data("shared.presets"));
    // The window's command on the document it showed before.
    EXPECT_EQ(manager.ChangeShown(AddPreset{"mine too"}), Result::Stale);
    EXPECT_EQ(ReadBytes(Data("shared.presets")), bytes);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"mine", "theirs 0"}));
    // A quick change reads the file first and keeps both.
    EXPECT_EQ(manager.Change(AddPreset{"mine too"}), Result::Saved);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"mine", "theirs 0", "mine too"}));
}

TEST_F(PresetFileTest, ALockHeldByAnotherProcessGivesTheMessageAndChangesNothing)
{
    MPresetManager manager;
    Bind(manager);
    manager.LoadXML();
    ASSERT_EQ(manager.Change(AddPreset{"before"}), Result::Saved);
    std::string const file = Data("shared.presets");
    std::string const bytes = ReadBytes(file);
    Child holder({"hold", "shared"});
    ASSERT_EQ(holder.ReadLine(), "locked");
    // The holder keeps the lock until its input ends, past the wait.
    EXPECT_EQ(ErrorOf([&] { manager.Change(AddPreset{"blocked"}); }),
              "The file \"" + file + "\" is being changed by another program. Please try again in a moment.");
    EXPECT_EQ(ReadBytes(file), bytes);
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(manager.Change(AddPreset{"after"}), Result::Saved);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"before", "after"}));
}

TEST_F(PresetFileTest, AToolThatStaysSilentFailsTheWaitInsteadOfHangingIt)
{
    // The holder prints one line, then waits for its input, which stays
    // open: neither a second line nor its end ever comes by itself.
    Child holder({"hold", "shared"});
    ASSERT_EQ(holder.ReadLine(), "locked");
    std::string line = "unset";
    EXPECT_NONFATAL_FAILURE(line = holder.ReadLine(100), "no line from the tool within 100 ms");
    EXPECT_EQ(line, "");
    int status = 0;
    EXPECT_NONFATAL_FAILURE(status = holder.Wait(100), "the tool did not end within 100 ms");
    EXPECT_EQ(status, -1) << "killed at the bound";
}

TEST_F(PresetFileTest, AFileThatMayNotBeReadBlocksSaving)
{
    std::string const file = Data("shared.presets");
    {
        MPresetManager writer;
        Bind(writer);
        ASSERT_EQ(writer.Change(AddPreset{"precious"}), Result::Saved);
    }
    std::string const bytes = ReadBytes(file);
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    // A process of another user when the tests run with every permission:
    // the folders open to it, the database file not.
    bool const privileged = geteuid() == 0;
    if (privileged)
    {
        for (std::string const& folder : {root, root + "/data", Data()})
            ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    }
    Child other({"try", "shared", "new"}, privileged);
    ASSERT_TRUE(other.Started());
    EXPECT_EQ(other.ReadLine(), "unreadable");
    EXPECT_EQ(other.ReadLine(), "The preset file \"" + file +
                                    "\" could not be read, so it was left unchanged and nothing was saved. Move it "
                                    "elsewhere to start afresh with an empty one.");
    EXPECT_EQ(other.Wait(), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(Stored(), std::vector<std::string>{"precious"});
}

} // namespace

} // namespace MPresetManagerFileTestFile

// Every file the plug-in reads from the user's folders, with something other
// than a regular file in its place: a named pipe without a writer (whose
// blocking open would wait for ever), a folder, a dangling link and a link
// loop. Each reader must finish with the answer it gives when the file is
// missing; that answer is taken from the same reader with no file at all.
// A reader that hangs is released by opening the pipe's other end after a
// generous timeout, and the case fails.
#include "buffers/MAudioBuffer.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "files/MPathFormat.h"
#include "MPlatformFolders.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "support/gui/MTestGui.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace MSpecialUserFilesTest
{
namespace fs = std::filesystem;

MStringT<60> Path(std::string const& bytes)
{
    return MPathText::Decode(bytes);
}

// What a reader answered: its result, or the first line of what it threw
// (a second line may give the system's reason, which names the kind).
std::string Outcome(std::function<std::string()> const& read)
{
    try
    {
        return read();
    }
    catch (MException const& e)
    {
        std::string const text = MPathText::Encode(e.GetMessage());
        return "throws: " + text.substr(0, text.find('\n'));
    }
}

enum class Kind
{
    Missing,
    Pipe,
    Folder,
    DanglingLink,
    LinkLoop
};

char const* Name(Kind kind)
{
    switch (kind)
    {
    case Kind::Missing:
        return "missing";
    case Kind::Pipe:
        return "named pipe";
    case Kind::Folder:
        return "folder";
    case Kind::DanglingLink:
        return "dangling link";
    case Kind::LinkLoop:
        return "link loop";
    }
    return "";
}

// Puts a node of the kind at path (its folder made first); false when it
// could not be made.
bool Place(std::string const& path, Kind kind)
{
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    fs::remove_all(path, ignored);
    switch (kind)
    {
    case Kind::Missing:
        return true;
    case Kind::Pipe:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case Kind::Folder:
        return fs::create_directory(path, ignored);
    case Kind::DanglingLink:
        return ::symlink((path + ".nowhere").c_str(), path.c_str()) == 0;
    case Kind::LinkLoop:
        return ::symlink(path.c_str(), path.c_str()) == 0;
    }
    return false;
}

// Runs read on a thread of its own. When it has not finished within the
// timeout, the pipe at path gets a writer for a moment (which ends a
// blocking open or read there) and the answer is "hangs".
std::string OutcomeWithin(std::function<std::string()> const& read, std::string const& path)
{
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::string answer;
    std::thread reader(
        [&]
        {
            std::string const outcome = Outcome(read);
            std::lock_guard<std::mutex> const guard(lock);
            answer = outcome;
            done = true;
            finished.notify_all();
        });
    bool hung = false;
    {
        std::unique_lock<std::mutex> wait(lock);
        hung = !finished.wait_for(wait, std::chrono::seconds(20), [&] { return done; });
    }
    if (hung)
    {
        int const writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    return hung ? "hangs" : answer;
}

// One file the plug-in reads: where it lies and the reader's answer.
struct Reader
{
    char const* name;
    std::function<std::string(MTestGui&)> path;
    std::function<std::string(MTestGui&, std::string const&)> read;
};

// A window whose state file is Window_Main.winstate.
struct Window
{
    explicit Window(MTestGui& gui) : control(gui.root, MStringT<60>("Main")) {}
    MControl control;
};

std::vector<Reader> Readers()
{
    auto data = [](char const* name)
    {
        return [name](MTestGui& gui)
        {
            return gui.dataHome.Data(name);
        };
    };
    auto xml = [](MTestGui&, std::string const& path)
    {
        MXmlItem item;
        item.Load(Path(path));
        return std::string("read");
    };
    return {
        {"MPluginConfiguration.xml", data("MPluginConfiguration.xml"),
         [](MTestGui&, std::string const&)
         {
             MAudioPlugin::ConfirmationEnabled = 5;
             MAudioPlugin::LoadGlobalConfigurationForAll();
             return std::to_string(MAudioPlugin::ConfirmationEnabled);
         }},
        {"StyleSettingsV13.cfg", data("StyleSettingsV13.cfg"),
         [](MTestGui& gui, std::string const&)
         {
             MXmlItem settings;
             gui.module.LoadStyleConfiguration(settings);
             return std::string("read");
         }},
        {"GPU.xml", data("GPU.xml"),
         [](MTestGui&, std::string const&)
         {
             std::int32_t const before = MWindows::ParallelLoadingThreads;
             MWindows::ParallelLoadingThreads = 7;
             MWindows::LoadGPUSettings();
             std::string const answer = std::to_string(MWindows::ParallelLoadingThreads);
             MWindows::ParallelLoadingThreads = before;
             return answer;
         }},
        {"Window_Main.winstate", data("Window_Main.winstate"),
         [](MTestGui& gui, std::string const&)
         {
             Window window(gui);
             return std::to_string(window.control.LoadState());
         }},
        {"Driftchamber/GlobalConfiguration.xml", data("Driftchamber/GlobalConfiguration.xml"), xml},
        {"a preset", data("Driftchamber/Presets/Room.preset"), xml},
        {"an impulse response", data("Impulse Responses/Plate/Medium 01.flac"),
         [](MTestGui&, std::string const& path)
         {
             MAudioBuffer buffer;
             buffer.Load(Path(path));
             return std::string("read");
         }},
        {"user-dirs.dirs", [](MTestGui& gui) { return gui.dataHome.Root() + "/home/.config/user-dirs.dirs"; },
         [](MTestGui&, std::string const&)
         {
             return MPlatformFolders::Documents();
         }},
        {"a buffered stream", data("notes.txt"),
         [](MTestGui&, std::string const& path)
         {
             MStdFileStream stream(Path(path), MOpenModes(MStream::OpenRead));
             return std::string("read");
         }},
        {"a stream opened to change the file", data("notes.txt"),
         [](MTestGui&, std::string const& path)
         {
             MFileStream stream(Path(path), MOpenModes(MStream::OpenRead, MStream::OpenWrite));
             return std::string("read");
         }},
        {"a mapped file", data("library.bin"),
         [](MTestGui&, std::string const& path)
         {
             MFileMapping mapping;
             mapping.Open(Path(path));
             return std::string("read");
         }},
    };
}

} // namespace MSpecialUserFilesTest

TEST(SpecialUserFiles, EveryReaderTreatsAPipeFolderOrBrokenLinkAsAMissingFile)
{
    using namespace MSpecialUserFilesTest;
    MTestGui gui;
    for (Reader const& reader : Readers())
    {
        SCOPED_TRACE(reader.name);
        std::string const path = reader.path(gui);
        ASSERT_TRUE(Place(path, Kind::Missing));
        std::string const missing = OutcomeWithin([&] { return reader.read(gui, path); }, path);
        ASSERT_NE(missing, "hangs");
        for (Kind kind : {Kind::Pipe, Kind::Folder, Kind::DanglingLink, Kind::LinkLoop})
        {
            SCOPED_TRACE(Name(kind));
            ASSERT_TRUE(Place(path, kind));
            EXPECT_EQ(OutcomeWithin([&] { return reader.read(gui, path); }, path), missing);
        }
        Place(path, Kind::Missing);
    }
}

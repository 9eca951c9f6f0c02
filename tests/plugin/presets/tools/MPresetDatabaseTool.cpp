// A preset database used by another process, for the tests of sharing one
// database file between processes. The database is NAME in the user's data
// folder of the environment.
//
//     preset_database_tool add NAME COUNT PREFIX   COUNT quick changes, each
//                                                  adding PREFIX<i>
//     preset_database_tool read NAME               LoadXML over and over
//     preset_database_tool loop NAME               changes until killed
//     preset_database_tool hold NAME               holds the file's lock
//     preset_database_tool try NAME PRESET         one quick change adding
//                                                  PRESET
//
// "add" and "read" print "ready" and start on a line from standard input;
// "read" stops at the end of its input and prints "reads N"; it fails when a
// reading finds the file unreadable or fewer presets than the reading
// before. "loop" prints the number of each change saved. "hold" prints
// "locked" and lets go at the end of its input. "try" prints "unreadable"
// or "readable" after reading, then "saved" or the change's message. Exit
// status 0, or 1 with the message on standard error.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "core/MPresetBase.h"
#include "files/MFileLock.h"
#include "files/MPathFormat.h"
#include "presets/MPresetManager.h"
#include "runtime/MException.h"

namespace
{

class Owner : public MPresetBase
{
};

void Say(std::string const& line)
{
    std::string const text = line + "\n";
    ssize_t const written = write(1, text.data(), text.size());
    (void)written;
}

// Waits for a line (or the end) on standard input.
void AwaitLine()
{
    char c;
    while (read(0, &c, 1) == 1 && c != '\n')
    {
    }
}

bool InputEnded()
{
    pollfd in{0, POLLIN, 0};
    return poll(&in, 1, 0) > 0;
}

bool Add(MPresetManager& manager, std::string const& name)
{
    MStringT<60> const presetName = MPathText::Decode(name);
    MPresetManager::ChangeResult const result = manager.Change(
        [&](MXmlItem& root)
        {
            root.AddSubItem(MStringT<60>("preset"))->SetAttribute(MStringT<60>("name"), MVariant(presetName));
            return true;
        });
    if (result != MPresetManager::ChangeResult::Saved)
    {
        std::fprintf(stderr, "change of %s not saved\n", name.c_str());
        return false;
    }
    return true;
}

int Run(int argc, char** argv)
{
    std::string const command = argv[1];
    Owner owner;
    MPresetManager manager;
    manager.Initialize(owner, MPathText::Decode(argv[2]), nullptr, MStringT<60>());
    if (command == "add" && argc == 5)
    {
        int count = 0;
        std::from_chars(argv[3], argv[3] + std::strlen(argv[3]), count);
        Say("ready");
        AwaitLine();
        for (int i = 0; i < count; ++i)
            if (!Add(manager, std::string(argv[4]).append(std::to_string(i))))
                return 1;
        return 0;
    }
    if (command == "read")
    {
        Say("ready");
        AwaitLine();
        long long reads = 0;
        int seen = 0;
        do
        {
            manager.LoadXML();
            ++reads;
            if (manager.IsFileUnreadable())
            {
                std::fprintf(stderr, "reading %lld found the file unreadable\n", reads);
                return 1;
            }
            int const presets = manager.GetDocument().GetSubItemCountRecursive(MStringT<60>("preset"));
            if (presets < seen)
            {
                std::fprintf(stderr, "reading %lld found %d presets after %d\n", reads, presets, seen);
                return 1;
            }
            seen = presets;
        } while (!InputEnded());
        Say("reads " + std::to_string(reads));
        return 0;
    }
    if (command == "loop")
    {
        for (int i = 0;; ++i)
        {
            std::string name = std::to_string(i);
            if (!Add(manager, name.insert(0, 1, 'k')))
                return 1;
            Say(std::to_string(i));
        }
    }
    if (command == "hold")
    {
        MFileLock lock(manager.GetPresetFilePath());
        Say(lock.IsHeld() ? "locked" : "no lock support");
        AwaitLine();
        return 0;
    }
    if (command == "try" && argc == 4)
    {
        manager.LoadXML();
        Say(manager.IsFileUnreadable() ? "unreadable" : "readable");
        try
        {
            Add(manager, argv[3]);
            Say("saved");
        }
        catch (MException const& e)
        {
            Say(MPathText::Encode(e.GetMessage()));
        }
        return 0;
    }
    std::fprintf(stderr, "unknown command\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: preset_database_tool add|read|loop|hold NAME [COUNT PREFIX]\n");
        return 2;
    }
    try
    {
        return Run(argc, argv);
    }
    catch (MException const& e)
    {
        std::fprintf(stderr, "%s\n", MPathText::Encode(e.GetMessage()).c_str());
        return 1;
    }
}

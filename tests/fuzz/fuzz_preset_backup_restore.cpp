// Fuzz target: restoring a preset backup from arbitrary bytes into an empty
// folder. Raises only MException, writes nothing outside the folder and
// nothing in it but preset databases (bare names ending in ".presets" or
// "presets.xml") and their lock files.
#include "FuzzInput.h"
#include "files/MPresetBackup.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    namespace fs = std::filesystem;
    static fs::path const root = fs::temp_directory_path() / ("drift-fuzz-restore-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "target");
    {
        std::ofstream out(root / "in.presetbackup", std::ios::binary);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    try
    {
        MPresetBackup::Restore(MPathText::Decode((root / "in.presetbackup").string()),
                               MPathText::Decode((root / "target").string()));
    }
    catch (MException const&)
    {
    }
    // Only the backup and the target folder may be there.
    int names = 0;
    for (auto const& entry : fs::directory_iterator(root))
    {
        (void)entry;
        ++names;
    }
    if (names != 2)
        __builtin_trap();
    for (auto const& entry : fs::directory_iterator(root / "target"))
    {
        std::string name = entry.path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0)
            name.resize(name.size() - 5);
        if (!entry.is_regular_file() || !MPresetBackup::IsDatabaseEntryName(MPathText::Decode(name)))
            __builtin_trap();
    }
    fs::remove_all(root);
    return 0;
}

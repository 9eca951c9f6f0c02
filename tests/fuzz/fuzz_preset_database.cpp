// Fuzz target: arbitrary bytes as a preset database file. The manager reads
// it, packs it, saves a change into its temporary folder and reads the file
// back. Raises only MException; a file that could not be read is never
// replaced, and a file the manager saved reads again (unless past the
// lowered bounds).
#include "FuzzInput.h"
#include "core/MPresetBase.h"
#include "files/MPathFormat.h"
#include "presets/MPresetManager.h"
#include "runtime/MException.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

class Owner : public MPresetBase
{
};

std::string Bytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    namespace fs = std::filesystem;
    static fs::path const root = fs::temp_directory_path() / ("drift-fuzz-presets-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::path const file = root / "fuzz.presets";
    std::string const original(reinterpret_cast<char const*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(original.data(), static_cast<std::streamsize>(original.size()));
    }
    Owner owner;
    MStringT<60> const path = MPathText::Decode(file.string());
    bool unreadable = false, saved = false;
    try
    {
        MPresetManager manager;
        manager.Initialize(owner, MStringT<60>("fuzz"), nullptr, path);
        manager.LoadXML();
        unreadable = manager.IsFileUnreadable();
        MPresetManager::Compress(manager.GetDocument());
        saved = manager.Change(
                    [](MXmlItem& root)
                    {
                        root.AddSubItem(MStringT<60>("preset"))->SetAttribute(MStringT<60>("name"), MVariant("fuzzed"));
                        return true;
                    }) == MPresetManager::ChangeResult::Saved;
    }
    catch (MException const&)
    {
    }
    if (unreadable && Bytes(file) != original)
        __builtin_trap();
    if (saved)
    {
        try
        {
            MXmlItem again;
            again.Load(path);
        }
        catch (MException const& e)
        {
            if (e.GetMessage() != MStringT<60>("The document is too large to load."))
                __builtin_trap();
        }
    }
    fs::remove_all(root);
    return 0;
}

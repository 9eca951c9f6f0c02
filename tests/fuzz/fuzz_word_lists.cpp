// Fuzz target: arbitrary bytes as the two word lists of random preset names,
// in a data folder of the target's own, read by a name drawn from a seeded
// generator. The input: two bytes (little-endian) for the length of the
// first list, eight for the seed, then the first list and the second one.
// Raises only MException; no file descriptor stays open.
#include "common/MRand.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "presets/MPresetManager.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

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

// The user's and the machine-wide data folders in a temporary folder, set
// up once for the process.
struct DataFolders
{
    DataFolders()
    {
        root = fs::temp_directory_path() / ("drift-fuzz-words-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home");
        fs::create_directories(root / "global");
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "global").c_str(), 1);
        MFile::SystemPath::Reset();
        for (int number : {1, 2})
            lists[number - 1] = MPathText::Encode(MModule::GetDataPath_File_User_RootLevel(
                MStringT<60>(number == 1 ? "WORDLIST1.txt" : "WORDLIST2.txt")));
    }
    ~DataFolders()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    std::string lists[2];
};

void Write(std::string const& path, uint8_t const* bytes, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DataFolders const folders;
    uint8_t head[10] = {};
    size_t const headSize = size < sizeof head ? size : sizeof head;
    for (size_t i = 0; i < headSize; ++i)
        head[i] = data[i];
    size_t const rest = size - headSize;
    size_t first = static_cast<size_t>(head[0] | head[1] << 8);
    if (first > rest)
        first = rest;
    std::uint64_t seed = 0;
    for (int i = 0; i < 8; ++i)
        seed |= static_cast<std::uint64_t>(head[2 + i]) << (8 * i);
    Write(folders.lists[0], data + headSize, first);
    Write(folders.lists[1], data + headSize + first, rest - first);

    MRandT<MRandBase, unsigned int>::Global.SetSeed(seed);
    int const descriptors = OpenDescriptors();
    try
    {
        MPresetManager::GenerateRandomName();
    }
    catch (MException const&)
    {
    }
    if (OpenDescriptors() != descriptors)
        __builtin_trap();
    return 0;
}

// Runs a fuzz target's entry on every file of its seed corpus, and on
// shortened copies of each, without libFuzzer: the corpus replay of builds
// made by a compiler without it. A crash or a trap fails the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        fs::path const path(argv[i]);
        if (fs::is_directory(path))
        {
            for (auto const& entry : fs::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        }
        else if (fs::is_regular_file(path))
            files.push_back(path);
    }
    for (fs::path const& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t const n = bytes.size();
        for (std::size_t cut : {n, n ? n - 1 : 0, 3 * n / 4, n / 2, n / 4, std::size_t(0)})
        {
            // An exact-size copy, so that a read past the input is caught.
            std::vector<uint8_t> piece(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            LLVMFuzzerTestOneInput(piece.data(), piece.size());
        }
        std::printf("replayed %s\n", file.filename().c_str());
    }
    std::printf("%zu inputs\n", files.size());
    return 0;
}

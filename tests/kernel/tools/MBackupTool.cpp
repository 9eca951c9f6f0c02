// Writes a preset backup of a folder, for the independent unpacking test:
//     kernel_backup_tool FOLDER BACKUP
// Prints the number of files packed; exits with 1 on failure.

#include <charconv>
#include <cstdio>

#include "runtime/MException.h"
#include "files/MPathFormat.h"
#include "files/MPresetBackup.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: kernel_backup_tool FOLDER BACKUP\n");
        return 2;
    }
    try
    {
        int count = MPresetBackup::Create(MPathText::Decode(argv[1]), MPathText::Decode(argv[2]));
        char text[16];
        char* end = std::to_chars(text, text + sizeof text - 1, count).ptr;
        *end = 0;
        std::puts(text);
        return 0;
    }
    catch (MException const& e)
    {
        std::fprintf(stderr, "%s\n", MPathText::Encode(e.GetMessage()).c_str());
        return 1;
    }
}

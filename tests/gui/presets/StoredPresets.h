#pragma once

#include "DriftBuildPaths.h"

#include <cstdio>
#include <string>
#include <vector>

// The children of one folder of a stored preset database as the
// independent reader (presets/stored_presets.py over the MBX decoder)
// prints them: "element:name", then " info=..." and " Favourite=..." when
// present, in stored order. The folder is reached from the root by child
// positions; a file that cannot be read gives one line of the reader's
// message.
namespace StoredPresets
{
inline std::vector<std::string> Read(std::string const& file, std::vector<int> const& path = {})
{
    std::string command = std::string("/usr/bin/python3 '") + DRIFT_STORED_PRESETS_SCRIPT + "' '" + file + "'";
    for (int index : path)
        command += " " + std::to_string(index);
    command += " 2>&1";
    std::vector<std::string> lines;
    FILE* const pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {"no reader"};
    std::string line;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe))
        if (c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else
            line += char(c);
    if (!line.empty())
        lines.push_back(line);
    if (::pclose(pipe) != 0)
        lines.push_back("reader failed");
    return lines;
}
} // namespace StoredPresets

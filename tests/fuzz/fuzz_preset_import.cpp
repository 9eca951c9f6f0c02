// Fuzz target: arbitrary bytes as a folder export file (".mpresets"). The
// file is loaded and merged into a fixture database in every duplicate mode,
// with and without categorising and exchange stamps; the database is packed,
// written to memory and read back. Raises only MException, and a database
// that was written reads again (unless past the reader's bounds).
#include "FuzzInput.h"
#include "presets/MPresetManager.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"

#include <cstring>

namespace
{
namespace FuzzPresetImport
{

char const* const Fixture = "<fuzzpresets><preset name=\"Lead 1\" info=\"Author: A\"/><preset Hue=\"2\"/>"
                            "<Directory Name=\"Bass\"><preset name=\"b\"/><Directory Name=\"Sub\"/></Directory>"
                            "<Directory Name=\"Keyboards\"><preset name=\"k\" compressed=\"1\">AAAA</preset>"
                            "</Directory></fuzzpresets>";

void LoadText(MXmlItem& item, char const* text)
{
    MMemoryStream stream;
    stream.Write(text, static_cast<long long>(std::strlen(text)));
    stream.Seek(0, MStream::FromStart);
    item.LoadXML(stream);
}

} // namespace FuzzPresetImport
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzPresetImport;
    FuzzInput::Input input(data, size);
    MXmlItem imported;
    try
    {
        MMemoryStream file;
        file.Write(data, static_cast<long long>(size));
        file.Seek(0, MStream::FromStart);
        imported.Load(file);
    }
    catch (MException const&)
    {
        return 0;
    }
    for (int mode = 0; mode < 3; ++mode)
        for (char categorize = 0; categorize < 2; ++categorize)
        {
            MXmlItem database;
            bool written = false;
            MMemoryStream memory;
            try
            {
                LoadText(database, Fixture);
                // Merge renames the source's folders when categorising: a
                // copy for every run.
                MXmlItem source;
                source = imported;
                MPresetManager::Merge(database, source, categorize != 0 ? 3 : -1, mode, categorize, 0);
                MPresetManager::Compress(database);
                database.SaveMBX(memory, 0);
                written = true;
            }
            catch (MException const&)
            {
            }
            if (!written)
                continue;
            try
            {
                memory.Seek(0, MStream::FromStart);
                MXmlItem again;
                again.Load(memory);
            }
            catch (MException const& e)
            {
                if (e.GetMessage() != MStringT<60>("The document is too large to load."))
                    __builtin_trap();
            }
        }
    return 0;
}

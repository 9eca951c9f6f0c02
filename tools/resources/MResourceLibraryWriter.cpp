// Writes a resource library file for embedding into a module:
//
//     drift_reslib <output.mrf> [--root <description.xml>] [<name>=<file>]...
//
// Each file becomes one plain resource under its name, in argument order.
// With --root, the attributes and child elements of the description's top
// element join the library's definition root (a style file's description).
// The output is written only when complete (through a temporary file), so a
// failed run never leaves a half library for the build to embed.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/MResourceLibrary.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "files/MPathFormat.h"
#include "xml/MXmlItem.h"

namespace
{
int Fail(std::string const& text)
{
    std::fprintf(stderr, "drift_reslib: %s\n", text.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail("usage: drift_reslib <output.mrf> [--root <description.xml>] [<name>=<file>]...");
    std::string const output = argv[1];
    try
    {
        MResourceLibrary library;
        // The index element exists even without resources: the module then
        // knows its library is embedded and looks for no file beside it.
        library.GetSubItem(MStringT<60>(MResourceLibrary::RootName));
        for (int i = 2; i < argc; ++i)
        {
            std::string const argument = argv[i];
            if (argument == "--root")
            {
                if (++i == argc)
                    return Fail("--root needs a description file");
                MXmlItem description;
                description.Load(MPathText::Decode(argv[i]));
                library += description;
                continue;
            }
            std::size_t const equals = argument.find('=');
            if (equals == std::string::npos || equals == 0)
                return Fail("not <name>=<file>: " + argument);
            std::ifstream file(argument.substr(equals + 1), std::ios::binary);
            if (!file)
                return Fail("cannot read " + argument.substr(equals + 1));
            std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            library.AddResource(MPathText::Decode(argument.substr(0, equals)), bytes.data(),
                                static_cast<long long>(bytes.size()));
        }
        MMemoryStream stream;
        library.Save(stream);
        std::string const temporary = output + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<char const*>(stream.GetData()), static_cast<std::streamsize>(stream.GetSize()));
            if (!out)
                return Fail("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), output.c_str()) != 0)
            return Fail("cannot replace " + output);
    }
    catch (MException const& failure)
    {
        MStringT<60> const& message = failure.GetMessage();
        std::string text;
        for (int i = 0; i < message.GetLength(); ++i)
        {
            char16_t const unit = message[i];
            text += unit < 128 ? static_cast<char>(unit) : '?';
        }
        return Fail(text);
    }
    return 0;
}

// Compiles a text XML document into zlib-compressed MBX for embedding:
//
//     drift_mbx <input.xml> <output.mbx>
//
// The input must be text XML; the output is the kernel's compressed MBX of
// the same tree, byte for byte the same on every run for the same input.
// It is written only when complete (through a temporary file), so a failed
// run never leaves a half document for the build to embed.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"

namespace
{
int Fail(std::string const& text)
{
    std::fprintf(stderr, "drift_mbx: %s\n", text.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: drift_mbx <input.xml> <output.mbx>");
    std::string const input = argv[1];
    std::string const output = argv[2];
    try
    {
        std::ifstream file(input, std::ios::binary);
        if (!file)
            return Fail("cannot read " + input);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.empty())
            return Fail("empty document: " + input);
        MMemoryStream source;
        source.Attach(bytes.data(), static_cast<long long>(bytes.size()));
        MXmlItem root;
        root.LoadXML(source);
        if (root.GetName().IsEmpty())
            return Fail("no top element in " + input);
        MMemoryStream stream;
        root.SaveMBX(stream, 1);
        std::string const temporary = output + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<char const*>(stream.GetData()), static_cast<std::streamsize>(stream.GetSize()));
            if (!out)
                return Fail("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), output.c_str()) != 0)
            return Fail("cannot rename " + temporary + " to " + output);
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
        return Fail(input + ": " + text);
    }
    return 0;
}

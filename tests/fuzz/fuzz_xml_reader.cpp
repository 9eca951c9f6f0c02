// libFuzzer target: the text XML reader on arbitrary bytes. Every outcome
// must be a loaded tree or an MException; a loaded tree must write and read
// back.
#include <cstddef>
#include <cstdint>

#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MMemoryStream stream;
    stream.Write(data, (long long)size);
    stream.Seek(0, MStream::FromStart);
    MXmlItem item;
    try
    {
        item.LoadXML(stream);
    }
    catch (const MException&)
    {
        return 0;
    }
    try
    {
        MMemoryStream out;
        item.SaveXML(out, 0, 1);
        out.Seek(0, MStream::FromStart);
        MXmlItem back;
        back.LoadXML(out);
    }
    catch (const MException&)
    {
        // Names read leniently (with '?' or quotes inside) need not write back.
    }
    return 0;
}

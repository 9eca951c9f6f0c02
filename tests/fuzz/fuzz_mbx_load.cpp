// libFuzzer target: the general document loader (compressed and plain MBX,
// compressed and plain text XML, the '$' line) on arbitrary bytes. A loaded
// tree is copied, compared and written as MBX again.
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
        item.Load(stream);
    }
    catch (const MException&)
    {
        return 0;
    }
    MXmlItem copy(item);
    if (copy.CompareTheEntireXML(item) != 0)
        __builtin_trap();
    MMemoryStream out;
    item.SaveMBX(out, 0);
    out.Seek(0, MStream::FromStart);
    // Attribute names outside ASCII are written one byte per character, so
    // only the structure is checked after the trip.
    MXmlItem back;
    back.LoadMBX(out);
    auto count = [](MXmlItem& top)
    {
        int n = 0;
        MXmlItem::IteratorRecursive walk;
        walk.Reset(top);
        while (++walk)
            ++n;
        return n;
    };
    if (count(back) != count(item))
        __builtin_trap();
    return 0;
}

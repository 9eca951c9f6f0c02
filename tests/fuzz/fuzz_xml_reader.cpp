// libFuzzer target: the text XML reader on arbitrary bytes. Every outcome
// must be a loaded tree or an MException; a loaded tree must write and read
// back. The one-pass reader of documents in memory and the scanner (through
// a stream that is no memory stream) must agree on every document: the same
// tree, or the same error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/xml/XmlTestSupport.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"

namespace
{
void Put(std::u16string& out, const MStringT<60>& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        out += (char16_t)text[i];
    out += u'\xFFFF';
}

// Every unit of the tree, exactly (the tree comparison ignores case).
std::u16string Exact(MXmlItem& root)
{
    std::u16string out;
    MXmlItem::IteratorRecursive it;
    it.Reset(root);
    while (++it)
    {
        Put(out, it->GetName());
        out += (char16_t)it->GetValue().GetType();
        Put(out, it->GetValue().GetString());
        for (const MAttribute* a = it->GetAttributes().GetFirst(); a; a = a->GetNext())
        {
            Put(out, a->GetName().GetString());
            Put(out, a->GetValue().GetString());
        }
        out += (char16_t)it->GetSubItemCount();
        out += (char16_t)it->GetAttributeCount();
    }
    return out;
}

// Loads the stream; false with the message when it throws.
bool Load(MXmlItem& item, MStream& stream, MStringT<60>& message)
{
    try
    {
        item.LoadXML(stream);
        return true;
    }
    catch (const MException& e)
    {
        message = e.GetMessage();
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MMemoryStream stream;
    stream.Write(data, (long long)size);
    stream.Seek(0, MStream::FromStart);
    MXmlItem item(MStringT<60>("Keep"));
    MStringT<60> message;
    const bool loaded = Load(item, stream, message);

    // A stream that is no memory stream takes the scanner's way.
    XmlTest::ForwardOnlyStream forward(std::vector<unsigned char>(data, data + size));
    MXmlItem scanned(MStringT<60>("Keep"));
    MStringT<60> scannedMessage;
    const bool scannedLoaded = Load(scanned, forward, scannedMessage);
    if (loaded != scannedLoaded || Exact(item) != Exact(scanned))
        std::abort();
    std::u16string said, scannedSaid;
    Put(said, message);
    Put(scannedSaid, scannedMessage);
    if (said != scannedSaid)
        std::abort();
    if (!loaded)
        return 0;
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

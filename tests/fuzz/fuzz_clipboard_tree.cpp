// libFuzzer target: a tree pasted from the clipboard, whose text another
// program may have put there: the bytes are the clipboard's text (UTF-8
// from outside, carried as the UTF-16 text form) read by MClipboard::Get
// into a tree, so text XML, "$" base64 lines of any stored form and broken
// data all reach the loader. Every outcome must be a tree or an MException;
// a tree must copy and paste back in both forms with its structure.
#include <cstddef>
#include <cstdint>

#include "clipboard/MClipboard.h"
#include "runtime/MException.h"
#include "support/gui/MFakeClipboard.h"
#include "text/MEncoding.h"
#include "xml/MXmlItem.h"

namespace
{
int CountElements(MXmlItem& top)
{
    int n = 0;
    MXmlItem::IteratorRecursive walk;
    walk.Reset(top);
    while (++walk)
        ++n;
    return n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MFakeClipboard clipboard;
    MClipboard::Set(MEncoding::UTF8Codec::DecodeText(data, (long long)size));
    MXmlItem tree;
    try
    {
        MClipboard::Get(tree);
    }
    catch (const MException&)
    {
        return 0;
    }
    int const elements = CountElements(tree);
    for (char asBase64 : {char(0), char(1)})
    {
        try
        {
            MClipboard::Set(tree, asBase64);
            MXmlItem back;
            MClipboard::Get(back);
            if (tree.GetName().GetLength() > 0 && CountElements(back) != elements)
                __builtin_trap();
        }
        catch (const MException&)
        {
            // Names the text form cannot carry (a tree loaded from MBX may
            // hold any) fail the second load, never the process.
        }
    }
    return 0;
}

#include "text/MEscapeConvertor.h"

#include "text/MCharReplacer.h"
#include "text/MStringCompare.h"

namespace
{

MStringT<60> ReferenceOf(MEscapeConvertor::Item const& item)
{
    MStringT<60> reference("&");
    reference << item.name << ";";
    return reference;
}

} // namespace

MEscapeConvertor::MEscapeConvertor()
{
    static const Item DefItems[6] = {
        {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"},
    };
    count = 6;
    items = DefItems;
}

MEscapeConvertor::~MEscapeConvertor()
{
    delete encoder;
}

void MEscapeConvertor::InitializeEncoder()
{
    delete encoder;
    encoder = nullptr;
    auto* replacer = new MCharReplacer();
    for (int i = 0; i < count; ++i)
    {
        replacer->replace[items[i].character] = 1;
        replacer->replacements[items[i].character] = ReferenceOf(items[i]);
    }
    encoder = replacer;
}

MStringT<60> MEscapeConvertor::ConvertSpecialChars(MStringT<60> text) const
{
    if (encoder)
        return encoder->Replace(text);
    // Table order matters: "&" first, so inserted references stay as they are.
    for (int i = 0; i < count; ++i)
        text.ReplaceAllT(MStringT<60>(MChar(items[i].character)), ReferenceOf(items[i]), 1);
    return text;
}

MStringT<60> MEscapeConvertor::ConvertEscapeSequencies(MStringT<60> text) const
{
    int const n = text.GetLength();
    int d = text.SearchCST("&", 0);
    if (d < 0)
        return text;
    // One pass from left to right: every reference is looked at once, and
    // a character that a reference gave is never read again (so "&amp;lt;"
    // gives "&lt;"). A text full of references costs linear time.
    MStringT<60> result;
    result.PrepareToModifyAndResize(n);
    int copied = 0;
    for (; d >= 0 && d < n; d = text.SearchCST("&", d + 1))
    {
        for (int i = 0; i < count; ++i)
        {
            MStringT<60> name(items[i].name);
            int const length = name.GetLength();
            if (MStringCompare::CompareStrings(text, d + 1, name, 0, length) == 0)
            {
                if (d > copied)
                    result << text.GetSubString(copied, d - copied);
                result << MChar(items[i].character);
                // The "&", the name and the one character after it.
                copied = d + 1 + length + 1 < n ? d + 1 + length + 1 : n;
                d = copied - 1;
                break;
            }
        }
    }
    if (copied == 0)
        return text;
    if (copied < n)
        result << text.GetSubString(copied, n - copied);
    return result;
}

MStringT<60> MEscapeConvertor::ConvertToXML(MStringT<60> text)
{
    static MEscapeConvertor escconvertor;
    return escconvertor.ConvertSpecialChars(text);
}

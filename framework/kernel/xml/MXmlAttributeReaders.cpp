// The typed attribute readers of the kernel's own types.
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

// Parses an attribute's text as two integers split by a comma or else a semicolon; the default is
// returned only when the attribute is absent.
template <>
MVector2DT<int> MXmlItem::GetAttributeAsString<MVector2DT<int>>(const MStringAndHashT<24>& name,
                                                                const MVector2DT<int>& defaultValue) const
{
    if (!HasAttribute(name))
        return defaultValue;
    // Reads the attribute that HasAttribute has just cached, so that call must come first.
    MStringT<60> const text = GetAttribute().GetString();
    MVector2DT<int> pair;
    MStringScanner comma(MStringT<60>("{0},{1}"), text);
    comma.arg(pair.x).arg(pair.y);
    // Text such as 3;4 falls short of two fields with the comma form and is scanned again whole.
    if (comma.GetFieldsReached() < 2)
        MStringScanner(MStringT<60>("{0};{1}"), text).arg(pair.x).arg(pair.y);
    return pair;
}

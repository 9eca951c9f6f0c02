/*
 * Turns the keyword attributes of a style element into enumeration values by two template rules,
 * which part ways on an empty text. The public readers are thin: each fixes the rule and the
 * enumeration, and also the attribute name unless the caller has to give it. The value passed by
 * reference is both the inherited default and the result, so it must be set before the call.
 */
#include "styles/MTexturedStyleKeywords.h"

#include "text/MKeywordResolver.h"
#include "xml/MXmlItem.h"

// Indexed by the enumeration's value, so the order must follow Enum: entry 2, "By the parent",
// stands for ByTheParent.
char const* const MControlInversionAlgorithm::Names[Count + 1] = {"Not inverted", "Inverted", "By the parent",
                                                                  "Automatic", nullptr};

MKEYWORD_PARSESTRING(MControlInversionAlgorithm, MControlInversionAlgorithm::Count,
                     MControlInversionAlgorithm::Automatic)

namespace MTexturedStyleKeywordsRules
{
// The keyword text rule: absent or empty keeps value, anything else is
// E::ParseString's answer (its fallback for an unknown name).
template <class E>
void ReadKeywordText(MXmlItem const& element, MStringAndHashT<24> const& name, typename E::Enum& value)
{
    if (!element.HasAttribute(name))
        return;
    // GetAttribute takes no name and relies on the HasAttribute call just made, so no other lookup
    // on this element may come between them.
    MStringT<60> const text = element.GetAttribute().GetString();
    if (!text.IsEmpty())
        value = E::ParseString(text);
}

template <class E>
void ReadEnumeration(MXmlItem const& element, MStringAndHashT<24> const& name, typename E::Enum& value)
{
    // The old value goes in as the default for an absent attribute. An empty text does not keep
    // it: cornertype="" gives Round even where another type was inherited.
    value = element.GetAttributeEnum<E>(name, value);
}
} // namespace MTexturedStyleKeywordsRules

void MTexturedStyleKeywords::ReadColorOp(MXmlItem const& element, MColorOp::Enum& op)
{
    MTexturedStyleKeywordsRules::ReadKeywordText<MColorOp>(element, Op, op);
}

void MTexturedStyleKeywords::ReadBitmapFill(MXmlItem const& element, MStringAndHashT<24> const& name,
                                            MBitmapFill::Enum& fill)
{
    MTexturedStyleKeywordsRules::ReadKeywordText<MBitmapFill>(element, name, fill);
}

void MTexturedStyleKeywords::ReadGradientType(MXmlItem const& element, MGradientType::Enum& type)
{
    MTexturedStyleKeywordsRules::ReadEnumeration<MGradientType>(element, GradientType, type);
}

void MTexturedStyleKeywords::ReadCornerType(MXmlItem const& element, MCornerType::Enum& type)
{
    MTexturedStyleKeywordsRules::ReadEnumeration<MCornerType>(element, CornerType, type);
}

void MTexturedStyleKeywords::ReadInversion(MXmlItem const& element, MControlInversionAlgorithm::Enum& inversion)
{
    MTexturedStyleKeywordsRules::ReadEnumeration<MControlInversionAlgorithm>(element, Inversion, inversion);
}

void MTexturedStyleKeywords::ReadColorizationAlgorithm(MXmlItem const& element, MStringAndHashT<24> const& name,
                                                       MColorizationBrightnessAlgorithm::Enum& algorithm)
{
    MTexturedStyleKeywordsRules::ReadEnumeration<MColorizationBrightnessAlgorithm>(element, name, algorithm);
}

void MTexturedStyleKeywords::ReadFont(MXmlItem const& element, MStringAndHashT<24> const& name, MStdFont::Enum& font)
{
    MTexturedStyleKeywordsRules::ReadEnumeration<MStdFont>(element, name, font);
}

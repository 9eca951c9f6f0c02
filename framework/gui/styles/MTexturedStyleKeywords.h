#pragma once

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "drawer/MDrawerEnums.h"
#include "core/MStyleEnums.h"
#include "text/MStringAndHash.h"

class MXmlItem;

// How a painter decides whether its control is drawn inverted: never,
// always, as its parent is, or by the brightness of what lies below.
// Fallback 3 "Automatic". The struct form of the other style enumerations
// (Enum, Count, Names ended by a null entry, ParseString).
struct MControlInversionAlgorithm
{
    enum Enum : int
    {
        NotInverted = 0,
        Inverted = 1,
        ByTheParent = 2,
        Automatic = 3,
        Count = 4
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// The keyword attributes of the textured style's painters and knob skins,
// and the two rules by which they are read. Every reader leaves the value
// it is given (the inherited one) alone when the attribute is absent.
// - Keyword text ("op", "hfill", "vfill", "fill"): an empty text also
//   keeps the value; an unknown one gives the enumeration's fallback
//   (AlphaBlend for "op", Stretch for the fills).
// - Enumeration attribute ("gradienttype", "cornertype", "inversion",
//   "colorizationalgorithm", "fontlabel", "fontunits";
//   MXmlItem::GetAttributeEnum): an empty or unknown text gives the
//   enumeration's fallback (Vertical double, Round, Automatic, Full
//   brightness, normal).
// The names are matched as wholes without regard to the case of ASCII
// letters, through each enumeration's own table. GUI thread (the element's
// attribute cache is not shared).
struct MTexturedStyleKeywords
{
    static constexpr MStringKey Op{"op"};
    static constexpr MStringKey HFill{"hfill"};
    static constexpr MStringKey VFill{"vfill"};
    static constexpr MStringKey Fill{"fill"};
    static constexpr MStringKey GradientType{"gradienttype"};
    static constexpr MStringKey CornerType{"cornertype"};
    static constexpr MStringKey Inversion{"inversion"};
    static constexpr MStringKey ColorizationAlgorithm{"colorizationalgorithm"};
    static constexpr MStringKey FontLabel{"fontlabel"};
    static constexpr MStringKey FontUnits{"fontunits"};

    // "op".
    static void ReadColorOp(MXmlItem const& element, MColorOp::Enum& op);
    // "hfill", "vfill" or "fill", as name says.
    static void ReadBitmapFill(MXmlItem const& element, MStringAndHashT<24> const& name, MBitmapFill::Enum& fill);
    // "gradienttype", "cornertype", "inversion".
    static void ReadGradientType(MXmlItem const& element, MGradientType::Enum& type);
    static void ReadCornerType(MXmlItem const& element, MCornerType::Enum& type);
    static void ReadInversion(MXmlItem const& element, MControlInversionAlgorithm::Enum& inversion);
    // "colorizationalgorithm" behind a caller's prefix, so the name is given.
    static void ReadColorizationAlgorithm(MXmlItem const& element, MStringAndHashT<24> const& name,
                                          MColorizationBrightnessAlgorithm::Enum& algorithm);
    // "fontlabel" or "fontunits", as name says.
    static void ReadFont(MXmlItem const& element, MStringAndHashT<24> const& name, MStdFont::Enum& font);
};

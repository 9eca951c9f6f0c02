/*
 * Maps a level to a colour by linear blending between neighbouring entries of a small ramp, and
 * stores the ramp as one text attribute per colour.
 */
#include "color/MValueToColor.h"

#include <cmath>

#include "xml/MXmlStore.h"

template <int Count>
MValueToColor<Count>::MValueToColor()
{
    static_assert(Count == 5, "the default ramp has five colours");
    colors[0] = MColor(0, 0, 0, 0);
    colors[1] = MColor(20, 60, 120, 255);
    colors[2] = MColor(190, 110, 0, 255);
    colors[3] = MColor(255, 190, 0, 255);
    colors[4] = MColor(255, 255, 255, 255);
}

template <int Count>
MColor MValueToColor<Count>::GetColor(double level) const
{
    constexpr int last = Count - 1;
    // Entry j sits at level j / Count, not j / (Count - 1). With five colours, level 0.5 gives u
    // 2.5, hence j 2 and weight 128; the default ramp then yields (221, 149, 0, 254).
    double u = Count * level;
    // A level that is not a number shows the lowest colour.
    if (!(u > 0.0))
        u = 0.0;
    if (u > last)
        u = last;
    int j = int(u);
    // At u equal to last, j steps back by one so that j + 1 stays inside the array; the weight
    // becomes 255 and the last colour is returned.
    if (j > last - 1)
        j = last - 1;
    int const w = int(std::lround(255.0 * (u - j)));
    if (w <= 0)
        return colors[j];
    // Returned directly because the blend divides by 256 and would not reach the upper colour
    // exactly.
    if (w >= 255)
        return colors[j + 1];
    MColor const& a = colors[j];
    MColor const& b = colors[j + 1];
    auto blend = [w](std::uint8_t low, std::uint8_t high)
    {
        return std::uint8_t((int(high) * w + int(low) * (255 - w)) / 256);
    };
    return MColor(blend(a.R, b.R), blend(a.G, b.G), blend(a.B, b.B), blend(a.A, b.A));
}

template <int Count>
void MValueToColor<Count>::Store(MXmlStore& store)
{
    // Literals: a key keeps a pointer to the text it was made from.
    static char const* const Names[] = {"Color0", "Color1", "Color2", "Color3", "Color4",
                                        "Color5", "Color6", "Color7", "Color8", "Color9"};
    static_assert(Count <= 10, "one stored name per colour");
    for (int i = 0; i < Count; ++i)
    {
        MStringAndHashT<24> const name{MStringT<60>(Names[i])};
        MStringT<60> text;
        if (store.IsSaving())
        {
            text = colors[i].GetString();
            store.Store(name, text);
        }
        else if (store.GetItem().HasAttribute(name))
        {
            // Reached only for an attribute that exists. ParseString sets all four bytes whatever
            // the text, so a colour without an attribute must skip it to stay as it is.
            store.Store(name, text);
            colors[i].ParseString(text);
        }
    }
}

// The member definitions are in this source file, so a size used elsewhere needs its instantiation
// here. Another size also has to satisfy the assertions in the constructor and in Store.
template class MValueToColor<5>;

#pragma once

// The checks every keyword table of an enumeration passes (a struct E with
// Count, Names in value order ended by a null entry, and a static
// ParseString): each non-empty name, written in lower case, in upper case
// and in alternating case, gives its position; the empty text and unknown
// texts give the fallback; a name with a trailing or a leading blank
// matches nothing. Header only; used by the graphics and the GUI tests.

#include "text/MString.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace KeywordTableChecks
{
inline std::string Cased(char const* name, int form)
{
    std::string text(name);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        unsigned char const c = static_cast<unsigned char>(text[i]);
        bool const upper = form == 1 || (form == 2 && i % 2 == 0);
        text[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    }
    return text;
}

template <class E>
int Parse(std::string const& text)
{
    return int(E::ParseString(MStringT<60>(text.c_str())));
}

// fallback: the value of an empty or unknown text.
template <class E>
void ExpectKeywordTable(int count, int fallback)
{
    ASSERT_EQ(int(E::Count), count);
    EXPECT_EQ(E::Names[count], nullptr);
    for (int v = 0; v < count; ++v)
    {
        ASSERT_NE(E::Names[v], nullptr) << v;
        if (E::Names[v][0] == 0)
            continue;
        for (int form = 0; form < 3; ++form)
            EXPECT_EQ(Parse<E>(Cased(E::Names[v], form)), v) << Cased(E::Names[v], form);
        EXPECT_EQ(Parse<E>(std::string(E::Names[v]) + " "), fallback) << E::Names[v];
        EXPECT_EQ(Parse<E>(" " + std::string(E::Names[v])), fallback) << E::Names[v];
    }
    EXPECT_EQ(Parse<E>(""), fallback);
    EXPECT_EQ(Parse<E>("no such keyword"), fallback);
    EXPECT_EQ(Parse<E>("x"), fallback);
}
} // namespace KeywordTableChecks

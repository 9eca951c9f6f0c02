#include "core/MControlType.h"

#include <gtest/gtest.h>

#include "text/MString.h"

// Every name gives its own index, whatever the case; an empty or unknown
// text, or a name with anything around it, falls back to "window".
TEST(MControlType, NamesParseToTheirIndexElseWindow)
{
    ASSERT_EQ(MControlType::Count, 25);
    EXPECT_EQ(MControlType::Names[MControlType::Count], nullptr);
    for (int i = 0; i < MControlType::Count; ++i)
        EXPECT_EQ(int(MControlType::ParseString(MStringT<60>(MControlType::Names[i]))), i) << MControlType::Names[i];
    struct Case
    {
        char const* text;
        int type;
    };
    Case const cases[] = {{"empty", 0},    {"NoBackground", 1}, {"KNOB", 14},     {"captionbutton", 9},
                          {"menubar", 24}, {"menu", 23},        {"", 2},          {"knobs", 2},
                          {" knob", 2},    {"tab set", 2},      {"vtracker", 12}, {"progressbar", 21}};
    for (Case const& c : cases)
        EXPECT_EQ(int(MControlType::ParseString(MStringT<60>(c.text))), c.type) << c.text;
}

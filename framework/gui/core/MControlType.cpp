/*
 * Turns control type names into enum values through one table.
 */
#include "core/MControlType.h"

#include "text/MKeywordResolver.h"

// The order must match Enum, because the index is the value: "knob" stands at 14, as Knob does.
// The nullptr follows the Count names.
char const* const MControlType::Names[Count + 1] = {
    "empty",       "nobackground", "window",        "panel",    "control",  "display",  "editor",
    "static",      "button",       "captionbutton", "checkbox", "tracker",  "vtracker", "rotator",
    "knob",        "hscrollbar",   "vscrollbar",    "edit",     "switcher", "value",    "selector",
    "progressbar", "tabset",       "menu",          "menubar",  nullptr};

MControlType::Enum MControlType::ParseString(MStringT<60> const& text)
{
    static MKeywordResolver<Count, 2, int> KeywordResolver(Names);
    return MKeywordParse<Enum, Count>(KeywordResolver, text, Window);
}

/*
 * Holds the name table, in enum order, that ParseString looks up.
 */
#include "controls/MCheckBoxState.h"

#include "text/MKeywordResolver.h"

char const* const MCheckBoxState::Names[Count + 1] = {"off", "on", "grayed", nullptr};

MKEYWORD_PARSESTRING(MCheckBoxState, MCheckBoxState::Count, MCheckBoxState::Off)

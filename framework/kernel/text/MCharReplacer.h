#pragma once

#include "text/MString.h"

// Replaces single characters by texts through a table of 256 entries: the
// fast path of escaping. One thread at a time.
class MCharReplacer
{
public:
    MStringT<60> Replace(MStringT<60> const& text) const;

    unsigned char replace[256] = {};
    MStringT<60> replacements[256];
};

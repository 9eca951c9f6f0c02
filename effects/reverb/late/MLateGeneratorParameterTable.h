#pragma once

#include "reverb/common/MGeneratorParameterRow.h"
#include "text/MString.h"

// The declarations of one late-reverb generator's parameters, in
// registration order (also the order of the generator's members and of the
// stored settings). The module registers six copies.
using MLateParameterRow = MGeneratorParameterRow;

namespace MLateParameterTable
{
constexpr int RowCount = 54;
constexpr int GeneratorCount = 6;
extern MLateParameterRow const Rows[RowCount];

// The stored and host identifier of a row for generator number 1 to 6
// ("SeedL3"); empty for the tab.
MStringT<60> Identifier(int row, int generator);
// The display name: the tab "LR 3", the main group "Late reflections 3",
// every other row its own name.
MStringT<60> Name(int row, int generator);
// The default of a row for a generator: the main group is on for the first
// generator only.
double Default(int row, int generator);
// The row of an identifier base ("SeedL"), or -1.
int Find(char const* id);
} // namespace MLateParameterTable

#pragma once

#include "reverb/common/MGeneratorParameterRow.h"
#include "text/MString.h"

// The declarations of one early-reflection generator's parameters in
// declaration order (also the generator's member order); its 256 tap
// parameters follow them (MEarlyTapStore). The module declares four copies.
namespace MEarlyParameterTable
{
constexpr int RowCount = 26;
constexpr int GeneratorCount = 4;
extern MGeneratorParameterRow const Rows[RowCount];

// Whether a row is declared for generator number 1 to 4 (ER 1 has no Input
// and no Output).
bool IsDeclared(int row, int generator);
// The stored identifier: "Tab" for ER 1's tab and "~" (not stored) for the
// others', "Taps" for the taps group, otherwise the base and the number
// ("ModeE3").
MStringT<60> Identifier(int row, int generator);
// The display name: the tab "ER 2", the main group "Early reflections 2",
// every other row its own name.
MStringT<60> Name(int row, int generator);
// The default for a generator: the main group is on for ER 1 only.
double Default(int row, int generator);
int Find(char const* id);
} // namespace MEarlyParameterTable

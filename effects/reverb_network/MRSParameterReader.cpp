/*
 * Cuts a parameter text at its semicolons, with a cursor that only moves forward until it becomes
 * -1.
 */
#include "reverb_network/MRSParameterReader.h"

namespace MRS
{
ParameterReader::ParameterReader(MStringT<60> const& parameters) : text(parameters)
{
    if (text.IsEmpty())
        next = -1;
}

bool ParameterReader::NextPiece(MStringT<60>& piece)
{
    int const length = text.GetLength();
    if (next < 0 || next >= length)
    {
        next = -1;
        return false;
    }
    int end = next;
    while (end < length && text[end] != u';')
        ++end;
    piece = text.GetSubString(next, end - next);
    // "3;;5" gives "3", an empty piece and "5"; in "3;" the second value is missing.
    next = end < length ? end + 1 : -1;
    return true;
}

double ParameterReader::NextNumber(double defaultValue)
{
    MStringT<60> piece;
    return NextPiece(piece) ? piece.GetDouble() : defaultValue;
}
} // namespace MRS

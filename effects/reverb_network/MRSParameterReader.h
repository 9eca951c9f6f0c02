#pragma once

#include "text/MString.h"

namespace MRS
{
// Reads a node's parameter text by the rules every node shares: values are
// separated by ";" and read from left to right, each as a decimal number from
// the start of its piece (GetDouble: "," or "." as the decimal point, anything
// after the number ignored, no number reads 0). The first value starts the
// text; a later value is missing when there is no further ";" or nothing
// after it, and a missing value keeps the node's default. Reading every value
// of a text costs its length once. Owned by the node that reads; one thread.
class ParameterReader
{
public:
    explicit ParameterReader(MStringT<60> const& parameters);

    // The next piece (its text up to the following ";"), or false when the
    // value is missing; then piece is left alone.
    bool NextPiece(MStringT<60>& piece);
    // The next value, or defaultValue when it is missing.
    double NextNumber(double defaultValue);

private:
    MStringT<60> text;
    int next = 0; // where the next piece starts; -1 once none is left
};
} // namespace MRS

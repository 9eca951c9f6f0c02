/*
 * Builds plain double values that differ only in the display format, set once the base has its
 * storage and range.
 */
#include "values/MValueDouble2.h"

MValueDouble2::MValueDouble2() : MValueDouble2(Storage(0.0), 0.0, 1.0) {}

MValueDouble2::MValueDouble2(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
    SetFormat("{0.2}");
}

MValueDouble4::MValueDouble4(Storage const& storage, double minimum, double maximum)
    : MValueNumber(storage, minimum, maximum)
{
    SetFormat("{0.4}");
}

// The one member of the unit type that throws: kept out of MString.cpp so that
// the text type, which the exception type holds, never calls the exception.

#include "runtime/MException.h"
#include "text/MString.h"

unsigned char MChar::ConvertHexaToNumber() const
{
    int const value = GetHexaValue();
    if (value >= 0)
        return static_cast<unsigned char>(value);
    throw MException("Invalid character to be converted to a number.", MException::General);
}

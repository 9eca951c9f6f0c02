// The one member of the unit type that throws: kept out of MString.cpp so that
// the text type, which the exception type holds, never calls the exception.

#include "runtime/MException.h"
#include "text/MString.h"

unsigned char MChar::ConvertHexaToNumber() const
{
    if (unit >= u'0' && unit <= u'9')
        return static_cast<unsigned char>(unit - u'0');
    if (unit >= u'A' && unit <= u'F')
        return static_cast<unsigned char>(unit - u'A' + 10);
    if (unit >= u'a' && unit <= u'f')
        return static_cast<unsigned char>(unit - u'a' + 10);
    throw MException("Invalid character to be converted to a number.", MException::General);
}

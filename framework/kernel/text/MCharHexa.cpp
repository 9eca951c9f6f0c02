// The one member of the unit type that throws: kept out of MString.cpp so that
// the text type, which the exception type holds, never calls the exception.

#include "runtime/MException.h"
#include "text/MString.h"

unsigned char MChar::ConvertHexaToNumber() const
{
    if (mUnit >= u'0' && mUnit <= u'9')
        return static_cast<unsigned char>(mUnit - u'0');
    if (mUnit >= u'A' && mUnit <= u'F')
        return static_cast<unsigned char>(mUnit - u'A' + 10);
    if (mUnit >= u'a' && mUnit <= u'f')
        return static_cast<unsigned char>(mUnit - u'a' + 10);
    throw MException("Invalid character to be converted to a number.", MException::General);
}

/*
 * Turns short reads into a false result or a thrown error, so that the audio readers can parse
 * headers without counting bytes themselves.
 */
#include "files/MAudioFileInput.h"

#include "runtime/MException.h"

namespace MAudioFileInput
{
void Fail(char const* detail)
{
    MStringT<60> text("Invalid file contents. ");
    text << detail;
    throw MException(text, InvalidContents);
}

bool ReadExact(MStream& stream, void* p, long long n)
{
    return stream.Read(p, n) == n;
}

void ReadOrThrow(MStream& stream, void* p, long long n)
{
    if (stream.Read(p, n) != n)
        MStream::ThrowOperatorError();
}

long long Remaining(MStream& stream)
{
    // With a size of 100 and a position of 120 the difference is -20, returned as 0.
    const long long left = stream.GetSize() - stream.GetPosition();
    return left > 0 ? left : 0;
}
} // namespace MAudioFileInput

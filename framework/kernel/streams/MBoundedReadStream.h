#pragma once

#include "runtime/MException.h"
#include "streams/MStream.h"

// The failure of data that goes on past a stated bound. Readers that take
// other failures for the end of their data (the line readers of the text
// codecs) pass this one on, so a bound can never be mistaken for an end.
class MStreamLimitExceeded : public MException
{
public:
    explicit MStreamLimitExceeded(MStringT<60> const& theMessage) : MException(theMessage, InputOutputFailure) {}
};

// Reads through to another stream (not owned) and throws
// MStreamLimitExceeded with the caller's message once more than limit bytes
// would have come through: the guard of readers that inflate data of outside
// origin. Reading only; one thread at a time.
class MBoundedReadStream : public MStream
{
public:
    MBoundedReadStream(MStream& target, long long limit, MStringT<60> const& message)
        : target(&target), left(limit), message(message)
    {
    }
    long long Read(void* p, long long n) override;
    bool Eof() const override { return target->Eof(); }
    long long GetPosition() const override { return position; }

private:
    MStream* target;
    long long left;
    long long position = 0;
    MStringT<60> message;
};

// Reads the image readers share: a read that may end early, and the bytes
// a stream still holds (to refuse a header that promises more pixels than
// the file can fill before any bitmap is made).
#pragma once

class MStream;

namespace MImageStreamReads
{
// Reads up to n bytes; returns how many came (fewer only at the end).
long long ReadUpTo(MStream& stream, void* p, long long n);
// The bytes left in the stream, or -1 when the stream cannot tell.
long long Remaining(MStream& stream);
} // namespace MImageStreamReads

#pragma once

#include "text/MEncoding.h"
#include "text/MString.h"

class MStream;
class MStreamReader;
class MStreamWriter;

// The text codecs on streams: an encoding's byte-order header read or
// written on the stream itself, lines read through a buffered reader and text
// put into a buffered writer. Serves every codec MEncoding::GetCodec gives;
// like the codecs, any thread may use it with its own streams, readers and
// writers.
namespace MEncodingStream
{
// The encoding's byte-order header, on the stream itself before any reader or
// writer buffers it: FF FE for UTF-16, nothing for the other encodings.
// Reading throws when a UTF-16 stream does not start with FF FE.
void ReadHeader(MEncoding::Codec const& codec, MStream& stream);
void WriteHeader(MEncoding::Codec const& codec, MStream& stream);

// Reads the next line into line (emptied first): a line feed or a zero ends a
// line, carriage returns are dropped. Returns 1 for a line, 0 once the data
// is exhausted (the reader's end, or any other failure of the stream, ends
// the data). MStreamLimitExceeded passes through, so a bound is never taken
// for an end.
char ReadLine(MEncoding::Codec const& codec, MStreamReader& reader, MStringT<60>& line);

// Puts the text's bytes into the writer's buffer. ASCII writes the low 8 bits
// of every unit (no diacritics folding, unlike its Encode).
void WriteText(MEncoding::Codec const& codec, MStreamWriter& writer, MStringT<60> const& text);
// WriteText of the text followed by one line feed.
void WriteLine(MEncoding::Codec const& codec, MStreamWriter& writer, MStringT<60> const& text);
} // namespace MEncodingStream

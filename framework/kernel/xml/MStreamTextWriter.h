#pragma once

#include "text/MString.h"

#include "text/MEncoding.h"

class MStream;
class MStreamWriter;

// Text writer over a stream: each text is encoded by the codec chosen by
// name into a 1,024-byte buffer that is handed to the stream when it fills.
// The owner calls Flush when done (also after a failure, so that the stream
// holds everything written so far); the destructor flushes as well.
// One thread at a time.
class MStreamTextWriter
{
public:
    MStreamTextWriter(MStream& stream, const MStringT<60>& encoding);
    ~MStreamTextWriter();

    MStreamTextWriter(const MStreamTextWriter&) = delete;
    MStreamTextWriter& operator=(const MStreamTextWriter&) = delete;

    void WriteText(const MStringT<60>& text);
    // The text and one line feed.
    void WriteLine(const MStringT<60>& text);
    // Writes count tab characters.
    void WriteTabs(int count);
    // Hands the buffered bytes to the stream.
    void Flush();

    MStreamWriter& GetWriter() { return *writer; }

private:
    MStreamWriter* writer;
    const MEncoding::Codec* codec;
};

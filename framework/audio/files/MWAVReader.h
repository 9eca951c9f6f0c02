#pragma once

#include "containers/MList.h"

class MStream;
class MAudioBuffer;

// Reads the samples of a RIFF/WAVE stream: Initialize parses the chunks up
// to the sample data (checking every length against the stream), Read
// converts the samples into a buffer. Lives for one load on the loading
// thread; the stream is borrowed.
class MWAVReader
{
public:
    // Throws "Invalid file contents. ..." for a stream that is no usable WAV.
    void Initialize(MStream& stream);
    void Read(MAudioBuffer& buffer);

    int GetChannels() const { return channels; }
    int GetBitsPerSample() const { return bitsPerSample; }
    int GetDataLength() const { return dataLength; }
    int GetSampleRate() const { return sampleRate; }
    bool IsFloat() const { return floatingPoint != 0; }

private:
    MStream* stream = nullptr;
    int channels = 0;
    int bitsPerSample = 0;
    int dataLength = 0;
    int bytesRemaining = 0;
    int sampleRate = 0;
    MStaticList<unsigned char, 0> scratch;
    char floatingPoint = 0;
};

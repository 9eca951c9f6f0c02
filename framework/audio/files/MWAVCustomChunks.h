#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "data/MBuffer.h"

class MStream;

// The chunks of a WAV file other than its format and sample data, kept as
// they were read (identifier, even length, data) up to 1 MB each, with the
// instrument and sampler chunks decoded. Owned by the buffer that loaded the
// file; one thread at a time.
class MWAVCustomChunks
{
public:
    struct Instrument
    {
        std::int8_t unshiftedNote, fineTune, gain, lowNote, highNote, lowVelocity, highVelocity;
    };
    struct Sampler
    {
        std::uint32_t manufacturer, product, samplePeriod, midiUnityNote, midiPitchFraction, smpteFormat, smpteOffset,
            sampleLoops, samplerData;
    };
    struct Loop
    {
        std::uint32_t cuePointId, type, start, end, fraction, playCount;
    };

    // Collects the chunks from the start of a WAV stream; leaves the stream
    // at the first sample byte when it has a data chunk. The chunks read
    // before an error stay.
    void Load(MStream& stream);

    int GetCount() const { return chunks.GetCount(); }
    MBuffer const& GetChunk(int i) const { return chunks.ElementAt(i); }

    MList<MBuffer, 0> chunks;
    char hasInstrument = 0;
    char hasSampler = 0;
    char hasLoop = 0;
    Instrument instrument{};
    Sampler sampler{};
    Loop firstLoop{};
};

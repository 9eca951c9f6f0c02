#pragma once

#include "graphs/MGraphWithRanges.h"

class MEnvelope;

// The range base of the envelope graph: the envelope shown, whose ranges
// the graph copies into minX .. maxY before every mapping.
class MEnvelopeGraphBase : public MGraphWithRangesBase
{
public:
    MEnvelope* envelope = nullptr;
};

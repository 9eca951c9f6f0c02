/*
 * Maps the keywords of the algorithm language to node types. Find turns a keyword into a row
 * number, and Create calls that row's function, which allocates the node and hands it to the
 * caller. The row number is the only link between the two steps, so it has to come from this
 * table. Nothing here changes at run time.
 */
#include "reverb_network/MRSNodeKinds.h"

#include "reverb_network/MRSProcessor.h"
#include "reverb_network/nodes/MRSAllPass.h"
#include "reverb_network/nodes/MRSBypass.h"
#include "reverb_network/nodes/MRSCircularComb.h"
#include "reverb_network/nodes/MRSComb.h"
#include "reverb_network/nodes/MRSConvolutionNoise.h"
#include "reverb_network/nodes/MRSCrossover.h"
#include "reverb_network/nodes/MRSCombNested.h"
#include "reverb_network/nodes/MRSFDN.h"
#include "reverb_network/nodes/MRSFDN4.h"
#include "reverb_network/nodes/MRSFDNSparse.h"
#include "reverb_network/nodes/MRSFilter.h"
#include "reverb_network/nodes/MRSFreqShift.h"
#include "reverb_network/nodes/MRSLevel.h"
#include "reverb_network/nodes/MRSMul.h"
#include "reverb_network/nodes/MRSNoise.h"
#include "reverb_network/nodes/MRSParallel.h"
#include "reverb_network/nodes/MRSPitch.h"
#include "reverb_network/nodes/MRSProcessorMultiChannel.h"
#include "reverb_network/nodes/MRSSaturation.h"
#include "reverb_network/nodes/MRSSerialTapFB.h"
#include "reverb_network/nodes/MRSSpectral.h"
#include "reverb_network/nodes/MRSTransient.h"
#include "reverb_network/nodes/MRSTremolo.h"
#include "reverb_network/nodes/MRSVibrato.h"

namespace MRS
{
namespace
{
// Does what MakeNode would do for the same type; it serves row 0, which unnamed groups use too.
Processor* CreateSerial()
{
    return new MultiProcessor<Processor>();
}

// Each instantiation is a plain function without arguments, so its address fits NodeKind::create.
// T needs a default constructor and must derive from Processor.
template <class T>
Processor* MakeNode()
{
    return new T();
}
} // namespace

// A row's position is its kind, so "s" must stay first to match NodeKinds::Serial. A new row needs
// a larger Count: too many rows do not compile, while too few leave null entries at the end that
// Find would read. The template arguments have no common order: the x forms set the second one in
// CombT and CombNestedT, but the first in CircularCombT, CombNestedIT, FDN4T, FDN4DenseT and FDNT.
NodeKind const NodeKinds::Table[NodeKinds::Count] = {
    {"s", "serial", true, &CreateSerial},
    {"p", "parallel", true, &MakeNode<ParallelT<0, MultiProcessor<Processor>>>},
    {"pw", "parallelw", true, &MakeNode<ParallelT<1, MultiProcessor<Processor>>>},
    {"b", "bypass", true, &MakeNode<Bypass>},
    {"st", "serialtap", true, &MakeNode<SerialTapT<0>>},
    {"stw", "serialtapw", true, &MakeNode<SerialTapT<1>>},
    {"stfb", "serialtapfb", true, &MakeNode<SerialTapFB>},
    {"l", "level", false, &MakeNode<Level>},
    {"lc", "levelc", false, &MakeNode<LevelC>},
    {"c", "comb", false, &MakeNode<CombT<0, 0, PlainDelay>>},
    {"cb", "combb", false, &MakeNode<CombT<1, 0, PlainDelay>>},
    {"x", "xcomba", false, &MakeNode<CombT<0, 1, PlainDelay>>},
    {"xb", "xcombb", false, &MakeNode<CombT<1, 1, PlainDelay>>},
    {"cn", "combn", true, &MakeNode<CombNestedT<0, 0>>},
    {"cnb", "combnb", true, &MakeNode<CombNestedT<1, 0>>},
    {"xn", "xcombn", true, &MakeNode<CombNestedT<0, 1>>},
    {"xnb", "xcombnb", true, &MakeNode<CombNestedT<1, 1>>},
    {"cni", "combni", true, &MakeNode<CombNestedIT<0>>},
    {"xni", "xcombni", true, &MakeNode<CombNestedIT<1>>},
    {"a", "allpass", false, &MakeNode<AllPassT<PlainDelay>>},
    {"an", "allpassn", true, &MakeNode<AllPassNested>},
    {"d", "delay", false, &MakeNode<PlainDelay>},
    {"v", "vibrato", false, &MakeNode<Vibrato>},
    {"cc", "circularcomb", true, &MakeNode<CircularCombT<0, 0>>},
    {"xc", "xcircularcomb", true, &MakeNode<CircularCombT<1, 0>>},
    {"ca", "circularallpass", true, &MakeNode<CircularCombT<0, 1>>},
    {"r", "reverb", false, &MakeNode<FDNSparseWithFilterT<FDN4T<0>, Processor>>},
    {"rd", "reverbd", false, &MakeNode<FDNSparseWithFilterT<FDN4DenseT<0>, Processor>>},
    {"rp", "reverbp", true, &MakeNode<FDNSparseWithProcessorsT<FDN4T<0>>>},
    {"rpd", "reverbpd", true, &MakeNode<FDNSparseWithProcessorsT<FDN4DenseT<0>>>},
    {"fdn4", nullptr, false, &MakeNode<FDN4T<0>>},
    {"fdn4d", nullptr, false, &MakeNode<FDN4DenseT<0>>},
    {"xfdn4", nullptr, false, &MakeNode<FDN4T<1>>},
    {"xfdn4d", nullptr, false, &MakeNode<FDN4DenseT<1>>},
    {"fdn", nullptr, true, &MakeNode<FDNT<0>>},
    {"xfdn", nullptr, true, &MakeNode<FDNT<1>>},
    {"f", "filter", false, &MakeNode<Filter>},
    {"fl", "filterl", false, &MakeNode<FilterL>},
    {"fh", "filterh", false, &MakeNode<FilterH>},
    {"fa", "filtera", false, &MakeNode<FilterA>},
    {"fam", "filteramod", false, &MakeNode<FilterAMod>},
    {"swap", nullptr, false, &MakeNode<Swap>},
    {"mono", nullptr, false, &MakeNode<Mono>},
    {"sat", "saturation", false, &MakeNode<Saturation>},
    {"cross", "crossover", true, &MakeNode<CrossoverT<0>>},
    {"crosslp", "crossoverlp", true, &MakeNode<CrossoverT<1>>},
    {"tremolo", nullptr, false, &MakeNode<Tremolo>},
    {"autopan", nullptr, false, &MakeNode<Autopan>},
    {"pitch", nullptr, false, &MakeNode<Pitch>},
    {"freqshift", nullptr, false, &MakeNode<FreqShift>},
    {"widening", nullptr, false, &MakeNode<Widening>},
    {"lrtoms", nullptr, false, &MakeNode<LRtoMS>},
    {"mstolr", nullptr, false, &MakeNode<MStoLR>},
    {"mul", nullptr, true, &MakeNode<Mul>},
    {"noise", nullptr, false, &MakeNode<Noise>},
    {"convonoise", nullptr, false, &MakeNode<ConvolutionNoise>},
    {"spectral", nullptr, false, &MakeNode<Spectral>},
    {"transient", nullptr, false, &MakeNode<Transient>},
};

int NodeKinds::Find(MStringT<60> const& name) noexcept
{
    // Scans from the top and stops at the first match, so a form repeated in a lower row would
    // never be reached. "comb" fails on the short form "c" of row 9, matches its long form and
    // gives 9, a CombT<0, 0, PlainDelay>.
    for (int kind = 0; kind < Count; ++kind)
    {
        NodeKind const& row = Table[kind];
        if (MStringBase::CompareStrings(name, 0, MStringT<60>(row.shortName), 0, 0x7fffffff) == 0)
            return kind;
        // The null test has to come first, because rows with a single form have no text to build a
        // string from.
        if (row.longName != nullptr &&
            MStringBase::CompareStrings(name, 0, MStringT<60>(row.longName), 0, 0x7fffffff) == 0)
            return kind;
    }
    // Not a valid index: the caller has to test for it before calling Create.
    return -1;
}

Processor* NodeKinds::Create(int kind)
{
    // The kind is not checked against the table, so it must lie between 0 and Count - 1.
    return Table[kind].create();
}
} // namespace MRS

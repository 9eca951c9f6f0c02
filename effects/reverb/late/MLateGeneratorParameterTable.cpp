/*
 * Describes the parameters of a late generator once, in a constant table, and derives from it what
 * differs between generators. A row index is the common key: Identifier, Name and Default combine
 * it with a generator number, and Find gets it from an id without that number. The order of the
 * rows is part of the contract, since the functions treat rows 0 and 1 (the tab and the main
 * group) specially by index. Each row holds either a help text or a second string such as
 * "Reverb_Input", with the other pointer null.
 */
#include "reverb/late/MLateGeneratorParameterTable.h"

#include <cstring>

namespace
{
using R = MLateParameterRow;
// 1 / sqrt(2). It is the default Q of the high-pass and low-pass filters, whose range goes up to
// 100, but the upper limit of both dampening filters, which start at 0.4.
constexpr double SqrtHalf = 0.7071067811865476;
// log10(20). The FrequencyLog rows state their range and default as base-10 logarithms, whereas
// the FrequencyStoreLog rows are written in plain numbers such as 20 and 20000; a plain 200 in a
// FrequencyLog row would lie far outside its range.
constexpr double Log20 = 1.3010299956639813;
// log10(20000), exactly 3 above Log20 because the frequencies differ by a factor of 1000. The
// low-pass starts here and the high-pass at Log20, so either filter begins at the outer end of its
// range when switched on.
constexpr double Log20000 = 4.3010299956639813;
// Short names keep the table rows readable; the values are bits, joined with | to further flags.
// This one marks continuous quantities such as length, size, focus and width, while the Integer,
// Bool and Order rows go without it.
constexpr std::uint32_t I = R::Immediate;
// Found on rows that deal with the generator's input and output, such as volume, panorama, input
// modulation and the filter frequencies. No row combines it with I.
constexpr std::uint32_t N = R::NoChangeNotify;

// Shared by the low and the high dampening group, so the wording must fit both. The <name> mark
// stays in the text as it is here.
char const* const DampingGroupHelp =
    "Dampening filter of the <name>, simulating the absorption of sound by the air and the walls. How it is used "
    "depends on the algorithm.";
// Shared by both dampening filters, which allow 1 to 8 but start differently: 4 for the low one,
// thus every fourth delay, and 2 for the high one, thus every second.
char const* const SparseHelp =
    "Filters only every n-th internal delay line: <value>1</value> filters every delay (the strongest dampening and "
    "the most CPU), <value>2</value> every second one, and so on. Supported only by the \"R\" and \"RD\" algorithm "
    "modules.";
// Shared by the three parameters, each from -1 to 1 and starting at 1. MLateAlgorithmText inserts
// them with four decimals, so 0.25 arrives as "0.2500" and a change too small to show there leaves
// the text the same.
char const* const UserParameterHelp =
    "User parameter inserted into the <reference>Algorithm</reference> in place of \"$1\", \"$2\" or \"$3\". "
    "Changing it rebuilds the generator, which costs CPU.";
// Shared by the order rows of the delays, inputs and outputs, all from 0 to 8 and starting at 0.
char const* const OrderHelp =
    "Order of the generated values: sorting gives tighter results, no sorting more ambient ones.";
// Shared by three rows from -4 to 4. The delays start at -1, slightly towards short ones, while
// the input and output coefficients start at the upper limit, 4.
char const* const FocusHelp =
    "Tendency of the pseudorandom values: lower values give shorter delays or lower coefficients.";
// Shared by three rows from 0 to 1. Only the delays start with a difference between channels, 0.2;
// the input and output coefficients start at 0.
char const* const WidthHelp =
    "Tendency of the values to differ between the channels, for a wider image (also for surround).";
} // namespace

// clang-format off
MLateParameterRow const MLateParameterTable::Rows[MLateParameterTable::RowCount] = {
    {"", "LR ", R::Tab, 0, 0, 0, 0, 0.5, "", nullptr},
    {"Late", "Late reflections ", R::Group, 0, 1, 0, 0, 0.5,
     "The late reflections panel implements a programmable algorithmic generator controlled by pseudorandom "
     "generators. Start from the presets.", nullptr},
    {"EarlyL", "Early", R::Bool, 0, 1, 0, R::ButtonType1, 0.5,
     "Makes the module treat this generator as an early reflections generator for the "
     "<reference>Early/late</reference> balance.", nullptr},
    {"LengthL", "Length", R::Time4, 0.1, 60, 2, I | R::Flag4000, 0.5,
     "Decay length: the approximate time the reverb takes to decay to -60 dB. The algorithm may change it a lot.",
     nullptr},
    {"ComplexityL", "Complexity", R::Integer, 1, 64, 8, 0, 0.5,
     "Structure of the generator; its meaning depends on the algorithm. Higher values are more complex and more "
     "natural, and cost more CPU.", nullptr},
    {"SizeL", "Size", R::Percents, 0, 1, 0.5, I, 0.5,
     "Virtual room size, which sets the delay lengths; its meaning depends on the algorithm.", nullptr},
    {"PredelayL", "Predelay", R::Time4, 0, 1, 0, R::Flag4000, 0.5,
     "Initial delay of this generator's output only (there is also a global predelay).", nullptr},
    {"VolumeL", "Volume", R::VolumeSqr, 0, 2, 1, N, 0.5, "Output level of this generator.", nullptr},
    {"PanoramaL", "Panorama", R::Panorama, -1, 1, 0, N | R::ClearFlag80, 0.5,
     "Panorama applied to this generator's output.", nullptr},
    {"WideningL", "Widening", R::Widening, -1, 2, 0, N, 1.0 / 3.0, nullptr, "P_Widening"},
    {"CrossL", "Cross", R::Percents, 0, 2, 0, N, 0.5, nullptr, "Reverb_Cross"},
    {"InputL", "Input", R::PrevIn, 0, 2, 0, N, 0.5, nullptr, "Reverb_Input"},
    {"OutputL", "Output", R::PrevOut, 0, 2, 1, N, 0.5, nullptr, "Reverb_Output"},
    {"InvertL", "Invert", R::Bool, 0, 1, 0, N | R::ButtonType1, 0.5,
     "Inverts the phase of this generator's signal.", nullptr},
    {"ModulationL", "Modulation", R::Group, 0, 1, 0, N, 0.5,
     "When off, the processor takes the input directly; when on, the input is modulated first. Note that you can "
     "perform additional modulations within the actual <reference>Algorithm</reference>.", nullptr},
    {"ModulationDepthL", "Depth", R::Percents, 0, 1, 0.5, N | R::Bit01, 0.5,
     "Depth of the input modulation; it sounds artificial when overused.", nullptr},
    {"ModulationRateL", "Rate", R::FrequencyStoreLog, 0.01, 10, 0.2, N, 0.5,
     "Speed of the input modulation; it sounds artificial when overused.", nullptr},
    {"HPL", "High-pass", R::Group, 0, 1, 0, N | R::GroupFlag, 0.5,
     "Optional high-pass filter on this generator's output.", nullptr},
    {"HPLF", "Frequency", R::FrequencyLog, Log20, Log20000, Log20, N, 0.5, "Cut-off frequency of the filter.",
     nullptr},
    {"HPLQ", "Q", R::Q4, 0.05, 100, SqrtHalf, 0, 0.5, "Resonance of the filter.", nullptr},
    {"LPL", "Low-pass", R::Group, 0, 1, 0, N | R::GroupFlag, 0.5,
     "Optional low-pass filter on this generator's output.", nullptr},
    {"LPLF", "Frequency", R::FrequencyLog, Log20, Log20000, Log20000, N, 1.0, "Cut-off frequency of the filter.",
     nullptr},
    {"LPLQ", "Q", R::Q4, 0.05, 100, SqrtHalf, 0, 0.5, "Resonance of the filter.", nullptr},
    {"DampLowEnabledL", "Dampening Low", R::Group, 0, 1, 1, 0, 0.5, DampingGroupHelp, nullptr},
    {"DampLowL", "Gain", R::Gain, -20, 0, -3, 0, 1.0, "Gain of the filter, hence the amount of dampening.",
     nullptr},
    {"DampLowFL", "Frequency", R::FrequencyStoreLog, 20, 20000, 200, 0, 0.5, "Frequency of the dampening filter.",
     nullptr},
    {"DampLowQL", "Q", R::Double2, 0.05, SqrtHalf, 0.4, 0, 0.5,
     "Q of the dampening filter: lower values are smoother but less focused.", nullptr},
    {"DampLowSparseL", "Sparse", R::Integer, 1, 8, 4, 0, 0.5, SparseHelp, nullptr},
    {"DampHighEnabledL", "Dampening High", R::Group, 0, 1, 1, R::GroupFlag, 0.5, DampingGroupHelp, nullptr},
    {"DampHighL", "Gain", R::Gain, -20, 0, -3, 0, 1.0, "Gain of the filter, hence the amount of dampening.",
     nullptr},
    {"DampHighFL", "Frequency", R::FrequencyStoreLog, 20, 20000, 8000, 0, 0.5,
     "Frequency of the dampening filter.", nullptr},
    {"DampHighQL", "Q", R::Double2, 0.05, SqrtHalf, 0.4, 0, 0.5,
     "Q of the dampening filter: lower values are smoother but less focused.", nullptr},
    {"DampHighSparseL", "Sparse", R::Integer, 1, 8, 2, 0, 0.5, SparseHelp, nullptr},
    {"Designer", "Designer", R::GroupNoSwitch, 0, 0, 0, 0, 0.5,
     "The designer panel holds the algorithm and its parameters.", nullptr},
    {"AlgorithmL", "Algorithm", R::Text, 0, 0, 0, R::DisablesSleep, 0.5, nullptr, "Reverb_Algorithm"},
    {"SeedL", "Seed", R::Integer, 0, 2147483647, 12345678, 0, 0.5,
     "Seed of the pseudorandom generator of the delays and the input and output coefficients. The same seed always "
     "gives the same results.", nullptr},
    {"Param1L", "Param 1", R::Double2, -1, 1, 1, I, 0.5, UserParameterHelp, nullptr},
    {"Param2L", "Param 2", R::Double2, -1, 1, 1, I, 0.5, UserParameterHelp, nullptr},
    {"Param3L", "Param 3", R::Double2, -1, 1, 1, I, 0.5, UserParameterHelp, nullptr},
    {"DelayMinL", "Delay min", R::Percents, 0, 1, 0.05, I, 0.5,
     "Minimum of the delay lengths; its use depends on the algorithm.", nullptr},
    {"DelayMaxL", "Delay max", R::Percents, 0, 1, 0.5, I, 0.5,
     "Maximum of the delay lengths; its use depends on the algorithm.", nullptr},
    {"PitchShiftL", "Pitch shift", R::Pitch, -12, 12, 0, I, 0.5,
     "Pitch shift in semitones used by the \"Pitch\" modules of the algorithm; without them it has no effect.",
     nullptr},
    {"OrderDelayL", "Delay order", R::Order, 0, 8, 0, 0, 0.5, OrderHelp, nullptr},
    {"FocusDelayL", "Delay focus", R::PercentsCentred, -4, 4, -1, I, 0.5, FocusHelp, nullptr},
    {"WidthDelayL", "Delay width", R::Percents, 0, 1, 0.2, I, 0.5, WidthHelp, nullptr},
    {"OrderInL", "Input order", R::Order, 0, 8, 0, 0, 0.5, OrderHelp, nullptr},
    {"FocusInL", "Input focus", R::PercentsCentred, -4, 4, 4, I, 0.5, FocusHelp, nullptr},
    {"WidthInL", "Input width", R::Percents, 0, 1, 0, I, 0.5, WidthHelp, nullptr},
    {"OrderOutL", "Output order", R::Order, 0, 8, 0, 0, 0.5, OrderHelp, nullptr},
    {"FocusOutL", "Output focus", R::PercentsCentred, -4, 4, 4, I, 0.5, FocusHelp, nullptr},
    {"WidthOutL", "Output width", R::Percents, 0, 1, 0, I, 0.5, WidthHelp, nullptr},
    {"PanicL", "Panic", R::Integer, 0, 2147483647, 12345678, 0, 0.5,
     "No direct meaning: any change resets the generator, so mapping it with random values to the same "
     "multiparameter as other controls avoids artefacts, at the cost of a restart from empty delays.", nullptr},
    {"UnrelatedL", "Channels unrelated", R::Bool, 0, 1, 0, 0, 0.5,
     "Uses a different algorithm to generate the delays of the other channels.", nullptr},
    {"UnrelatedSeedL", "Channel seeds unrelated", R::Bool, 0, 1, 0, 0, 0.5,
     "Starts the randomization of each channel with a different seed; the delays and coefficients are not "
     "affected.", nullptr},
};
// clang-format on

MStringT<60> MLateParameterTable::Identifier(int row, int generator)
{
    // The index is not checked: callers must pass 0 to RowCount - 1, and so never a -1 straight
    // from Find.
    MLateParameterRow const& r = Rows[row];
    // A tab yields an empty identifier whatever the generator, so callers walking all rows must
    // expect one.
    if (r.kind == MLateParameterRow::Tab)
        return MStringT<60>();
    MStringT<60> id(r.id);
    // The number goes behind the whole id, which keeps it apart from digits already inside:
    // "Param1L" for generator 2 becomes "Param1L2".
    id << MStringT<60>(generator);
    return id;
}

MStringT<60> MLateParameterTable::Name(int row, int generator)
{
    MLateParameterRow const& r = Rows[row];
    MStringT<60> name(r.name);
    // Only the tab and the main group show the number, and their names end in a space for it: "LR
    // 1", "Late reflections 1". Other names are the same for every generator, and "Frequency" and
    // "Q" even recur within one, so a name cannot serve as a key.
    if (row <= 1)
        name << MStringT<60>(generator);
    return name;
}

double MLateParameterTable::Default(int row, int generator)
{
    // The main group's default depends on the generator: 1 starts switched on, any other number
    // off. The default in the table is not used for this row.
    if (row == 1)
        return generator == 1 ? 1.0 : 0.0;
    return Rows[row].defaultValue;
}

int MLateParameterTable::Find(char const* id)
{
    // Starts behind the tab, which is therefore never found. The match is exact and
    // case-sensitive, and the id must come without a generator number: "LengthL" gives 3,
    // "LengthL1" gives -1. strcmp needs real strings, so neither the argument nor the id of a new
    // row may be null.
    for (int row = 1; row < RowCount; ++row)
        if (std::strcmp(Rows[row].id, id) == 0)
            return row;
    // No row has this index, so callers can tell an unknown id from a match and must do so before
    // using the result.
    return -1;
}

/*
 * Describes one early-reflection generator in a constant table and turns a row plus a generator
 * number, 1 to 4, into a concrete declaration. IsDeclared tells whether the row exists for that
 * generator; Identifier, Name and Default then give the three values that can depend on the
 * number. Kind, range, flags and help do not vary and are read from the row itself. Rows 0 and 1,
 * the tab and the main group, are recognised by index, so no row may be inserted before or between
 * them. The row index is not checked, and the table is never written.
 */
#include "reverb/early/MEarlyGeneratorParameterTable.h"

#include <cstring>

namespace
{
using R = MGeneratorParameterRow;
// 1 / sqrt(2), the default of both Q rows: the Q at which a second-order low-pass or high-pass has
// no resonance peak.
constexpr double SqrtHalf = 0.70710678118654757;
// FrequencyLog rows take their limits and default as log10 of Hz, so 20 Hz is written as 1.30103.
// The modulation rate is a FrequencyStoreLog row instead and is given in plain Hz.
constexpr double Log20 = 1.3010299956639813;
// The same for 20000 Hz. The high-pass defaults to the lower limit and the low-pass to this upper
// one, so a filter that is switched on removes little until its cut-off is moved.
constexpr double Log20000 = 4.3010299956639813;
// Short name that keeps the table readable. The tab, both Q rows and the taps group are the rows
// without this flag.
constexpr std::uint32_t N = R::NoChangeNotify;
} // namespace

// clang-format off
MGeneratorParameterRow const MEarlyParameterTable::Rows[MEarlyParameterTable::RowCount] = {
    {"Tab", "ER ", R::Tab, 0, 0, 0, 0, 0.5, "", nullptr},
    {"Early", "Early reflections ", R::Group, 0, 1, 0, N, 0.5,
     "<name>Early panel</name> contains parameters of the Early reflections generator. It is based on a complex delay "
     "system, which you can access directly, or you can let the plugin generate the features automatically, analyzer "
     "an impulse response file etc. Early reflections describe the room properties and their purpose is usually to "
     "give some initial punch and width to the sound. It is often complicated to set them up manually, as the taps "
     "need to follow specific rules, otherwise strong artifacts, typically comb-filtering, may occur, therefore it is "
     "often advantageous to let the plugin generate them automatically.", nullptr},
    {"ModeE", "Mode", R::EarlyMode, 0, 6, 0, N, 0.5, nullptr, "Reverb_ER_Mode"},
    {"ComplexityE", "Complexity", R::Double2, 1, 64, 30, N | R::Bit01 | R::UpdatesGraphs, 0.5,
     "<name>Complexity</name> controls the number of early reflections. The more reflections, the more CPU it "
     "requires, but the more dense the early reflections can be. With modes other than <value>Direct</value> it is "
     "often enough to have just a few reflections.", nullptr},
    {"LengthE", "Length", R::Time4, 0.001, 1, 0.1, N | R::Flag4000 | R::Bit02 | R::Immediate | R::UpdatesGraphs, 0.5,
     "<name>Length</name> controls the length of the early reflection interval, basically the time until the last "
     "early reflection arives to the listener. It generally controls the room size, which is especially advantageous "
     "since it is independent on the late reflection time, hence you can create a big room with short ambience for "
     "example.", nullptr},
    {"DecayE", "Decay", R::GainCentred, -60, 60, -10, N | R::Bit01, 0.5,
     "<name>Decay</name> controls the level of the reflections with increasing time. By lowering the decay you can "
     "make the reflections, which arrive later, sound less prominent, which is natural, however it also shortens them "
     "early reverberation section. By increasing the decay towards 0dB you can make all reflections similar in "
     "loudness, providing less natural sound, which can however provide some sort of tightness often useful when "
     "mixing.", nullptr},
    {"DeformE", "Deform", R::PercentsCentred, -1, 1, 0, N | R::Bit01, 0.5,
     "<name>Deform</name> skews the delay times, which in effect changes the character/shape of the virtual room.",
     nullptr},
    {"PredelayE", "Predelay", R::Time4, 0, 1, 0, N | R::Flag4000, 0.5,
     "<name>Predelay</name> defines the initial delay before the generator response, which simulates the space "
     "between the sound source and the listener. There is also a global predelay, which delays the whole output of "
     "the plugin generated signal. This one delays only the output of this early reflections generator however and "
     "can be used to control the timing of each generator.", nullptr},
    {"VolumeE", "Volume", R::VolumeSqr, 0, 2, 1, N, 0.5,
     "<name>Volume</name> defines the level of the output for this Early reflections generator.", nullptr},
    {"PanoramaE", "Panorama", R::Panorama, -1, 1, 0, N | R::ClearFlag80, 0.5,
     "<name>Panorama</name> defines the panorama applied to the Early reflections generator output.", nullptr},
    {"WideningE", "Widening", R::Widening, -1, 2, 0, N, 1.0 / 3.0, nullptr, "P_Widening"},
    {"CrossE", "Cross", R::Percents, 0, 2, 0, N, 0.5, nullptr, "Reverb_Cross"},
    {"InputE", "Input", R::PrevIn, 0, 2, 0, N | R::NotOnFirst, 0.5, nullptr, "Reverb_Input"},
    {"OutputE", "Output", R::PrevOut, 0, 2, 1, N | R::NotOnFirst, 0.5, nullptr, "Reverb_Output"},
    {"MonophonicE", "Monophonic", R::Bool, 0, 1, 0, N | R::ButtonType1 | R::UpdatesGraphs, 0.5,
     "<name>Monophonic</name> button switches to/from single channel mode, where the reflections graph contains only "
     "one set of taps and these are used for all channels. In such mode no stereo expansion will occur and usually "
     "the stereo width is actually lowered.", nullptr},
    {"InvertE", "Invert", R::Bool, 0, 1, 0, N | R::ButtonType1, 0.5,
     "<name>Invert</name> switch inverts the phase of the signal from this module. This can be handy when you "
     "experience phase cancellation problems when mixing the signal with the input signal using "
     "<reference>Dry/wet</reference> knob for example.", nullptr},
    {"ModulationE", "Modulation", R::Group, 0, 1, 0, N, 0.5,
     "<name>Modulation panel</name> contains the moduation parameters for this generator. When this is disabled, the "
     "processor is taking the input signal directly. If you enable it, the input signal is modulated first, which "
     "often provides a pleasing evolving character at the expense of additional CPU requirements. It also "
     "effectively diminishes the possibility of comb filtering.", nullptr, 0x00497F},
    {"ModulationDepthE", "Depth", R::Percents, 0, 1, 0.5, N | R::Bit01, 0.5,
     "<name>Depth</name> controls the depth of the input modulation useful to further improve the realisticity of "
     "the produced reverberation. It can sound very artificial when overused.", nullptr},
    {"ModulationRateE", "Rate", R::FrequencyStoreLog, 0.01, 10, 0.2, N, 0.5,
     "<name>Rate</name> controls the speed of the input modulation. The faster it is, the more pronounced the effect "
     "is. It can sound very artificial when overused.", nullptr},
    {"HPE", "High-pass", R::Group, 0, 1, 0, N | R::GroupFlag, 0.5,
     "<name>High-pass panel</name> contains parameters of the optional high-pass filter processing the output of "
     "this generator.", nullptr, 0x007F1B},
    {"HPEF", "Frequency", R::FrequencyLog, Log20, Log20000, Log20, N, 0.5,
     "<name>Frequency</name> defines the filter cut-off frequency.", nullptr},
    {"HPEQ", "Q", R::Q4, 0.05, 100, SqrtHalf, 0, 0.5, "<name>Q</name> defines resonance of the filter.", nullptr},
    {"LPE", "Low-pass", R::Group, 0, 1, 0, N | R::GroupFlag, 0.5,
     "<name>Low-pass panel</name> contains parameters of the optional low-pass filter processing the output of "
     "this generator.", nullptr, 0x007F1B},
    {"LPEF", "Frequency", R::FrequencyLog, Log20, Log20000, Log20000, N, 0.5,
     "<name>Frequency</name> defines the filter cut-off frequency.", nullptr},
    {"LPEQ", "Q", R::Q4, 0.05, 100, SqrtHalf, 0, 0.5, "<name>Q</name> defines resonance of the filter.", nullptr},
    {"Taps", "Taps", R::GroupNoSwitch, 0, 0, 0, 0, 0.5, "", nullptr},
};
// clang-format on

bool MEarlyParameterTable::IsDeclared(int row, int generator)
{
    // Input and Output carry NotOnFirst, so generator 1 gets 24 of the 26 rows and the others get
    // all of them. Row indices do not shift for generator 1: Monophonic stays row 14 although two
    // rows before it are skipped.
    return generator != 1 || (Rows[row].flags & MGeneratorParameterRow::NotOnFirst) == 0;
}

// Stored identifiers are built here, so changing a base id or the way the number is appended
// changes the names under which values are stored.
MStringT<60> MEarlyParameterTable::Identifier(int row, int generator)
{
    // The tab comes first because the general path would number it and give "Tab1". Generators 2
    // to 4 share one placeholder, so a tab's identifier does not tell them apart.
    if (row == 0)
        return MStringT<60>(generator == 1 ? "Tab" : "~");
    // Taps is the one row of this kind. Its identifier is the same for each generator, so it must
    // not serve as a unique key.
    if (Rows[row].kind == MGeneratorParameterRow::GroupNoSwitch)
        return MStringT<60>(Rows[row].id);
    // The number goes at the very end, after any suffix of the base: "HPEF" for generator 2
    // becomes "HPEF2".
    MStringT<60> id(Rows[row].id);
    id << MStringT<60>(generator);
    return id;
}

// Display names may repeat: the Frequency rows of both filters give the same text, so a row is
// told apart by its identifier and not by this name.
MStringT<60> MEarlyParameterTable::Name(int row, int generator)
{
    MStringT<60> name(Rows[row].name);
    // The table's names for these two rows end in a space, which separates the number: "ER " and 3
    // give "ER 3".
    if (row <= 1)
        name << MStringT<60>(generator);
    return name;
}

// The value is in the unit of the row's kind: seconds for Length, log10 of Hz for the filter
// cut-offs.
double MEarlyParameterTable::Default(int row, int generator)
{
    // The main group's own default in the table is 0 and is not used here. Reading
    // Rows[1].defaultValue directly would leave generator 1 switched off.
    if (row == 1)
        return generator == 1 ? 1.0 : 0.0;
    return Rows[row].defaultValue;
}

// Linear, case-sensitive search by base identifier, without the generator number: "ModeE" gives 2,
// while "ModeE3" is not found. The argument must not be null, since strcmp reads it.
int MEarlyParameterTable::Find(char const* id)
{
    // Starts behind the tab, so "Tab" is reported as not found.
    for (int row = 1; row < RowCount; ++row)
        if (std::strcmp(Rows[row].id, id) == 0)
            return row;
    // Not a valid row, so the result must be tested before it is used as an index.
    return -1;
}

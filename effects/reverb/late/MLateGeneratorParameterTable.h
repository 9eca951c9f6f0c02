#pragma once

#include <cstdint>

#include "text/MString.h"

// The declarations of one late-reverb generator's parameters, in
// registration order (also the order of the generator's members and of the
// stored settings): identifier base, display name, kind, range, default,
// behaviour flags and help text. The module registers six copies, the
// identifiers followed by the generator number. Constant data; any thread.
struct MLateParameterRow
{
    // Kinds of parameter; the module maps each to its parameter class.
    enum Kind : std::uint8_t
    {
        Tab,           // editor page
        Group,         // panel with an on/off switch
        GroupNoSwitch, // panel only
        Bool,
        Time4,         // seconds, shown in ms, fourth-power scale
        Integer,
        Percents,
        PercentsCentred,
        VolumeSqr,
        Panorama,
        Widening,
        PrevIn,
        PrevOut,
        FrequencyStoreLog, // Hz, logarithmic scale, stored as log10
        FrequencyLog,      // held as log10 of Hz
        Q4,                // two decimals, fourth-power scale
        Double2,
        Gain,
        Pitch,
        Order, // one of the nine MRS::Order names
        Text
    };

    // Behaviour flags.
    enum : std::uint32_t
    {
        Immediate = 1u << 0,      // automation takes effect at once (continuous kinds only)
        NoChangeNotify = 1u << 1, // only the block processing reads it
        DepthBit = 1u << 2,       // bit 0x01 of the flag word (modulation depth)
        Flag4000 = 1u << 3,       // flag 0x4000 of the parameter flag word
        ClearFlag80 = 1u << 4,    // loses flag 0x80 (panorama)
        GroupFlag = 1u << 5,      // the first flag of a group's declaration
        ButtonType1 = 1u << 6,    // on/off parameters: button type 1 (else 0)
        DisablesSleep = 1u << 7   // its change suspends sleeping on silence
    };

    char const* id; // without the generator number; empty for the tab
    char const* name;
    Kind kind;
    double minimum;
    double maximum;
    double defaultValue; // on/off and groups: 1 on; the first generator's group overrides
    std::uint32_t flags;
    double displayOrigin; // fraction of the range a control draws from
    char const* help;     // literal help text; null when it comes from the documentation
    char const* documentationKey;
};

namespace MLateParameterTable
{
constexpr int RowCount = 54;
constexpr int GeneratorCount = 6;
extern MLateParameterRow const Rows[RowCount];

// The stored and host identifier of a row for generator number 1 to 6
// ("SeedL3"); empty for the tab.
MStringT<60> Identifier(int row, int generator);
// The display name: the tab "LR 3", the main group "Late reflections 3",
// every other row its own name.
MStringT<60> Name(int row, int generator);
// The default of a row for a generator: the main group is on for the first
// generator only.
double Default(int row, int generator);
// The row of an identifier base ("SeedL"), or -1.
int Find(char const* id);
} // namespace MLateParameterTable

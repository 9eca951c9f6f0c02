#pragma once

#include <cstdint>

// One row of a generator's parameter declarations (the early and the late
// generators' tables): identifier base, display name, kind, range, default,
// behaviour flags and help text. The module declares one copy per
// generator, the identifiers followed by the generator number. Constant
// data; any thread.
struct MGeneratorParameterRow
{
    // Kinds of parameter; the module maps each to its parameter class.
    enum Kind : std::uint8_t
    {
        Tab,           // editor page
        Group,         // panel with an on/off switch
        GroupNoSwitch, // panel only
        Bool,
        Time4, // seconds, shown in ms, fourth-power scale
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
        Text,
        EarlyMode,  // one of the seven early-reflection mode names
        GainCentred // gain in dB drawn from the middle
    };

    // Behaviour flags.
    enum : std::uint32_t
    {
        Immediate = 1u << 0,      // automation takes effect at once (continuous kinds only)
        NoChangeNotify = 1u << 1, // only the block processing reads it
        Bit01 = 1u << 2,          // bit 0x01 of the flag word
        Flag4000 = 1u << 3,       // flag 0x4000 of the parameter flag word
        ClearFlag80 = 1u << 4,    // loses flag 0x80 (panorama)
        GroupFlag = 1u << 5,      // the first flag of a group's declaration
        ButtonType1 = 1u << 6,    // on/off parameters: button type 1 (else 0)
        DisablesSleep = 1u << 7,  // its change suspends sleeping on silence
        Bit02 = 1u << 8,          // bit 0x02 of the flag word (automation at once)
        NotOnFirst = 1u << 9,     // not declared for the first generator
        UpdatesGraphs = 1u << 10  // its edited change updates the tap graphs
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
    std::uint32_t panelColour = 0; // 0xRRGGBB of a panel, 0 for none
};

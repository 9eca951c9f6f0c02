#pragma once

#include <cstdint>

#include "modulation/MAudioPluginHostSyncBase.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterInt.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"

class MXmlStore;

// The tempo sync of a periodic modulator: a musical note length ("Length",
// "Type" and, as the options enable them, "Phase", "Count", "Modify") turned
// into a rate in cycles per whole note, and the settings' storage. All five
// parameters always exist; only the enabled ones are declared, computed and
// stored. Main thread, except Update and the base's Process, which the
// owner's block processing runs (reading processing values, no allocation).
class MAudioPluginHostSync : public MAudioPluginHostSyncBase
{
public:
    // Bits of options.
    enum : std::uint8_t
    {
        UsePhase = 1u << 0,
        UseCount = 1u << 1,
        UseModify = 1u << 2,
        DoubleSpeedNames = 1u << 3
    };
    // The labels of the note lengths, and the same lengths labelled as one
    // note value shorter (for modulators that run at twice the rate).
    static char const* const NoteLengthNames[NoteLengthCount];
    static char const* const NoteLengthNamesDoubleSpeed[NoteLengthCount];
    static constexpr int DefaultLength = 9;      // "1 / 4"
    static constexpr int StoredLengthOrigin = 7; // "1" is stored as 0

    MAudioPluginHostSync();
    ~MAudioPluginHostSync() override;

    // The switch, then "Length", "Type" and the enabled ones of "Phase",
    // "Modify", "Count"; each identifier followed by identifierSuffix. A
    // null plug-in adds them to no plug-in list (the owner registers them).
    void InitParameters(MPlugin* plugin);

    // syncRatio := the note length's cycles per whole note, times the note
    // type's factor, divided by Count and Modify where enabled.
    void Update() override;
    // The "Phase" processing value with UsePhase, else 0.
    double GetPhase() const override;

    // Two-way storage of the switch and the enabled settings; a load runs
    // Update.
    void Store(MXmlStore& store);

    MParameterStringList length;
    MParameterStringList type;
    MParameterDoubleT<MValueDegrees01, double> phase;
    MParameterIntT<MValueNumber<int, int, 1, 0>> count;
    MParameterDoubleT<MValueScaleSqrT<MValuePercents>, double> modify;
    std::uint8_t options = UsePhase;
};

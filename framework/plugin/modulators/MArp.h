#pragma once

#include <cstdint>
#include <memory>

#include "core/MAudioPlugin.h"
#include "core/MPresetBase.h"
#include "events/MDeferredNotification.h"
#include "midi/MMIDINoteParams.h"
#include "midi/MMIDIProcessorBase.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterInt.h"
#include "values/MValueMinOff.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

class MXmlStore;

// The plug-in-wide arpeggiator: collects the held notes through its own MIDI
// processor ("ARP") and, once per processing sub-block, walks the step
// matrices of the selected bank in time with the host (or its own tempo),
// playing notes into the plug-in's MIDI handling and out to the host.
//
// The parameters are declared without a plug-in and reach the automation
// list only through AddAutomation. Store runs on the main thread under the
// plug-in's locks; ProcessNote, Process and Initialize run on the audio
// thread and allocate nothing: all 64 banks and the note-off queue exist
// from construction.
class MAudioPlugin::MArp : public MPresetBase, public MMIDIProcessorBase
{
public:
    static constexpr int Columns = 32;
    static constexpr int BankCount = 64;
    static constexpr int RateCount = 10;
    static constexpr int PendingCapacity = 4096;
    static constexpr int MaxStepsPerCall = 1000;
    static constexpr std::uint64_t RandomSeed = 235342;

    static char const* const ratenames[RateCount];

    // Five step matrices, row after row (cell r, c at r * 32 + c); a cell is
    // on when non-zero.
    struct MBank
    {
        static constexpr int NoteRows = 25;
        static constexpr int OctaveRows = 5;
        static constexpr int FactorRows = 4;

        std::uint8_t matrix[NoteRows * Columns];
        std::uint8_t octaveMatrix[OctaveRows * Columns];
        std::uint8_t velocityMatrix[FactorRows * Columns];
        std::uint8_t lengthMatrix[FactorRows * Columns];
        std::uint8_t probabilityMatrix[FactorRows * Columns];

        MBank() { SetDefault(); }
        // Up row (18) in every column, octave row 2, the first row of the
        // three four-row matrices.
        void SetDefault();
        bool IsDefaultSequence() const;
        bool IsDefaultOctaves() const;
        static bool IsDefaultMatrix(std::uint8_t const* matrix);
        bool IsDefault() const;
        // Saves or loads the five matrices as compressed child values;
        // default matrices write nothing.
        void Store(MXmlStore& store);
    };

    explicit MArp(MAudioPlugin& plugin);
    ~MArp() override;

    // Declares the parameters, resets the flags, marks bank 1 and resets.
    void SetUndefined();
    // Registers the eleven parameters under "Arpeggiator".
    virtual void AddAutomation(int offset);
    // Two-way store of the arpeggiator in the store's element.
    virtual void Store(MXmlStore& store, char withEnabled);
    // The reset: positions -10, nothing held, counters 0, own MIDI state
    // cleared, random state seeded. Note-offs still queued go out at offset
    // 0 of the next Process call, so that no note hangs.
    virtual void Initialize();
    // The sequencer for one sub-block of count samples at the processing
    // rate. Audio thread.
    virtual void Process(int count);
    // Note intake from the arpeggiator's MIDI processor. Audio thread.
    void ProcessNote(MMIDINoteParams& note) override;
    // The handler of Enabled: a real change clears the plug-in's notes.
    void OnEnableAutomated(MOnNotifyParams& params);

    // The bank of number b (1..64), or null outside; banks always exist in
    // memory, bankExists tells which ones count as created.
    MBank* GetBank(int number);
    bool BankExists(int number) const { return number >= 1 && number <= BankCount && bankExists[number - 1]; }
    int GetPendingCount() const { return pendingCount; }
    MMIDINoteParams const& GetPending(int i) const { return pendingNotes[i]; }

    MAudioPlugin& plugin;

    MParameterBool enabled;
    MParameterInt steps;
    MParameterStringList rate;
    MParameterInt octaves;
    MParameterDoubleT<MValuePercents, double> noteLength;
    MParameterDoubleT<MValuePercents, double> shuffle;
    MParameterInt sequenceLength;
    MParameterInt bank;
    MParameterIntMinOff channel;
    MParameterDoubleT<MValueScalePowerT<MValueMinOffT<MValueTempo>, 4>, double> tempo;
    MParameterBool hold;

    char lastEnabled = 0;
    char monophonic = 0;
    char ignoreVelocity = 1;
    char noteLength8 = 0;
    char autoReset = 1;

    double position = -10.0;
    double nextStepTime = -10.0;
    int stepIndex = 0;
    int generatorCounters[6] = {};
    char newNote = 0;

    int heldCount[128] = {};
    double heldVelocity[128] = {};
    std::uint64_t randomState = RandomSeed;

    // Raised (deferred, once) after a block in which steps were played.
    MEvent<MOnNotifyParams> stepEvent;

private:
    void Reset();
    void Emit(MMIDINoteParams& record);
    // Emits every queued note-off at offset 0 and empties the queue.
    void FlushPending();
    void Queue(MMIDINoteParams const& record, int count, int stepOffset);
    void SortPending();
    std::uint32_t NextRandom();
    void PlayStep(MBank const& bank, int column, int offset, double following, int count, int const* held, int n);

    // What one Process call derives once for all its steps.
    struct StepContext
    {
        int octaves = 1;
        int sequenceLength = 32;
        double q = 1.0;
        double lengthMultiplier = 1.0;
        char channel = 0;
    };

    StepContext call;
    std::unique_ptr<MBank[]> banks;
    bool bankExists[BankCount] = {};
    std::unique_ptr<MMIDINoteParams[]> pendingNotes;
    int pendingCount = 0;
    bool flushPending = false;
    MDeferredNotification stepNotification;
};

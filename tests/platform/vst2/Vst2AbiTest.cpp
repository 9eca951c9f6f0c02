/*
 * Checks the binary layout and host protocol of the VST 2 base classes: character codes, event
 * block sizes, effect flags and callback arguments. A recording callback stands in for the host
 * and keeps just the latest call in file-level variables, so each expectation must follow its call
 * directly.
 */
#include "Vst2Abi.h"

#include <gtest/gtest.h>

#include <cstring>

#include "AEffEditor.h"
#include "AudioEffect.h"

using namespace Vst2;

TEST(Vst2Abi, FourCharacterCodesAreBigEndian)
{
    EXPECT_EQ(0x44724362, FourCharCode('D', 'r', 'C', 'b'));
    EXPECT_EQ(0x56737450, EffectMagic);
    // The first character fills the top byte, so 0xFF there gives a negative 32-bit value.
    EXPECT_EQ(static_cast<std::int32_t>(0xFF000000u), FourCharCode('\xFF', 0, 0, 0));
}

TEST(Vst2Abi, EventBlocksHaveRoomForAtLeastTwoPointers)
{
    // The structure already contains two pointers, so counts 0 and 2 need the same size. For 64
    // events it is 16 + 64 * 8 = 528 bytes, with 8-byte pointers.
    EXPECT_EQ(sizeof(VstEvents), VstEventsSize(0));
    EXPECT_EQ(sizeof(VstEvents), VstEventsSize(2));
    EXPECT_EQ(16u + 64u * 8u, VstEventsSize(64));
}

namespace
{
// Records what the base classes hand to the host.
std::int32_t lastOpcode = -1;
std::int32_t lastIndex = 0;
std::intptr_t lastValue = 0;
float lastOpt = 0.0f;
std::intptr_t Recorder(AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void*, float opt)
{
    lastOpcode = opcode;
    lastIndex = index;
    lastValue = value;
    lastOpt = opt;
    // Answering 0 to the version query exercises the fallback to 1, and answering 1 otherwise
    // makes beginEdit and endEdit report success.
    return opcode == Host::Version ? 0 : 1;
}

class MEffect : public AudioEffectX
{
public:
    MEffect() : AudioEffectX(&Recorder, 1, 1) {}
    void setParameter(std::int32_t, float v) override { value = v; }
    float value = 0.0f;
};

class MCountingEditor : public AEffEditor
{
public:
    explicit MCountingEditor(int& d) : deleted(d) {}
    ~MCountingEditor() override { ++deleted; }
    int& deleted;
};
} // namespace

TEST(Vst2Abi, HostCallsCarryTheirArguments)
{
    MEffect effect;
    EXPECT_EQ(1, effect.getMasterVersion()); // a host answering 0 counts as 1
    // The call must both set the effect's own parameter and notify the host.
    effect.setParameterAutomated(3, 0.75f);
    EXPECT_FLOAT_EQ(0.75f, effect.value);
    EXPECT_EQ(Host::Automate, lastOpcode);
    EXPECT_EQ(3, lastIndex);
    EXPECT_FLOAT_EQ(0.75f, lastOpt);
    // The width travels in the index argument and the height in the value argument.
    effect.sizeWindow(640, 480);
    EXPECT_EQ(Host::SizeWindow, lastOpcode);
    EXPECT_EQ(640, lastIndex);
    EXPECT_EQ(480, lastValue);
    effect.getTimeInfo(0x3ec7);
    EXPECT_EQ(Host::GetTime, lastOpcode);
    EXPECT_EQ(0x3ec7, lastValue);
    effect.wantEvents();
    EXPECT_EQ(Host::WantMidi, lastOpcode);
    EXPECT_EQ(1, lastValue);
    EXPECT_TRUE(effect.beginEdit(2));
    EXPECT_EQ(Host::BeginEdit, lastOpcode);
    EXPECT_TRUE(effect.endEdit(2));
    EXPECT_EQ(Host::EndEdit, lastOpcode);
}

TEST(Vst2Abi, FlagsAndEditorOwnership)
{
    // The counter is declared outside the block because the editor's destructor writes to it when
    // the effect goes away.
    int deleted = 0;
    {
        MEffect effect;
        EXPECT_EQ(0, effect.getAeffect()->flags);
        effect.canProcessReplacing(true);
        effect.programsAreChunks(true);
        effect.isSynth(true);
        EXPECT_EQ(16 | 32 | 256, effect.getAeffect()->flags);
        EXPECT_EQ(PlugCategory::Synth, effect.getPlugCategory());
        effect.isSynth(false);
        effect.setEditor(new MCountingEditor(deleted));
        // Turning the synth flag off clears 256 and attaching an editor adds 1, leaving 1 + 16 +
        // 32 = 49.
        EXPECT_EQ(1 | 16 | 32, effect.getAeffect()->flags);
        EXPECT_EQ(&effect, AudioEffect::FromAeffect(effect.getAeffect()));
    }
    // The effect owns its editor and deletes it exactly once, so a caller must not delete it as
    // well.
    EXPECT_EQ(1, deleted);
    AEffect foreign;
    std::memset(&foreign, 0, sizeof(foreign));
    // The right magic number alone is not enough: with all other fields zero, no effect object can
    // be recovered.
    foreign.magic = EffectMagic;
    EXPECT_EQ(nullptr, AudioEffect::FromAeffect(&foreign));
    EXPECT_EQ(nullptr, AudioEffect::FromAeffect(nullptr));
}

// Fuzz target: one LFO loading its element from a document of outside
// origin (every mode's settings, the detector's "Advanced" element with its
// curves and equalizer, meters, targets), making its detectors, running a
// few blocks and notes in the loaded mode, then saving; the saved form,
// loaded into a second LFO, must save to the same bytes (the signal
// generator's two forms of its default step values taken as one).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "FuzzPluginParams.h"
#include "core/MAudioPlugin.h"
#include "core/MPluginFeedbackState.h"
#include "midi/MMIDINoteParams.h"
#include "modulators/MLFO.h"
#include "modulators/MOscillator.h"
#include "runtime/MException.h"
#include "streams/MStream.h"
#include "threads/MLock.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{

// A plug-in with a main and a side-chain input, feedback channels and one
// LFO.
class FuzzPlugin : public MAudioPlugin
{
public:
    FuzzPlugin() : MAudioPlugin(FuzzPluginParams())
    {
        lfoCount = 1;
        defaultChannelCount = 2;
        inputBusCount = 2;
        lfoFeedbackChannel = true;
        hasArpeggiator = true;
        sampleRate = 48000.0;
        effectiveMaxBlockSize = 256;
        InitializePlugin();
        MPluginFeedbackState::Channel& channel = GetShared().EnsureFeedbackState().channels[1];
        channel.Reserve(2, 256);
    }
    MAudioPlugin::MLFO& Lfo() { return *lfos[0]; }
};

MLock EventLock;

void Store(MAudioPlugin::MLFO& lfo, MXmlItem& root, bool saving)
{
    MXmlStore store(root, saving);
    lfo.StoreSettings(store);
    lfo.StoreParameters(store);
}

// The signal generator writes its step values either as the "STEPPRESET"
// mark or, when a value beyond the step count differs from the pattern, as
// items that equal the pattern within the count; both load the same. The
// comparison takes them as one form: the mark and such items are removed.
void CanonicalSteps(MXmlItem& root)
{
    MXmlItem* signal = root.GetExistingSubItem(MStringT<60>("Signal"));
    if (signal == nullptr)
        return;
    signal->DeleteAttribute(MStringAndHashT<24>("STEPPRESET"));
    MXmlItem* step = signal->GetExistingSubItem(MStringT<60>("Step"));
    if (step == nullptr)
        return;
    int count = 8;
    if (step->HasAttribute(MStringAndHashT<24>("StepItemCount")))
        count = std::clamp(step->GetAttribute().GetInt32(), 1, static_cast<int>(MOscillator::MaxStepCount));
    for (int i = 0; i < count; ++i)
    {
        MStringT<60> key("Item");
        key << MStringT<60>(i);
        double const pattern = (i & 1) == 0 ? 1.0 : -1.0;
        double const value = step->HasAttribute(MStringAndHashT<24>(key)) ? step->GetAttribute().GetDouble() : 1.0;
        if (!(std::fabs(value - pattern) < 1e-10))
            return;
    }
    for (int i = 0; i < count; ++i)
    {
        MStringT<60> key("Item");
        key << MStringT<60>(i);
        step->DeleteAttribute(MStringAndHashT<24>(key));
    }
    if (step->GetAttributeCount() == 0 && step->GetSubItemCount() == 0)
        signal->DeleteSubItem(*step, 0);
}

void Bytes(MXmlItem& root, MMemoryStream& out)
{
    CanonicalSteps(root);
    root.SaveMBX(out, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MEventSynchronizer::AttachEventLock(&EventLock);
    FuzzInput::Input input(data, size);
    MXmlItem document;
    try
    {
        document.Load(input.stream);
    }
    catch (MException const&)
    {
        return 0;
    }
    // Objects of this function, not leaked ones: they are destroyed at exit
    // before the library's globals give the element and attribute pools'
    // blocks back, so the leak check does not find the strings of their
    // kept elements referenced only from freed blocks.
    static FuzzPlugin firstPlugin;
    static FuzzPlugin secondPlugin;
    FuzzPlugin* const first = &firstPlugin;
    FuzzPlugin* const second = &secondPlugin;
    MAudioPlugin::MLFO& lfo = first->Lfo();
    try
    {
        Store(lfo, document, false);
    }
    catch (MException const&)
    {
        return 0;
    }
    lfo.Initialize();
    lfo.enabled.SetParameterEdited(1.0);

    // A few blocks of a tone from the input's bytes on both buses and the
    // feedback channel, with notes between them.
    float channels[4][256];
    float* in[4] = {channels[0], channels[1], channels[2], channels[3]};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            channels[c][i] = size > 0 ? (static_cast<float>(data[(i + 31 * c) % size]) - 128.0f) / 128.0f : 0.0f;
    MPluginFeedbackState::Channel& feedback = first->GetShared().GetFeedbackState()->channels[1];
    for (int k = 0; k < 6; ++k)
    {
        feedback.Initialize(256, 2);
        std::memcpy(feedback.GetArray(0), channels[2], sizeof channels[2]);
        std::memcpy(feedback.GetArray(1), channels[3], sizeof channels[3]);
        MMIDINoteParams note;
        note.kind = k % 2 == 0 ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
        note.note = static_cast<std::uint8_t>(48 + 7 * k);
        note.channelCount = k % 2 == 0 ? 1 : 0;
        note.velocity = 1.0;
        lfo.ProcessNote(note);
        lfo.Process(in, k == 5 ? 0 : 256 - 40 * k, 2);
        if (k == 2)
            lfo.ServiceRequests();
        lfo.ProcessUpdate();
    }

    MXmlItem saved;
    Store(lfo, saved, true);
    MAudioPlugin::MLFO& other = second->Lfo();
    Store(other, saved, false);
    MXmlItem again;
    Store(other, again, true);
    MMemoryStream a;
    MMemoryStream b;
    Bytes(saved, a);
    Bytes(again, b);
    if (a.GetSize() != b.GetSize() || std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetSize())) != 0)
        __builtin_trap();
    return 0;
}

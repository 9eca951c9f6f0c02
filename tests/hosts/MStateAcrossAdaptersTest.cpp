// One plug-in state, four host formats: the blob each adapter hands its host
// is the same bytes, and a blob from any one loads into the others and
// saves back unchanged.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AAX_Recording.h"
#include "AUElement.h"
#include "HostTestSupport.h"
#include "MVst2TestHost.h"
#include "aax/MAAXEntry.h"
#include "au/MAUEntry.h"
#include "core/MAudioPlugin.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "testplugin/MHostTestPlugin.h"
#include "vst2/MAudioPluginVSTAdapter.h"
#include "vst2/MVST2Entry.h"
#include "vst3/MAudioPluginVST3Adapter.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MStateAcrossAdaptersTestFile
{

using namespace Steinberg;

namespace
{
using Blob = std::vector<unsigned char>;

// The four faces of one test plug-in, each able to save and load its state
// the way its host does.
class Faces
{
public:
    // Builds each adapter through the entry point of its format and then opens it.
    // MHostTestPlugin::Next has to be set before this runs, since the plug-ins are constructed in
    // here.
    Faces()
    {
        vst3 = dynamic_cast<MAudioPluginVST3Adapter*>(
            static_cast<Vst::IAudioProcessor*>(MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb")));
        vst3->initialize(&vst3Host);
        vst2Host.UseEntry(&VSTPluginMain);
        vst2Host.Create();
        vst2Host.Dispatch(Vst2::Eff::Open);
        auPlugIn = MAudioPluginAUAdapterFactory(nullptr);
        // An AudioComponentInstance is a pointer to such a record, so this one plays the part of
        // the system's. It is a member, which keeps its address valid until Close.
        auRecord.plugIn = auPlugIn;
        auPlugIn->Open(auPlugIn, &auRecord);
        aax.reset(static_cast<MAudioPluginAAXAdapter*>(MAAXCreateInstance()));
        aax->Initialize(&aaxController, &aaxTransport, &aaxAutomation);
    }
    // Takes the faces down in the reverse order of opening. The VST 3 side needs terminate before
    // its last release, and that release goes through IAudioProcessor, the interface the instance
    // was handed out as.
    ~Faces()
    {
        aax.reset();
        auPlugIn->Close(auPlugIn);
        vst2Host.Close();
        vst3->terminate();
        static_cast<Vst::IAudioProcessor*>(vst3)->release();
    }

    static constexpr int Count = 4;
    // A number other than 0, 1 or 2 counts as AAX; Plugin, Save and Load number the faces the same
    // way.
    static char const* Name(int face) { return face == 0 ? "VST3" : face == 1 ? "VST2" : face == 2 ? "AU" : "AAX"; }

    // The static_cast is not checked at run time: it relies on the adapters here being built
    // around the test plug-in's class.
    MHostTestPlugin& Plugin(int face)
    {
        MAudioPlugin* p = face == 0   ? vst3->GetPlugin()
                          : face == 1 ? Vst2Adapter()->GetPlugin()
                          : face == 2 ? AUAdapter()->GetPlugin()
                                      : aax->GetPlugin();
        return *static_cast<MHostTestPlugin*>(p);
    }

    // Returns the bare state bytes without the host's container, so that the four can be compared
    // directly. A refusal by the adapter comes back as an empty blob.
    Blob Save(int face)
    {
        switch (face)
        {
        case 0:
        {
            MemoryStream stream;
            if (vst3->getState(&stream) != kResultOk)
                return {};
            int64 size = 0;
            // The stream's position after getState serves as the length, as writing has moved it
            // to the end of the state.
            stream.tell(&size);
            return Blob(stream.getData(), stream.getData() + size);
        }
        case 1:
        {
            void* data = nullptr;
            // GetChunk returns the byte count and points data at memory the plug-in owns, so the
            // bytes are copied at once and nothing is freed here.
            auto const size = vst2Host.Dispatch(Vst2::Eff::GetChunk, 0, 0, &data);
            return size > 0 ? Blob(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size)
                            : Blob{};
        }
        case 2:
        {
            CFPropertyListRef state = nullptr;
            if (AUAdapter()->SaveState(&state) != noErr)
                return {};
            CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "data", kCFStringEncodingUTF8);
            auto const data = static_cast<CFDataRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), key));
            // CFDictionaryGetValue lends its reference, valid only while the dictionary lives. The
            // bytes are therefore copied before state is released, and data itself is not
            // released.
            Blob out(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
            CFRelease(key);
            CFRelease(state);
            return out;
        }
        default:
        {
            std::uint32_t size = 0;
            if (aax->GetChunkSize(MAudioPluginAAXAdapter::SettingsChunkID, &size) != AAX_SUCCESS)
                return {};
            // The chunk is a header with a payload of variable length behind it, so the buffer is
            // sized from the offset of fData plus the size just asked for.
            std::vector<unsigned char> record(offsetof(AAX_SPlugInChunk, fData) + size + 1);
            auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
            if (aax->GetChunk(MAudioPluginAAXAdapter::SettingsChunkID, chunk) != AAX_SUCCESS)
                return {};
            return Blob(record.begin() + 56, record.begin() + 56 + chunk->fSize);
        }
        }
    }

    bool Load(int face, Blob const& blob)
    {
        switch (face)
        {
        case 0:
        {
            MemoryStream stream;
            stream.write(const_cast<unsigned char*>(blob.data()), static_cast<int32>(blob.size()), nullptr);
            // Writing left the position at the end; without the seek setState would start reading
            // there and find no state.
            stream.seek(0, IBStream::kIBSeekSet, nullptr);
            return vst3->setState(&stream) == kResultOk;
        }
        case 1:
            // VST 2 passes the length in the value argument and the bytes in the pointer; an
            // answer of 1 counts as accepted.
            return vst2Host.Dispatch(Vst2::Eff::SetChunk, 0, static_cast<std::intptr_t>(blob.size()),
                                     const_cast<unsigned char*>(blob.data())) == 1;
        case 2:
        {
            CFMutableDictionaryRef state = CFDictionaryCreateMutable(
                kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
            CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "data", kCFStringEncodingUTF8);
            CFDataRef data = CFDataCreate(kCFAllocatorDefault, blob.data(), static_cast<CFIndex>(blob.size()));
            CFDictionarySetValue(state, key, data);
            // The dictionary was made with the CFType callbacks and retains key and value, so the
            // local references can go right after the insertion.
            CFRelease(data);
            CFRelease(key);
            bool const loaded = AUAdapter()->RestoreState(state) == noErr;
            CFRelease(state);
            return loaded;
        }
        default:
        {
            std::vector<unsigned char> record(offsetof(AAX_SPlugInChunk, fData) + blob.size() + 1);
            auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
            // Only the size and the payload are filled in; the vector's zero fill leaves the other
            // header fields at 0.
            chunk->fSize = static_cast<std::int32_t>(blob.size());
            std::copy(blob.begin(), blob.end(), record.begin() + 56);
            return aax->SetChunk(MAudioPluginAAXAdapter::SettingsChunkID, chunk) == AAX_SUCCESS;
        }
        }
    }

private:
    Vst2::MAudioPluginVSTAdapter* Vst2Adapter()
    {
        return dynamic_cast<Vst2::MAudioPluginVSTAdapter*>(Vst2::AudioEffect::FromAeffect(vst2Host.GetEffect()));
    }
    MAudioPluginAUAdapter* AUAdapter()
    {
        return dynamic_cast<MAudioPluginAUAdapter*>(reinterpret_cast<AudioComponentPlugInInstance*>(auPlugIn)->Unit());
    }

    Vst::HostApplication vst3Host;
    MAudioPluginVST3Adapter* vst3 = nullptr;
    MVst2TestHost vst2Host;
    AudioComponentPlugInInterface* auPlugIn = nullptr;
    ComponentInstanceRecord auRecord{};
    AAX_CRecordingController aaxController;
    AAX_CRecordingTransport aaxTransport;
    AAX_CRecordingAutomation aaxAutomation;
    std::unique_ptr<MAudioPluginAAXAdapter> aax;
};

class StateAcrossAdapters : public HostTest
{
};
} // namespace

TEST_F(StateAcrossAdapters, EveryAdapterHandsOutTheSameBlobAndTakesTheOthers)
{
    MHostTestPlugin::Next = MHostTestPlugin::Settings{};
    Faces faces;
    for (int face = 0; face < Faces::Count; ++face)
    {
        faces.Plugin(face).mix.SetParameterEdited(0.3);
        faces.Plugin(face).shape.SetParameterEdited(1.0);
    }
    // Save answers a failure with an empty blob, and four failures would compare equal, so the
    // reference must hold something first.
    Blob const reference = faces.Save(0);
    ASSERT_FALSE(reference.empty());
    for (int face = 1; face < Faces::Count; ++face)
        EXPECT_EQ(reference, faces.Save(face)) << Faces::Name(face);

    // Each face's blob, after a change elsewhere, loads into every face.
    for (int from = 0; from < Faces::Count; ++from)
    {
        // The inner loop leaves every face loaded with a blob that holds 0.3, so the next face to
        // save is back at 0.3 although it was set to 0.9 in between.
        Blob const blob = faces.Save(from);
        for (int to = 0; to < Faces::Count; ++to)
        {
            // Moves the value away first: a 0.3 read afterwards can then only come from the loaded
            // blob.
            faces.Plugin(to).mix.SetParameterEdited(0.9);
            ASSERT_TRUE(faces.Load(to, blob)) << Faces::Name(from) << " into " << Faces::Name(to);
            EXPECT_DOUBLE_EQ(0.3, faces.Plugin(to).mix.GetParameterEdited())
                << Faces::Name(from) << " into " << Faces::Name(to);
            EXPECT_EQ(blob, faces.Save(to)) << Faces::Name(from) << " into " << Faces::Name(to);
        }
    }
}

} // namespace MStateAcrossAdaptersTestFile

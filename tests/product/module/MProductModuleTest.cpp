// The shipped module through each host interface: what the hosts learn of
// the product (against golden files) and an impulse rendered through the
// built VST 3 bundle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <elf.h>

#include "AAX_Recording.h"
#include "MProductVST3Session.h"
#include "MVst2TestHost.h"
#include "aax/MAAXEntry.h"
#include "hosts/HostTestSupport.h"
#include "hosts/au/MAUTestHost.h"
#include "DriftBuildPaths.h"

namespace
{

class ProductModule : public HostTest
{
};

// The size of the module file's thread-local segment, or -1.
long long ThreadLocalBytes(char const* path)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header) || header.e_phentsize != sizeof(Elf64_Phdr))
        return -1;
    for (int i = 0; i < header.e_phnum; ++i)
    {
        Elf64_Phdr segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment))
            return -1;
        if (segment.p_type == PT_TLS)
            return static_cast<long long>(segment.p_memsz);
    }
    return 0;
}

// The file of the loaded object that holds address.
std::string ObjectFileOf(void const* address)
{
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

// The file of the loaded object that holds an object's virtual functions.
std::string VirtualsFileOf(void const* object)
{
    return object != nullptr ? ObjectFileOf(*static_cast<void const* const*>(object)) : "";
}

std::string Golden(char const* folder, std::string const& name)
{
    std::ifstream file(std::string(folder) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST_F(ProductModule, VST2HostsSee26ParametersWithTheProductsFlagsAndIdentifier)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_PRODUCT_VST2_MODULE)) << host.GetError();
    Vst2::AEffect* effect = host.Create();
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(26, effect->numParams);
    // An editor (1), replacing (16) and chunks (32).
    EXPECT_EQ(1 | 16 | 32, effect->flags);
    EXPECT_EQ(0x44724362, effect->uniqueID);
    std::string const dump = MVst2SessionDump(host);
    EXPECT_EQ("", MCompareGolden(DRIFT_VST2_GOLDEN_DIR, "product.json", dump));
}

TEST_F(ProductModule, AAXHostsSeeThreeComponentsForOneAndTwoChannels)
{
    MAAXForgetPluginInformation();
    AAX_CRecordingCollection collection;
    IACFUnknown host{&collection};
    IACFPluginDefinition* definition = nullptr;
    ASSERT_EQ(AAX_SUCCESS, ACFRegisterPlugin(&host, &definition));
    std::string log;
    int components = 0;
    for (std::string const& line : collection.log)
    {
        log += line + "\n";
        components += line.rfind("AddComponent ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(3, components);
    std::string const path = std::string(DRIFT_AAX_GOLDEN_DIR) + "/product.txt";
    if (char const* update = std::getenv("DRIFT_UPDATE_GOLDEN"); update != nullptr && *update == '1')
        std::ofstream(path, std::ios::binary) << log;
    else
        EXPECT_EQ(Golden(DRIFT_AAX_GOLDEN_DIR, "product.txt"), log);
    MAAXForgetPluginInformation();
}

TEST_F(ProductModule, AudioUnitHostsSeeMonoMonoToStereoAndStereo)
{
    MAUTestHost host(MAUTestHost::AudioComponent);
    ASSERT_EQ(noErr, host.Open());
    UInt32 size = 0;
    Boolean writable = 1;
    ASSERT_EQ(noErr,
              host.GetPropertyInfo(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, size, writable));
    std::vector<AUChannelInfo> table(size / sizeof(AUChannelInfo));
    ASSERT_EQ(noErr,
              host.GetProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, table.data(), size));
    std::vector<std::pair<int, int>> got;
    for (AUChannelInfo const& info : table)
        got.emplace_back(info.inChannels, info.outChannels);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 2}}), got);
    EXPECT_EQ(noErr, host.Close());
}

// The state blob a VST 3 host stores, read by an independent decoder: only
// the product settings and both slots' values, no arrangement.
TEST_F(ProductModule, TheStateBlobHoldsNoArrangement)
{
    MProductVST3Session session;
    std::string error;
    ASSERT_TRUE(session.Open(DRIFT_PRODUCT_BUNDLE, 48000.0, 256, false, error)) << error;
    std::vector<char> const blob = session.GetState();
    session.Close();
    ASSERT_FALSE(blob.empty());
    std::string const path = home + "/state.bin";
    std::ofstream(path, std::ios::binary).write(blob.data(), static_cast<std::streamsize>(blob.size()));
    std::string const check = std::string("/usr/bin/python3 '") + DRIFT_STATE_CHECK + "' '" + path + "'";
    EXPECT_EQ(0, std::system(check.c_str())) << check;
}

// A session with the product in both formats loads the VST 2 file and the
// VST 3 bundle's file into one process: two copies of the module, each with
// its own thread-local storage, and both play. That storage is static (so
// that no audio thread allocates it on first use) and comes from a reserve
// of a few hundred bytes that every module of the host shares: the module's
// part stays a handful of pointers.
// This program defines the module's entry points itself (it links the host
// adapters and exports its symbols, as a host may): the plug-ins the
// modules make are still the modules' own, their functions in the module's
// file, not this program's copies of them.
TEST_F(ProductModule, TheModulesMakeTheirOwnPlugInsBesideAHostThatDefinesTheirEntries)
{
    void* const self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    void* const ours = dlsym(self, "MVST3DispatchCreateInstance");
    EXPECT_NE(ours, nullptr) << "this program defines the entry itself";
    EXPECT_NE(dlsym(self, "MVST2DispatchCreateInstance"), nullptr);
    std::string const program = ObjectFileOf(ours);
    dlclose(self);

    MVst2TestHost vst2;
    ASSERT_TRUE(vst2.Load(DRIFT_PRODUCT_VST2_MODULE)) << vst2.GetError();
    Vst2::AEffect* const effect = vst2.Create();
    ASSERT_NE(effect, nullptr);
    std::string const vst2File = ObjectFileOf(reinterpret_cast<void const*>(effect->dispatcher));
    EXPECT_NE(vst2File, program);
    EXPECT_NE(vst2File.find("Driftchamber.so"), std::string::npos) << vst2File;
    vst2.Unload();

    MProductVST3Session vst3;
    std::string error;
    ASSERT_TRUE(vst3.Open(DRIFT_PRODUCT_BUNDLE, 48000.0, 256, false, error)) << error;
    std::string const vst3File = VirtualsFileOf(vst3.Controller());
    EXPECT_NE(vst3File, program);
    EXPECT_NE(vst3File.find("Driftchamber.vst3"), std::string::npos) << vst3File;
    vst3.Close();
}

TEST_F(ProductModule, BothFormatsLoadAndPlayInOneProcess)
{
    long long const tls = ThreadLocalBytes(DRIFT_PRODUCT_VST2_MODULE);
    EXPECT_GE(tls, 0);
    EXPECT_LE(tls, 192) << "thread-local bytes of the module";
    MVst2TestHost vst2;
    ASSERT_TRUE(vst2.Load(DRIFT_PRODUCT_VST2_MODULE)) << vst2.GetError();
    ASSERT_NE(nullptr, vst2.Create());
    MProductVST3Session vst3;
    std::string error;
    ASSERT_TRUE(vst3.Open(DRIFT_PRODUCT_BUNDLE, 48000.0, 256, false, error)) << error;

    vst2.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
    vst2.Dispatch(Vst2::Eff::SetBlockSize, 0, 256);
    vst2.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
    std::vector<float> in[2], out[2];
    float* inputs[2];
    float* outputs[2];
    for (int c = 0; c < 2; ++c)
    {
        in[c].assign(256, 0.0f);
        in[c][0] = 1.0f;
        out[c].assign(256, 0.0f);
        inputs[c] = in[c].data();
        outputs[c] = out[c].data();
    }
    double vst2Energy = 0.0, vst3Energy = 0.0;
    // Long enough to pass the product's latency (the spectral crossover's
    // and the limiter's look-ahead).
    for (int b = 0; b < 24; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                vst3.Input(c)[i] = in[c][i];
        vst2.ProcessReplacing(inputs, outputs, 256);
        ASSERT_EQ(Steinberg::kResultOk, vst3.Process());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
            {
                vst2Energy += double(out[c][i]) * out[c][i];
                vst3Energy += double(vst3.Output(c)[i]) * vst3.Output(c)[i];
            }
        for (int c = 0; c < 2; ++c)
            in[c][0] = 0.0f;
    }
    EXPECT_GT(vst2Energy, 0.0);
    EXPECT_GT(vst3Energy, 0.0);
    vst3.Close();
    vst2.Unload();
}

// An impulse through the built bundle, offline at 44.1 kHz: the output is
// finite, and the energy left after time t (integrated backwards from the
// end) falls by at least 30 dB within the render.
TEST_F(ProductModule, AnImpulseThroughTheBundleLeavesADecayingReverbTail)
{
    double const rate = 44100.0;
    int const block = 1024;
#if defined(__SANITIZE_ADDRESS__)
    // Seconds of reverb take too long instrumented; the Release suite renders.
    GTEST_SKIP() << "rendered in uninstrumented builds only";
#endif
    double const seconds = 2.5;
    MProductVST3Session session;
    std::string error;
    ASSERT_TRUE(session.Open(DRIFT_PRODUCT_BUNDLE, rate, block, true, error)) << error;
    int const blocks = static_cast<int>(seconds * rate / block);
    std::vector<double> energy;
    energy.reserve(static_cast<std::size_t>(blocks) * block);
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                session.Input(c)[i] = b == 0 && i == 0 ? 1.0f : 0.0f;
        ASSERT_EQ(Steinberg::kResultOk, session.Process());
        for (int i = 0; i < block; ++i)
        {
            float const l = session.Output(0)[i], r = session.Output(1)[i];
            ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << b << " " << i;
            energy.push_back(double(l) * l + double(r) * r);
        }
    }
    session.Close();
    std::vector<double> backward(energy.size() + 1, 0.0);
    for (std::size_t i = energy.size(); i-- > 0;)
        backward[i] = backward[i + 1] + energy[i];
    ASSERT_GT(backward[0], 0.0);
    // A tail, not a click: energy is still there after 200 ms.
    EXPECT_GT(backward[static_cast<std::size_t>(0.2 * rate)], 1e-4 * backward[0]);
    double const late = backward[static_cast<std::size_t>((seconds - 0.2) * rate)];
    EXPECT_LT(10.0 * std::log10(late / backward[0] + 1e-300), -30.0);
}

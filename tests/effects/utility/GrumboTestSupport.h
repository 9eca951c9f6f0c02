#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "buffers/MAudioBuffer.h"
#include "effects/utility/RatioTestSupport.h"
#include "files/MPathFormat.h"
#include "streams/MFileStream.h"
#include "utility/MGrumboPlugin.h"

// What the phat dynamics module's tests share: an impulse-response library of
// their own in a scratch folder (responses written as FLAC by the
// framework's writer), and the module as the grid makes it with that library,
// every stage but the ones a test wants switched off.
namespace GrumboTest
{

using namespace RatioTest;

inline MStringT<60> Text60(std::string const& text)
{
    return MPathText::Decode(text);
}

// A folder of its own for one test, removed afterwards.
struct ScratchFolder
{
    ScratchFolder()
    {
        char pattern[] = "/tmp/drift-grumbo-XXXXXX";
        char const* made = ::mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp";
    }
    ~ScratchFolder() { std::filesystem::remove_all(folder); }
    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;

    std::string Name(std::string const& name) const { return (folder / name).string(); }

    // Writes a response (one vector per channel) as 24-bit FLAC at rate.
    std::string Write(std::string const& name, std::vector<std::vector<float>> const& channels,
                      double rate = 48000.0) const
    {
        std::filesystem::path const path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        MAudioBuffer buffer;
        int const length = channels.empty() ? 0 : static_cast<int>(channels[0].size());
        buffer.Create(static_cast<int>(channels.size()), rate, length, 1);
        buffer.SetSourceBitDepth(24);
        for (std::size_t c = 0; c < channels.size(); ++c)
            std::copy(channels[c].begin(), channels[c].end(), buffer.GetChannel(static_cast<int>(c)));
        MFileStream stream(Text60(path.string()), MOpenModes(MStream::OpenWrite, MStream::OpenCreate));
        buffer.SaveFLAC(stream);
        stream.Close();
        return path.string();
    }

    std::filesystem::path folder;
};

// A response of length samples with single taps (position, value).
inline std::vector<float> Taps(int length, std::vector<std::pair<int, float>> const& taps)
{
    std::vector<float> v(static_cast<std::size_t>(length), 0.0f);
    for (auto const& [at, value] : taps)
        v[static_cast<std::size_t>(at)] = value;
    return v;
}

// The module as the grid makes it, at 48 kHz, with a library folder of the
// test's; stages as given; not set up.
struct Grumbo
{
    explicit Grumbo(std::string const& library, int channels = 2, MAudioPlugin* made = nullptr)
        : module(made != nullptr ? *made : MGrumboPluginBasicInterface(GridParams()), channels), p(module.plugin)
    {
        p.maxBlockSize = 512;
        p.convolutionFile.SetBaseFolder(Text60(library));
    }
    void Stages(bool ampOn, bool convolutionOn, bool compressorOn)
    {
        p.ampGroup.SetParameterEdited(ampOn ? 1.0 : 0.0);
        p.convolutionGroup.SetParameterEdited(convolutionOn ? 1.0 : 0.0);
        p.compGroup.SetParameterEdited(compressorOn ? 1.0 : 0.0);
    }
    // The file relative to the library, taken as the set-up takes it.
    void SetFile(std::string const& text)
    {
        p.convolutionFile.SetText(Text60(text));
        MOnNotifyParams none;
        p.OnSampleChange(none);
    }
    Module<MGrumboPlugin> module;
    MGrumboPlugin& p;
};

} // namespace GrumboTest

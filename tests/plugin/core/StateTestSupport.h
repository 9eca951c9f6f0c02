/*
 * Gives plug-in state tests a small plug-in and the steps to take its state through a tree and
 * back. Save fills an MXmlItem from a plug-in, and Load feeds a tree to one, either saved or built
 * by Parse from text. Both go through PerformStoreAndUpdate, which differs only in the store's
 * direction. Bytes turns a tree into its binary form, which MatchesGoldenDump hands to a separate
 * Python decoder for comparison with a fixture.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/CoreTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "modulation/MController.h"
#include "modulation/MMultiParameter.h"
#include "modulation/MParamLock.h"
#include "modulators/MArp.h"
#include "modulators/MLFO.h"
#include "parameters/MParameterDouble.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace StateTest
{

using Percent = MParameterDoubleT<MValuePercents>;

// A plug-in with two stored parameters, counting the updates a load runs.
class StatePlugin : public CorePlugin
{
public:
    StatePlugin()
    {
        mix.value.SetDefaultValue(0.5);
        mix.value.SetValue(0.5);
        mix.SetD(this, "Mix", "", "");
        depth.SetD(this, "Depth", "", "");
    }
    ~StatePlugin() override { pluginWindow = nullptr; }

    void LoadUpdate() override
    {
        // Counted before the base call, so the base class still does its full work and the count
        // tells how often the load asked for it.
        ++loadUpdates;
        MAudioPlugin::LoadUpdate();
    }
    void LoadUpdateGUI() override
    {
        ++loadUpdatesGUI;
        MAudioPlugin::LoadUpdateGUI();
    }

    Percent mix;
    Percent depth;
    int loadUpdates = 0;
    int loadUpdatesGUI = 0;
};

// Parses a hand-written document.
inline std::unique_ptr<MXmlItem> Parse(std::string const& text)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, text);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

inline void Save(MAudioPlugin& plugin, MXmlItem& root)
{
    // The flag sets the direction: true here writes the plug-in into root, while Load passes false
    // to read from it.
    MXmlStore store(root, true);
    plugin.PerformStoreAndUpdate(store, true, true);
}

inline void Load(MAudioPlugin& plugin, MXmlItem& root, char resetUndo = true)
{
    MXmlStore store(root, false);
    plugin.PerformStoreAndUpdate(store, resetUndo, true);
}

// The plain MBX bytes of a tree.
inline std::string Bytes(MXmlItem const& root)
{
    MMemoryStream stream;
    root.SaveMBX(stream, 0);
    std::string out(static_cast<std::size_t>(stream.GetSize()), '\0');
    // Reading has to start at the front, wherever the save left the position.
    stream.Seek(0, MStream::FromStart);
    stream.Read(out.data(), static_cast<long long>(out.size()));
    return out;
}

// Decodes the saved tree with the independent decoder and compares it with
// a golden dump; empty when they agree, else the decoder's complaint.
inline bool MatchesGoldenDump(MXmlItem const& root, std::string const& dump)
{
    std::string const path =
        (std::filesystem::temp_directory_path() / ("plugin_state_" + std::to_string(::getpid()) + ".mbx")).string();
    {
        // The inner block closes and flushes the file before the decoder opens it.
        std::string const bytes = Bytes(root);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Both paths are relative, so the tests must run from the directory that holds core/fixtures.
    std::string const command = "python3 ../kernel/mbx_decode.py '" + path + "' --expect core/fixtures/" + dump;
    int const status = std::system(command.c_str());
    std::remove(path.c_str());
    return status == 0;
}

} // namespace StateTest

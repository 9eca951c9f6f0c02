#pragma once

// Saving an LFO's element to its dump text and loading one from XML text.

#include "LFOTestSupport.h"
#include "core/StateTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <string>

namespace LFOTesting
{

inline std::string SaveDump(MLFO& lfo)
{
    MXmlItem root(MStringT<60>("LFO0"));
    MXmlStore store(root, true);
    lfo.StoreSettings(store);
    lfo.StoreParameters(store);
    return XmlTest::Dump(root);
}

inline void Load(MLFO& lfo, std::string const& text)
{
    auto root = StateTest::Parse(text);
    MXmlStore store(*root, false);
    lfo.StoreSettings(store);
    lfo.StoreParameters(store);
}

} // namespace LFOTesting

#pragma once

#include <string>

// The module file as the dynamic loader sees it. A plug-in asks for its own
// place with the address of one of its own symbols, so the answer is the
// shared object that holds that code, not the host program that loaded it.
// Stateless: any thread may call.
struct MPlatformBundle
{
    // Absolute path of the shared object (or program) that contains address;
    // "" when the loader knows none. A relative name is taken against the
    // working folder; links are not resolved.
    static std::string ObjectPathOf(void const* address);

    // The folder of the bundle a module file belongs to. A VST3 bundle keeps
    // its binary at "<name>.vst3/Contents/<architecture>/<file>", three
    // folders below the bundle's root, which is then the answer; any other
    // file is its own bundle and comes back unchanged.
    static std::string BundleOf(std::string const& objectPath);
};

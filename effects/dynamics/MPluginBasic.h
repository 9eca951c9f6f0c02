#pragma once

#include <memory>
#include <type_traits>

class MAudioPlugin;
struct MPluginCreateParams;

// The Basic variant of a module: the form in which a module runs inside
// another plug-in (a slot of the module grid, a band of a multiband module).
// It has the same parameters and output as the full module, but leaves
// multiparameters, LFOs, MIDI and note controllers and the host parameter
// list to the plug-in that hosts it, and its stored state holds neither
// "Version" nor the "MultiParameters" and further modulation sections: the
// plug-in core does all of this from the plug-in's basic flag.
//
// Every module family forms its Basic variant the same way:
//
//   - a companion class named after the module with Basic after "Plugin"
//     (MVolumePanoramaPluginBasic for MVolumePanoramaPlugin) that derives
//     from the module, adds no members and no behaviour (only its destructor
//     exists) and names its module as ModuleType;
//   - a factory ending in "PluginBasicInterface" that returns
//     MCreatePluginBasic<Companion>(params).
//
//   class MExamplePluginBasic final : public MExamplePlugin
//   {
//   public:
//       using ModuleType = MExamplePlugin;
//       using MExamplePlugin::MExamplePlugin;
//       ~MExamplePluginBasic() override;
//   };
//
// The flag is set only after the module's constructor has run, so every
// decision a constructor takes is the same for both variants; it takes
// effect from the plug-in's initialisation on. A Basic object is destroyed
// like its module, through MAudioPlugin's virtual destructor. Main thread.

// Marks a constructed plug-in as a Basic variant (before its
// initialisation).
void MMarkPluginBasic(MAudioPlugin& plugin) noexcept;

// A new Basic variant made with the creation parameters; the caller owns it.
// An exception of the constructor reaches the caller with the memory
// released.
template <class Basic>
MAudioPlugin& MCreatePluginBasic(MPluginCreateParams& params)
{
    static_assert(std::is_base_of_v<typename Basic::ModuleType, Basic> &&
                      std::is_base_of_v<MAudioPlugin, typename Basic::ModuleType>,
                  "a Basic variant derives from its module, an MAudioPlugin");
    static_assert(sizeof(Basic) == sizeof(typename Basic::ModuleType), "a Basic variant adds no members");
    std::unique_ptr<Basic> made(new Basic(params));
    MMarkPluginBasic(*made);
    return *made.release();
}

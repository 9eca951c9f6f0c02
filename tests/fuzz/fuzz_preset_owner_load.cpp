// Fuzz target: arbitrary bytes as the packed value of a stored preset in a
// folder with shared attributes, loaded through the preset manager into the
// product's preset owners: a reverb module's early-reflections parameter
// group (its group store and load update), an ADSR envelope and a signal
// generator. The reader, the owners' stores and the load update raise only
// MException; anything else (or a sanitizer finding) ends the run.
#include "FuzzInput.h"
#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "core/MAudioPluginBase.h"
#include "modulators/MADSR.h"
#include "modulators/MOscillator.h"
#include "parameters/MParameterGroup.h"
#include "presets/MPresetManager.h"
#include "presets/MPresetManagerPluginGroup.h"
#include "reverb/MVastcavePlugin.h"
#include "runtime/MException.h"

namespace
{

// The owners, made once: a module's construction declares hundreds of
// parameters.
struct Owners
{
    Owners()
    {
        if (MAudioPluginBase::AutomationCompatibilityMode == -1)
        {
            MAudioPluginBase::AutomationCompatibilityMode = 0;
            MAudioPlugin::SurroundActivated = 0;
            MAudioPlugin::AmbisonicsActivated = 0;
            MAudioPlugin::ConfirmationEnabled = 1;
            MAudioPlugin::DefaultColorsByType = 1;
            MAudioPlugin::AllowStyleChangeToFit = 1;
        }
        reverb = new MVastcavePlugin(params);
        reverb->InitializePluginFeatures();
        adsrManager.Initialize(adsr, MStringT<60>("MADSR"), nullptr, MStringT<60>());
        oscillatorManager.Initialize(oscillator, MStringT<60>("MOscillator"), nullptr, MStringT<60>());
    }

    MPluginCreateParams params{nullptr, "Vastcave", "Reverb"};
    MVastcavePlugin* reverb = nullptr; // kept to the end of the process
    MADSR adsr;
    MOscillator oscillator;
    MPresetManager adsrManager;
    MPresetManager oscillatorManager;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    static Owners* const owners = new Owners();
    MPresetManager* const managers[] = {owners->reverb->early[0].group.GetPresetManager(), &owners->adsrManager,
                                        &owners->oscillatorManager};

    MXmlItem database("fuzzpresets");
    MXmlItem& folder = *database.AddSubItem(MStringT<60>("Directory"));
    folder.SetAttribute(MStringT<60>("Name"), MVariant("Folder"));
    folder.SetAttribute(MStringT<60>("SharedAttribute0"), MVariant("folder"));
    folder.SetAttribute(MStringT<60>("SharedAttribute1"), MVariant(1));
    MXmlItem& preset = *folder.AddSubItem(MStringT<60>("preset"));
    preset.SetAttribute(MStringT<60>("name"), MVariant("fuzzed"));
    preset.SetAttribute(MStringT<60>("compressed"), MVariant("1"));
    preset.GetValue().SetBuffer(input.bytes, static_cast<long long>(input.size), 0);
    for (MPresetManager* manager : managers)
    {
        if (manager == nullptr)
            __builtin_trap();
        try
        {
            manager->LoadPreset(preset, nullptr);
        }
        catch (MException const&)
        {
        }
    }
    return 0;
}

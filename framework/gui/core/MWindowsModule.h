#pragma once

#include "runtime/MModule.h"

class MStyle;

// The module class of the GUI layer, between the kernel's MModule and the
// product's module class. Once the window system exists, its constructor
// also creates the process-wide window registry when there is none yet.
// Constructed and destroyed under the module lock, like every module.
class MWindowsModule : public MModule
{
public:
    // The name of the user's style settings file.
    static char const* const StyleSettingsFileName; // "StyleSettingsV13.cfg"

    MWindowsModule();
    ~MWindowsModule() override;

    // Set (the default): the style settings file lives in the module's own
    // sub-folder of the user data folder. Clear: directly in the user data
    // folder, shared by every plug-in of the software family.
    bool IsPerModuleStyleSettings() const { return perModuleStyleSettings; }
    void SetPerModuleStyleSettings(bool on) { perModuleStyleSettings = on; }
    // Where the style settings are loaded from and saved to.
    MStringT<60> GetStyleSettingsPath() const;

    // The style of every window without a style of its own; null until one
    // is set. Not counted here: whoever sets it keeps it alive.
    MStyle* DefaultStyle = nullptr;

private:
    bool perModuleStyleSettings = true;
};

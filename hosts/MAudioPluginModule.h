#pragma once

#include "MWindowsModule.h"

// The product's module object: the one module of the plug-in file, created
// by the first host entry (MDLLEXPORTENTER through MCreateModuleInstance) and
// deleted when the last plug-in instance releases it. Constructed and
// destroyed under the module lock.
class MAudioPluginModule : public MWindowsModule
{
public:
    MAudioPluginModule();
    ~MAudioPluginModule() override;

    // The product's own set-up, then the framework's.
    void Initialize() override;
    // Sets the software-family name the product is known by.
    void SoftwareNameInitialization(int unused);
};

// Constructs the product's module object and gives it its identifier.
// Exceptions of the construction pass to the caller. Registered as the
// kernel's module factory by this unit's static initialisation.
MModule* MCreateModuleInstance(MStringT<60> name);

#pragma once

#include "core/MWindowsModule.h"

// The product's module object: the one module of the plug-in file, created
// by the first host entry (MDLLEXPORTENTER through MCreateModuleInstance) and
// deleted when the last plug-in instance releases it. Constructed,
// initialised and destroyed under the module lock.
class MAudioPluginModule : public MWindowsModule
{
public:
    MAudioPluginModule();
    ~MAudioPluginModule() override;

    // The product's own settings first (SoftwareNameInitialization), then the
    // framework's set-up. Runs once, right after registration, before any
    // plug-in of the module exists and before style settings are touched.
    void Initialize() override;
    // Applies the product's module settings: the software-family name
    // "Ledgerfx", style settings shared by the family (not per module), and
    // modal windows that close when the host window is deactivated. The
    // argument is not used; returns 0.
    int SoftwareNameInitialization(int unused);
};

// Constructs the product's module object and gives it its identifier.
// Exceptions of the construction pass to the caller (the memory is released).
// Registered as the kernel's module factory by this unit's static
// initialisation.
MModule* MCreateModuleInstance(MStringT<60> name);

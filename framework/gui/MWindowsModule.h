#pragma once

#include "runtime/MModule.h"

// The module class of the GUI layer, between the kernel's MModule and the
// product's module class. Once the window system exists, its constructor
// also creates the process-wide window registry when there is none yet.
// Constructed and destroyed under the module lock, like every module.
class MWindowsModule : public MModule
{
public:
    MWindowsModule();
    ~MWindowsModule() override;
};

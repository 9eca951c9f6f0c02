/*
 * Supplies the interface's destructor and its do-nothing cursor default.
 */
#include "windowsystem/MWindowSystem.h"

MWindowSystem::~MWindowSystem() = default;

void MWindowSystem::SetDefaultMouseCursor(MControl&) {}

#pragma once

// The least of the plug-in-wide modulation manager that enabling a
// parameter's modulation needs: the object the modulation processors are made
// for. Its sources and routing come with the modulation subsystem.
class MModulationManager
{
public:
    MModulationManager() = default;
    MModulationManager(MModulationManager const&) = delete;
    MModulationManager& operator=(MModulationManager const&) = delete;
};

#pragma once

// The reverb module's enumerations, each with its keyword table. The module
// class names them MVastcavePlugin::ERMode and MVastcavePlugin::EQLocation.

// The rendering algorithm of an early-reflection generator.
struct MVastcaveERMode
{
    enum Enum
    {
        Direct = 0,
        Diffuser = 1,
        Room = 2,
        Reverb1 = 3,
        Reverb2 = 4,
        Canyon = 5,
        Ringer = 6,
        Count = 7
    };
    static char const* const Names[Count];
};

// Where in the signal path a dynamic-equalizer slot runs.
struct MVastcaveEQLocation
{
    enum Enum
    {
        Input = 0,
        InputAfterDynamics = 1,
        Reverb = 2,
        ReverbAfterDynamics = 3,
        Output = 4,
        Count = 5
    };
    static char const* const Names[Count];
};

#pragma once

// The channel modes of a plug-in: which of a stereo pair the module
// processes (and whether as mid/side), or the multichannel layouts. Per mode
// the channels the module processes, the processing channel count (further
// limited to the full channel count at set-up) and whether it works on
// mid/side. Constant tables; any thread.
struct MChannelMode
{
    enum Enum
    {
        LeftRight = 0,
        Left = 1,
        Right = 2,
        Mono = 3,
        Stereo = 4,
        MonoStereo = 5,
        LeftRightNeg = 6,
        LeftZeroRight = 7,
        RightZeroLeft = 8,
        MonoZeroStereo = 9,
        StereoZeroMono = 10,
        Surround = 11,
        Ambisonics = 12,
        Count = 13
    };

    static char const* const Names[Count];
    static int const MaxChannels[Count];
    static int const MaxProcessingChannels[Count];
    static bool const IsMS[Count];
    // Channels of an ambisonics order 0..6.
    static int const AmbisonicsOrderChannels[7];
};

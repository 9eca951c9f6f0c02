#include "core/MChannelMode.h"

#include "text/MKeywordResolver.h"

char const* const MChannelMode::Names[Count] = {"Left + Right",
                                                "Left",
                                                "Right",
                                                "Mono",
                                                "Stereo",
                                                "Mono + Stereo",
                                                "Left + Right (neg)",
                                                "Left & zero Right",
                                                "Right & zero Left",
                                                "Mono & zero Stereo",
                                                "Stereo & zero Mono",
                                                "Surround",
                                                "Ambisonics"};

MKEYWORD_PARSESTRING(MChannelMode, 13, MChannelMode::LeftRight)

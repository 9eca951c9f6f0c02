/*
 * Defines the constant tables that describe the channel modes. All but the last are indexed by the
 * mode's enumerator, so their rows must stay in the enum's order.
 */
#include "core/MChannelMode.h"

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
// Left has 1 channel here but 2 in the processing table below, so the two counts are not
// interchangeable.
int const MChannelMode::MaxChannels[Count] = {2, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 8, 64};
int const MChannelMode::MaxProcessingChannels[Count] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 8, 64};
bool const MChannelMode::IsMS[Count] = {false, false, false, true, true,  true, false,
                                        false, false, true,  true, false, false};
// Entry i is (i + 2) squared: entry 0 gives 4 and entry 6 gives 64, the Ambisonics limit in both
// channel tables.
int const MChannelMode::AmbisonicsOrderChannels[7] = {4, 9, 16, 25, 36, 49, 64};

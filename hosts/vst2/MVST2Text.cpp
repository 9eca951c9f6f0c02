/*
 * Writes plug-in text into host buffers as bounded, zero-terminated bytes, cuts preset names down
 * to their last path part, and answers capability questions by exact lookup; the functions share
 * no state.
 */
#include "vst2/MVST2Text.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace Vst2
{
int MVST2WriteText(MStringT<60> const& text, char* destination, int maxChars)
{
    if (destination == nullptr)
        return 0;
    int n = text.GetLength();
    // A negative maxChars is treated as zero, so the terminator below still lands at index 0.
    if (n > maxChars)
        n = maxChars < 0 ? 0 : maxChars;
    for (int i = 0; i < n; ++i)
        destination[i] = static_cast<char>(static_cast<std::uint8_t>(text[i].GetWithoutDiacritics()));
    destination[n] = 0;
    return n;
}

int MVST2WriteBytes(char const* text, char* destination, int maxChars)
{
    if (destination == nullptr)
        return 0;
    int n = 0;
    if (text != nullptr)
        while (n < maxChars && text[n] != 0)
        {
            destination[n] = text[n];
            ++n;
        }
    destination[n] = 0;
    return n;
}

MStringT<60> MVST2ProgramName(MStringT<60> const& presetName)
{
    MStringT<60> name = presetName;
    // Searching from the end finds the last separator first: "Halls~Large~Dark" becomes "Dark",
    // and a name ending in "~" becomes empty.
    for (int i = name.GetLength() - 1; i >= 0; --i)
        if (name[i] == u'~')
        {
            name.Delete(0, i + 1);
            break;
        }
    if (name.GetLength() > 23)
        name.Delete(23, INT_MAX);
    return name;
}

int MVST2CanDo(char const* text, bool receivesMIDI, bool sendsMIDI)
{
    if (text == nullptr)
        return 0;
    static char const* const Receive[] = {"receiveVstEvents", "receiveVstEvent", "receiveVstMidiEvents",
                                          "receiveVstMidiEvent"};
    static char const* const Send[] = {"sendVstEvents", "sendVstEvent", "sendVstMidiEvents", "sendVstMidiEvent"};
    static char const* const Always[] = {"midiProgramNames", "plugAsChannelInsert", "canMono", "plugAsSend",
                                         "receiveVstTimeInfo"};
    // A MIDI capability the plug-in lacks gets a definite -1, while a string found in none of the
    // lists falls through to 0, "not known".
    for (char const* t : Receive)
        if (std::strcmp(text, t) == 0)
            return receivesMIDI ? 1 : -1;
    for (char const* t : Send)
        if (std::strcmp(text, t) == 0)
            return sendsMIDI ? 1 : -1;
    for (char const* t : Always)
        if (std::strcmp(text, t) == 0)
            return 1;
    if (std::strcmp(text, "bypass") == 0)
        return -1;
    return 0;
}
} // namespace Vst2

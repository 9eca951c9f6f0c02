#pragma once

// What the plug-in core knows of one voice while it is processed: its slot
// and the note that started it. The voice allocator fills the rest of a
// voice's state in its own data. Audio thread.
struct MVoiceInfo
{
    int slot = 0;
    int note = -1;
    int channel = 0;
};

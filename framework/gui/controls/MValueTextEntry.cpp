/*
 * Defines the static slot behind the text-entry hook, initialised at compile time.
 */
#include "controls/MValueTextEntry.h"

constinit MServiceSlot<MValueTextEntry> MValueTextEntry::Dialogs;

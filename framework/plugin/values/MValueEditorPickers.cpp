/*
 * Holds the picker slot, constant-initialised so that other static initialisers can already fill
 * it.
 */
#include "values/MValueEditorPickers.h"

constinit MServiceSlot<MValueEditorPickers> MValueEditorPickers::Installed;

/*
 * Defines both picker hooks as null, so callers must test them first.
 */
#include "values/MValueEditorHooks.h"

void (*MValueEditorHooks::AddTimePicker)(MEditTextDialog&) = nullptr;
void (*MValueEditorHooks::AddFrequencyPicker)(MEditTextDialog&, double, double) = nullptr;

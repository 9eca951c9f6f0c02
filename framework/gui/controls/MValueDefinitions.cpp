/*
 * Passes value definitions to whichever registry is installed.
 */
#include "controls/MValueDefinitions.h"

// Constant initialisation makes the slot usable before dynamic initialisers run.
constinit MServiceSlot<MValueDefinitions> MValueDefinitions::Registry;

MValue* MCreateValueFromDefinition(MXmlItem& element)
{
    MValueDefinitions* const registry = MValueDefinitions::Registry.Get();
    return registry != nullptr ? registry->CreateValue(element) : nullptr;
}

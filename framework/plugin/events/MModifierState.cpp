/*
 * Defines the shared snapshot word, constant-initialised to 0 before dynamic initialisers run.
 */
#include "events/MModifierState.h"

std::atomic<std::uint32_t> MModifierState::buttons{0};

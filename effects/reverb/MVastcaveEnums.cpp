/*
 * Holds the keyword tables indexed by enumerator value, so their order must follow the enums; a
 * missing entry would compile as a null pointer.
 */
#include "reverb/MVastcaveEnums.h"

char const* const MVastcaveERMode::Names[MVastcaveERMode::Count] = {"Direct",   "Diffuser", "Room",  "Reverb 1",
                                                                    "Reverb 2", "Canyon",   "Ringer"};

char const* const MVastcaveEQLocation::Names[MVastcaveEQLocation::Count] = {"Input", "Input after dynamics", "Reverb",
                                                                            "Reverb after dynamics", "Output"};

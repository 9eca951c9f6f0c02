/*
 * Ties modal result values to their text names.
 */
#include "core/MModalValue.h"

#include "text/MKeywordResolver.h"

// The order follows Enum: Names[2] is "cancel".
char const* const MModalValue::Names[Count + 1] = {"none", "ok", "cancel", "yes", "no", nullptr};

MKEYWORD_PARSESTRING(MModalValue, MModalValue::Count, MModalValue::None)

/*
 * Holds the version text; change it together with MVersionInt.
 */
#include "MProductIdentity.h"

char const* const MVersion = "2.1";

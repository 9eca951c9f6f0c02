#include "MProductIdentity.h"

char const* const MCompanyEmail = DRIFT_VENDOR_EMAIL;
char const* const MVersion = "2.1";

#pragma once

#include "files/MFile.h"

// What the module tells hosts about its maker and version. The vendor name
// and its web and support addresses are the kernel's MCompany, MCompanyWWW
// and MCompanyEmail; the addresses are values of the build
// (DRIFT_VENDOR_URL, DRIFT_VENDOR_EMAIL), empty when not configured.
extern char const* const MCompanyWWW;
extern char const* const MCompanyEmail;
// The product version text ("2.1", the kernel's MVersion) and number
// (0x20100).
constexpr int MVersionInt = 0x20100;

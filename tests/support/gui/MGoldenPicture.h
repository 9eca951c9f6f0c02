#pragma once

#include <gtest/gtest.h>

#include <string>

class MBitmap;

// A painted picture against a reviewed one (a PNG file at path): every
// pixel equal. With DRIFT_UPDATE_GOLDENS set in the environment the file
// is written again from picture instead (the update_goldens.sh scripts set
// it), and the check passes.
::testing::AssertionResult MMatchesGoldenPicture(MBitmap const& picture, std::string const& path);

/*
 * Compares a painted picture with a PNG file and turns the outcome into a gtest result whose
 * failure message names the file. Sizes are checked before pixels, so the loop reads both pictures
 * within their bounds.
 */
#include "support/gui/MGoldenPicture.h"

#include <cstdlib>
#include <filesystem>

#include "bitmap/MBitmap.h"

::testing::AssertionResult MMatchesGoldenPicture(MBitmap const& picture, std::string const& path)
{
    // Only the variable's presence counts: a value of 0 also rewrites the file.
    if (std::getenv("DRIFT_UPDATE_GOLDENS") != nullptr)
    {
        picture.SavePNG(MStringT<60>(path.c_str()));
        return ::testing::AssertionSuccess();
    }
    if (!std::filesystem::exists(path))
        return ::testing::AssertionFailure() << "no reviewed picture " << path;
    MBitmap expected;
    expected.LoadPNG(MStringT<60>(path.c_str()));
    if (expected.Width != picture.Width || expected.Height != picture.Height)
        return ::testing::AssertionFailure() << path << " is " << expected.Width << " x " << expected.Height
                                             << ", the picture " << picture.Width << " x " << picture.Height;
    int mismatches = 0;
    // There is no early exit, so the failure message gives the full count.
    for (int y = 0; y < expected.Height; ++y)
        for (int x = 0; x < expected.Width; ++x)
            mismatches += picture.PixelAt(x, y).GetWord() != expected.PixelAt(x, y).GetWord();
    if (mismatches == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " pixels differ from " << path;
}

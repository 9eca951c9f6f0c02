#pragma once

// Helpers of the shape reference tests (rounded rectangles, circles): the
// bitmap of a reference image and back, the contact sheet of a scene's 26
// operation tiles, and the comparison that leaves the actual, expected and
// difference images of a failing scene as PNG files.

#include "bitmap/MBitmap.h"
#include "reference/ReferenceReader.h"

#include <string>
#include <vector>

namespace RasterCompare
{
using GraphicsReference::Image;

// The bytes of a reference file read in one piece (empty when it cannot
// be read).
std::vector<unsigned char> ReadFile(char const* path);

// A bitmap of the image's size and pixels (empty for 0 x 0).
MBitmap ToBitmap(Image const& image);
Image FromBitmap(MBitmap const& bitmap);

// The tiles in order, 7 to a row, 1 pixel apart, on transparent black (the
// reference scripts' sheet()).
Image Sheet(std::vector<Image> const& tiles);

// Empty when got equals expected; otherwise the count and the first
// differing pixel, with name-actual.png, name-expected.png and
// name-diff.png (red where they differ, the expected image faded
// elsewhere) written into folder.
std::string Compare(Image const& got, Image const& expected, std::string const& folder, std::string const& name);
} // namespace RasterCompare

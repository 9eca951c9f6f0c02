#pragma once

// Helpers of the rasteriser's pixel tests: the SHA-256 of a byte block (to
// hold contact sheets to their committed digests) and a PNG writer for the
// actual and difference images a failing comparison leaves behind.

#include <cstdint>
#include <string>
#include <vector>

namespace RasterImages
{
// The SHA-256 of the bytes, as 64 lower-case hexadecimal digits.
std::string Sha256(std::vector<unsigned char> const& bytes);

// Writes a width x height image of RGBA bytes as a PNG file (8-bit RGBA,
// stored deflate blocks); false when the file cannot be written.
bool WritePng(std::string const& path, int width, int height, std::vector<unsigned char> const& rgba);
} // namespace RasterImages

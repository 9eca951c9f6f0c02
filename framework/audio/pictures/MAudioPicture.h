#pragma once

// What the audio pictures draw with and into, without the graphics layer:
// a colour in the bitmap's byte order (R, G, B, A) and a lent RGBA pixel
// array (rows of width pixels, top row first, 4 bytes per pixel). The
// graphics layer lends its bitmap's pixels for one picture.
struct MAudioColor
{
    unsigned char r, g, b, a;
    bool operator==(MAudioColor const&) const = default;
};

struct MAudioPixelArea
{
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;

    unsigned char* At(int x, int y) const { return pixels + (static_cast<long long>(y) * width + x) * 4; }
};

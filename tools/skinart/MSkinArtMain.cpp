// The project's artwork tool: draws the built-in images of the styles with
// the graphics library and writes them in the forms the styles read.
//
//     drift_skinart base-style <folder>
//
// writes into the folder:
//   Icons26.bin, Icons13.bin  the icon tables of the base style: a 32-bit
//       count (138), then per icon in standard icon order a 32-bit length
//       and that many bytes, the zlib-compressed "MASK" stream of the icon
//       (26 x 26 and 13 x 13 coverage bytes);
//   Cursors.bin  the cursor table: a 32-bit count (16), then per cursor the
//       hot spot x and y (signed 32-bit), a 32-bit length and that many
//       bytes, the zlib-compressed 32-bit TGA of the 64 x 64 picture (top
//       row first);
//   bitmap<name>.tga  the five standard message bitmaps, 48 x 48, 32-bit
//       TGA, for the built-in style file;
//   Icons26.png, Icons13.png, Cursors.png, Bitmaps.png  contact sheets for
//       review (not embedded).
//
//     drift_skinart embedded-images <folder>
//
// writes into the folder the images that the graphics artwork library
// embeds (artwork/MEmbeddedImageList.h): <name>.mimg for each skin image
// (MIMG type 0; "plugin" type 1, "SwitchUpgrade" type 2 with an alpha
// period of 528 rows), FileIcon_<name>.mimg for each file icon (type 0),
// and EmbeddedImages.png, a contact sheet of all of them for review (not
// embedded).
//
//     drift_skinart style-skins <folder>
//
// writes the textured style's bitmaps of both colour sets as 32-bit TGA:
// <folder>/<set>/<part>.tga for the sets "builtin" and "neon", and
// <folder>/StyleSkins.png, a contact sheet of both (not embedded).
//
//     drift_skinart oscillator-shapes <folder>
//
// writes the signal generator editor's quick shape pictures, 32 x 22
// coverage masks of one period of a sine, a triangle, a rectangle and a saw
// (a two-pixel outline, the inside down to the midline half covered), each
// the zlib-compressed "MASK" stream: OscShapeSine.bin, OscShapeTriangle.bin,
// OscShapeRect.bin, OscShapeSaw.bin, and OscShapes.png, a contact sheet
// for review (not embedded).
//
// All integers little-endian. Every file is written through a temporary
// file and renamed, so a failed run leaves no half output. The output
// depends only on the drawings: two runs give the same bytes.
#include "MSkinArt.h"

#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

void PutU32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutU16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

using MSkinArt::Deflate;

// The "MASK" stream of a mask.
Bytes MaskStream(MAlphaMask const& mask)
{
    Bytes out = {'M', 'A', 'S', 'K'};
    PutU32(out, static_cast<std::uint32_t>(mask.Width));
    PutU32(out, static_cast<std::uint32_t>(mask.Height));
    PutU32(out, 0);
    PutU32(out, 0);
    out.insert(out.end(), mask.Coverage, mask.Coverage + std::size_t(mask.Width) * mask.Height);
    return out;
}

// An uncompressed 32-bit TGA, top row first, 8 alpha bits.
Bytes TGA(MBitmap const& bitmap)
{
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutU16(out, unsigned(bitmap.Width));
    PutU16(out, unsigned(bitmap.Height));
    out.push_back(32);
    out.push_back(0x28);
    for (int y = 0; y < bitmap.Height; ++y)
        for (int x = 0; x < bitmap.Width; ++x)
        {
            MColor const c = bitmap.PixelAt(x, y);
            out.insert(out.end(), {c.B, c.G, c.R, c.A});
        }
    return out;
}

void WriteFile(std::string const& path, Bytes const& bytes)
{
    std::string const temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw MException(MStringT<60>("cannot write an output file"));
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw MException(MStringT<60>("cannot replace an output file"));
}

void WritePNG(std::string const& path, MBitmap const& sheet)
{
    MMemoryStream memory;
    sheet.SavePNG(memory);
    unsigned char const* p = static_cast<unsigned char const*>(memory.GetData());
    WriteFile(path, Bytes(p, p + memory.GetSize()));
}

// A contact sheet: cells of cell x cell pixels, columns per row, each image
// drawn over a light checker board so that coverage and alpha show.
class Sheet
{
public:
    Sheet(int count, int cell, int columns)
        : cell(cell), columns(columns),
          bitmap(MVector2DT<int>(columns * (cell + 4), (count + columns - 1) / columns * (cell + 4)))
    {
        for (int y = 0; y < bitmap.Height; ++y)
            for (int x = 0; x < bitmap.Width; ++x)
                bitmap.PixelAt(x, y) =
                    ((x / 4 + y / 4) % 2) != 0 ? MColor(236, 236, 236, 255) : MColor(250, 250, 250, 255);
    }
    void Put(int index, MBitmap const& image)
    {
        int const ox = index % columns * (cell + 4) + 2;
        int const oy = index / columns * (cell + 4) + 2;
        for (int y = 0; y < image.Height && y < cell; ++y)
            for (int x = 0; x < image.Width && x < cell; ++x)
            {
                MColor const s = image.PixelAt(x, y);
                MColor& d = bitmap.PixelAt(ox + x, oy + y);
                int const a = s.A;
                d = MColor(static_cast<std::uint8_t>((s.R * a + d.R * (255 - a) + 127) / 255),
                           static_cast<std::uint8_t>((s.G * a + d.G * (255 - a) + 127) / 255),
                           static_cast<std::uint8_t>((s.B * a + d.B * (255 - a) + 127) / 255), 255);
            }
    }
    void Put(int index, MAlphaMask const& mask)
    {
        MBitmap image(MVector2DT<int>(mask.Width, mask.Height));
        for (int y = 0; y < mask.Height; ++y)
            for (int x = 0; x < mask.Width; ++x)
                image.PixelAt(x, y) = MColor(20, 20, 20, mask.At(x, y));
        Put(index, image);
    }
    MBitmap const& Get() const { return bitmap; }

private:
    int cell;
    int columns;
    MBitmap bitmap;
};

void WriteBaseStyle(std::string const& folder)
{
    using namespace MSkinArt;
    for (int size : {26, 13})
    {
        Bytes table;
        PutU32(table, IconCount);
        Sheet sheet(IconCount, size, 16);
        for (int i = 0; i < IconCount; ++i)
        {
            Ink ink(IconUnits);
            DrawIcon(i, ink);
            if (ink.Empty())
                throw MException(MStringT<60>("an icon has no drawing"));
            MAlphaMask mask;
            ink.Render(size, mask);
            Bytes const packed = Deflate(MaskStream(mask));
            PutU32(table, static_cast<std::uint32_t>(packed.size()));
            table.insert(table.end(), packed.begin(), packed.end());
            sheet.Put(i, mask);
        }
        std::string const name = "Icons" + std::to_string(size);
        WriteFile(folder + "/" + name + ".bin", table);
        WritePNG(folder + "/" + name + ".png", sheet.Get());
    }

    Bytes cursors;
    PutU32(cursors, CursorCount);
    Sheet cursorSheet(CursorCount, 64, 8);
    for (int i = 0; i < CursorCount; ++i)
    {
        Painting painting(CursorUnits);
        DrawCursor(i, painting);
        MBitmap image;
        painting.Render(64, 64, image, 4);
        Point const spot = CursorHotSpot(i);
        PutU32(cursors, static_cast<std::uint32_t>(static_cast<std::int32_t>(spot.x)));
        PutU32(cursors, static_cast<std::uint32_t>(static_cast<std::int32_t>(spot.y)));
        Bytes const packed = Deflate(TGA(image));
        PutU32(cursors, static_cast<std::uint32_t>(packed.size()));
        cursors.insert(cursors.end(), packed.begin(), packed.end());
        // The hot spot marked in red on the sheet.
        image.PixelAt(int(spot.x), int(spot.y)) = MColor(255, 0, 0, 255);
        cursorSheet.Put(i, image);
    }
    WriteFile(folder + "/Cursors.bin", cursors);
    WritePNG(folder + "/Cursors.png", cursorSheet.Get());

    Sheet bitmapSheet(MessageBitmapCount, 48, MessageBitmapCount);
    for (int i = 0; i < MessageBitmapCount; ++i)
    {
        Painting painting(MessageBitmapUnits);
        DrawMessageBitmap(i, painting);
        MBitmap image;
        painting.Render(48, 48, image, 8);
        WriteFile(folder + "/bitmap" + MessageBitmapName(i) + ".tga", TGA(image));
        bitmapSheet.Put(i, image);
    }
    WritePNG(folder + "/Bitmaps.png", bitmapSheet.Get());
}

// The MIMG type of a skin image: the editor's background is a JPEG, the
// wide switch a JPEG with an alpha plane, every other image zlib pixels.
int SkinImageType(std::string const& name)
{
    return name == "plugin" ? 1 : name == "SwitchUpgrade" ? 2 : 0;
}

// The image shrunk to fit a cell of the contact sheet (never enlarged).
void FitInto(MBitmap const& image, int cell, MBitmap& fitted)
{
    int const longest = std::max(image.Width, image.Height);
    if (longest <= cell)
    {
        fitted.Duplicate(image);
        return;
    }
    fitted.CreateSized(
        image, MVector2DT<int>(std::max(1, image.Width * cell / longest), std::max(1, image.Height * cell / longest)),
        1);
}

void WriteEmbeddedImages(std::string const& folder)
{
    using namespace MSkinArt;
    int const images = SkinImageCount(), icons = FileIconCount();
    Sheet sheet(images + icons, 256, 8);
    for (int i = 0; i < images; ++i)
    {
        MBitmap picture;
        DrawSkinImage(i, picture);
        std::string const name = SkinImageName(i);
        WriteFile(folder + "/" + name + ".mimg", EncodeMIMG(picture, SkinImageType(name), 528));
        MBitmap fitted;
        FitInto(picture, 256, fitted);
        sheet.Put(i, fitted);
    }
    for (int i = 0; i < icons; ++i)
    {
        MBitmap picture;
        DrawFileIcon(i, picture);
        WriteFile(folder + "/FileIcon_" + FileIconName(i) + ".mimg", EncodeMIMG(picture, 0, 0));
        sheet.Put(images + i, picture);
    }
    WritePNG(folder + "/EmbeddedImages.png", sheet.Get());
}

void WriteStyleSkins(std::string const& folder)
{
    using namespace MSkinArt;
    int const parts = StyleSkinPartCount();
    for (int set = 0; set < StyleSkinSetCount; ++set)
    {
        std::error_code failed;
        std::filesystem::create_directories(folder + "/" + StyleSkinSetName(set), failed);
        if (failed)
            throw MException(MStringT<60>("cannot make an output folder"));
    }
    Sheet sheet(parts * StyleSkinSetCount, 48, parts);
    for (int set = 0; set < StyleSkinSetCount; ++set)
        for (int part = 0; part < parts; ++part)
        {
            MBitmap picture;
            DrawStyleSkinPart(part, set, picture);
            WriteFile(folder + "/" + StyleSkinSetName(set) + "/" + StyleSkinPartName(part) + ".tga", TGA(picture));
            sheet.Put(set * parts + part, picture);
        }
    WritePNG(folder + "/StyleSkins.png", sheet.Get());
}

// One period of a quick shape at phase t (0 .. 1), in -1 .. 1.
double OscillatorShapeValue(int shape, double t)
{
    switch (shape)
    {
    case 0:
        return std::sin(6.283185307179586 * t);
    case 1:
        return t < 0.25 ? 4.0 * t : t < 0.75 ? 2.0 - 4.0 * t : 4.0 * t - 4.0;
    case 2:
        return t < 0.5 ? 1.0 : -1.0;
    default:
        return t < 0.5 ? 2.0 * t : 2.0 * t - 2.0;
    }
}

// The mask of one quick shape: the curve as a polyline from x = 1 to 30
// about the midline y = 11 with an amplitude of 8 pixels (vertical edges
// where the shape jumps), coverage 255 within one pixel of the line and 128
// between the line and the midline, supersampled 8 x 8.
void DrawOscillatorShape(int shape, MAlphaMask& mask)
{
    constexpr int width = 32, height = 22, samples = 8;
    constexpr double left = 1.0, right = 31.0, middle = 11.0, amplitude = 8.0;
    std::vector<MSkinArt::Point> line;
    constexpr int steps = 240;
    for (int i = 0; i <= steps; ++i)
    {
        double const t = double(i) / steps;
        double const x = left + (right - left) * t;
        // A jump is drawn as a vertical edge: both values at its place.
        if (i > 0 && i < steps)
        {
            double const before = OscillatorShapeValue(shape, t - 1e-9);
            double const after = OscillatorShapeValue(shape, t);
            if (std::fabs(after - before) > 0.5)
                line.push_back({x, middle - amplitude * before});
        }
        line.push_back({x, middle - amplitude * OscillatorShapeValue(shape, std::min(t, 1.0 - 1e-9))});
    }
    mask.Create(MVector2DT<int>(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int total = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                {
                    double const px = x + (sx + 0.5) / samples, py = y + (sy + 0.5) / samples;
                    double distance = 1e9;
                    for (std::size_t i = 1; i < line.size(); ++i)
                        distance = std::min(distance, MSkinArt::SegmentDistanceTo(px, py, line[i - 1], line[i]));
                    int cover = 0;
                    if (distance <= 1.0)
                        cover = 255;
                    else if (px >= left && px <= right)
                    {
                        double const t = (px - left) / (right - left);
                        double const curve = middle - amplitude * OscillatorShapeValue(shape, std::min(t, 1.0 - 1e-9));
                        if ((py >= std::min(curve, middle) && py <= std::max(curve, middle)))
                            cover = 128;
                    }
                    total += cover;
                }
            mask.At(x, y) = static_cast<unsigned char>((total + samples * samples / 2) / (samples * samples));
        }
}

void WriteOscillatorShapes(std::string const& folder)
{
    char const* const names[] = {"Sine", "Triangle", "Rect", "Saw"};
    Sheet sheet(4, 32, 4);
    for (int i = 0; i < 4; ++i)
    {
        MAlphaMask mask;
        DrawOscillatorShape(i, mask);
        WriteFile(folder + "/OscShape" + names[i] + ".bin", Deflate(MaskStream(mask)));
        sheet.Put(i, mask);
    }
    WritePNG(folder + "/OscShapes.png", sheet.Get());
}

} // namespace

int main(int argc, char** argv)
{
    std::string const command = argc == 3 ? argv[1] : "";
    if (command != "base-style" && command != "embedded-images" && command != "style-skins" &&
        command != "oscillator-shapes")
    {
        std::fprintf(stderr,
                     "usage: drift_skinart base-style|embedded-images|style-skins|oscillator-shapes <folder>\n");
        return 2;
    }
    try
    {
        if (command == "base-style")
            WriteBaseStyle(argv[2]);
        else if (command == "style-skins")
            WriteStyleSkins(argv[2]);
        else if (command == "oscillator-shapes")
            WriteOscillatorShapes(argv[2]);
        else
            WriteEmbeddedImages(argv[2]);
    }
    catch (MException const& failure)
    {
        MStringT<60> const& message = failure.GetMessage();
        std::string text;
        for (int i = 0; i < message.GetLength(); ++i)
            text += message[i] < 128 ? static_cast<char>(message[i]) : '?';
        std::fprintf(stderr, "drift_skinart: %s\n", text.c_str());
        return 1;
    }
    return 0;
}

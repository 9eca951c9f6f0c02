// The file and folder icons of the file lists: 32 x 32 pictures, a page
// with a folded corner for files (plain, audio, image, text) and a folder
// for folders (plain, home, documents, downloads), and a screen for the
// desktop. Shapes in a 32-unit square (one unit a pixel), supersampled into
// masks and painted through the software drawer on a Canvas.
#include "MSkinArt.h"

#include "artwork/MEmbeddedImageList.h"
#include "runtime/MException.h"

#include <cstring>

namespace MSkinArt
{
namespace
{

// Size is the pixel size handed to each Ink draw and Units the side of the square the coordinates
// live in. With both at 32 a coordinate can be read as a pixel position.
constexpr int Size = 32;
constexpr double Units = 32.0;

MColor const PageFill(244, 246, 250, 255);
MColor const PageEdge(118, 126, 140, 255);
MColor const FoldFill(206, 212, 222, 255);
MColor const FolderBack(214, 158, 52, 255);
MColor const FolderFront(250, 202, 96, 255);
MColor const FolderEdge(160, 112, 28, 255);

Ink InkOf(ShapePtr shape)
{
    Ink ink(Units);
    ink.Add(std::move(shape));
    return ink;
}

void PaintShape(Canvas& canvas, ShapePtr shape, MColor color)
{
    canvas.Draw(InkOf(std::move(shape)), Size, 0, 0, color);
}

std::vector<Point> const PageOutline = {{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}};

void Page(Canvas& canvas)
{
    // The edge goes down first and the fill covers the part of it that falls inside the outline,
    // so the order of these calls decides how thick the border looks.
    PaintShape(canvas, Outline(PageOutline, 2.0), PageEdge);
    PaintShape(canvas, Polygon(PageOutline), PageFill);
    PaintShape(canvas, Polygon({{20, 3}, {20, 9}, {26, 9}}), FoldFill);
    // The crease starts at 3.5 and ends at 25.5, half a unit short of the page's own edge.
    PaintShape(canvas, Stroke({{20, 3.5}, {20, 9}, {25.5, 9}}, 1.0), PageEdge);
}

std::vector<Point> const FolderTab = {{3, 7}, {12, 7}, {15, 10}, {29, 10}, {29, 27}, {3, 27}};
// Shares its sides and its bottom at 27 with FolderTab, so change the two together.
std::vector<Point> const FolderFace = {{3, 13}, {29, 13}, {29, 27}, {3, 27}};

void Folder(Canvas& canvas)
{
    PaintShape(canvas, Outline(FolderTab, 1.6), FolderEdge);
    PaintShape(canvas, Polygon(FolderTab), FolderBack);
    PaintShape(canvas, Outline(FolderFace, 1.4), FolderEdge);
    PaintShape(canvas, Polygon(FolderFace), FolderFront);
}

// A sign on a folder's face, in white with a dark edge.
void FolderSign(Canvas& canvas, Ink const& sign, Ink const& edge)
{
    // The wider edge must come before the sign, which then leaves only a rim of it showing. The
    // colour is FolderEdge with alpha 200.
    canvas.Draw(edge, Size, 0, 0, MColor(160, 112, 28, 200));
    canvas.Draw(sign, Size, 0, 0, MColor(255, 255, 255, 255));
}

void File(Canvas& canvas)
{
    Page(canvas);
}

void FileAudio(Canvas& canvas)
{
    Page(canvas);
    MColor const note(50, 120, 220, 255);
    // The head reaches x = 16.3 and the stem is centred on 16, so the two overlap without a gap.
    PaintShape(canvas, Disc(13.5, 23.5, 2.8), note);
    PaintShape(canvas, Stroke({{16, 23.5}, {16, 13}, {20.5, 15.5}}, 1.6), note);
}

void FileImage(Canvas& canvas)
{
    Page(canvas);
    PaintShape(canvas, Polygon({{9, 27}, {14, 18}, {17, 22.5}, {19.5, 19.5}, {24, 27}}), MColor(62, 168, 96, 255));
    PaintShape(canvas, Disc(20.5, 13.5, 2.4), MColor(246, 160, 40, 255));
}

void FileText(Canvas& canvas)
{
    Page(canvas);
    Ink lines(Units);
    for (double y : {13.0, 17.0, 21.0})
        lines.Add(Stroke({{10, y}, {23, y}}, 1.4));
    lines.Add(Stroke({{10, 25}, {18, 25}}, 1.4));
    canvas.Draw(lines, Size, 0, 0, MColor(120, 128, 142, 255));
}

void Home(Canvas& canvas)
{
    Folder(canvas);
    // grow pushes the outer edges out, giving sign and rim from one shape: at 1 the walls span 11
    // to 21 and end at 26.5, still above the folder's bottom at 27.
    auto const house = [](double grow)
    {
        Ink ink(Units);
        ink.Add(Polygon({{10 - grow, 20.5}, {16, 15 - grow}, {22 + grow, 20.5}}));
        ink.Add(Box(12 - grow, 20, 20 + grow, 25.5 + grow));
        return ink;
    };
    FolderSign(canvas, house(0), house(1.0));
}

void Documents(Canvas& canvas)
{
    Folder(canvas);
    auto const sheet = [](double grow)
    {
        Ink ink(Units);
        ink.Add(Box(12 - grow, 15 - grow, 20 + grow, 25 + grow));
        return ink;
    };
    FolderSign(canvas, sheet(0), sheet(1.0));
    Ink lines(Units);
    for (double y : {17.5, 20.0, 22.5})
        lines.Add(Stroke({{13.5, y}, {18.5, y}}, 0.9));
    // Drawn after the sign, or the white sheet would cover the lines.
    canvas.Draw(lines, Size, 0, 0, MColor(190, 140, 50, 255));
}

void Downloads(Canvas& canvas)
{
    Folder(canvas);
    auto const arrow = [](double grow)
    {
        Ink ink(Units);
        // A stroke's width counts both sides, hence twice grow: 2.6 becomes 4.6.
        ink.Add(Stroke({{16, 15}, {16, 22}}, 2.6 + 2 * grow));
        ink.Add(Polygon({{11.5 - grow, 20}, {20.5 + grow, 20}, {16, 25.5 + grow}}));
        return ink;
    };
    FolderSign(canvas, arrow(0), arrow(1.0));
}

void Desktop(Canvas& canvas)
{
    PaintShape(canvas, RoundBox(3, 5, 29, 23, 2), MColor(58, 64, 76, 255));
    canvas.Layer(
        [](MDrawer& drawer, Tint const& tint)
        {
            // These are whole pixels and not units. Both colours go through tint and the operation
            // comes from it too.
            drawer.FillRectangleGradient(MRectT<int>(5, 7, 26, 20), tint(MColor(110, 180, 255, 255)),
                                         tint(MColor(40, 100, 200, 255)), MOrientation::Vertical, tint.Op());
        });
    PaintShape(canvas, Polygon({{13, 23}, {19, 23}, {20.5, 27}, {11.5, 27}}), MColor(88, 96, 110, 255));
    PaintShape(canvas, RoundBox(9, 26.5, 23, 28.5, 1), MColor(88, 96, 110, 255));
}

struct IconEntry
{
    char const* name;
    void (*draw)(Canvas&);
};

// Entries are found by name, so their order is free, but each listed icon needs one here.
IconEntry const IconEntries[] = {
    {"file", File}, {"fileaudio", FileAudio}, {"fileimage", FileImage}, {"filetext", FileText}, {"folder", Folder},
    {"home", Home}, {"documents", Documents}, {"downloads", Downloads}, {"desktop", Desktop},
};

struct ListedIcon
{
    char const* name;
    int width, height;
};
#define MSKINART_LISTED(name, width, height) {#name, width, height},
// The list's order defines the icon index, and the macro turns each listed name into a string.
ListedIcon const IconList[] = {MFILE_ICONS(MSKINART_LISTED)};
#undef MSKINART_LISTED

} // namespace

int FileIconCount()
{
    return int(std::size(IconList));
}

char const* FileIconName(int icon)
{
    // The index must lie between 0 and FileIconCount() - 1. It is not checked here.
    return IconList[icon].name;
}

void DrawFileIcon(int icon, MBitmap& picture)
{
    // The names are compared as text. A listed name without an entry ends in the exception, before
    // the picture is touched.
    for (IconEntry const& entry : IconEntries)
        if (std::strcmp(entry.name, IconList[icon].name) == 0)
        {
            Canvas canvas(IconList[icon].width, IconList[icon].height);
            entry.draw(canvas);
            canvas.Finish(picture);
            return;
        }
    throw MException(MStringT<60>("a listed file icon has no drawing"));
}

} // namespace MSkinArt

// Loading the textured style's painters from small hand-written style XML:
// inheritance from the enclosing element, per-image oversampling and the
// zoom, nine-slice corners, the colour resolutions, inverted colours and the
// pull toward the main colours, the painter's size, packed filmstrips, the
// quarter turn and deep copies.
#include "styles/MTexturedStyle.h"

#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MTexturedStylePainterLoadTest
{
using ControlPainter = MTexturedStyle::ControlPainter;
using Painter = MTexturedStyle::Painter;

MBitmap Solid(int width, int height, MColor color)
{
    MBitmap bitmap(MVector2DT<int>(width, height));
    bitmap.Fill(color);
    return bitmap;
}

std::string Str(MColor c)
{
    return Text(c.GetString());
}

class PainterLoad : public ::testing::Test
{
protected:
    PainterLoad()
    {
        style.AddImage(MStringT<60>("a40x20"), Solid(40, 20, MColor(10, 20, 30, 255)));
        style.AddImage(MStringT<60>("b16x16"), Solid(16, 16, MColor(40, 50, 60, 255)));
        style.AddImage(MStringT<60>("grey"), Solid(4, 4, MColor(100, 100, 100, 255)));
    }

    // A control painter loaded from the text of its element.
    ControlPainter& Load(std::string const& xml, int scaleMode = 0)
    {
        element = MTestTexturedStyle::ParseXml(xml);
        painter.Load(*element, style, scaleMode);
        return painter;
    }

    std::string ErrorOf(std::function<void()> const& f)
    {
        try
        {
            f();
        }
        catch (MException const& e)
        {
            return Text(e.GetMessage());
        }
        return "<no exception>";
    }

    MTestTexturedStyle style;
    std::unique_ptr<MXmlItem> element;
    ControlPainter painter;
};

// Every attribute of the control element reaches each state painter that
// does not give its own; a state's own attribute holds for it alone; a
// control element without "normal" still has a defined normal painter.
TEST_F(PainterLoad, StatePaintersInheritTheControlElementsAttributes)
{
    style.MainColors[1].A = 0;
    ControlPainter& p =
        Load("<button width='30' height='12' cornersize='3' linewidth='2' op='Copy' alpha='200' color='112233'"
             " rectanglecolor='44556680' rectangleborderx='1' rectanglebordery='2' rectangleofsx='3'"
             " rectangleofsy='4' gradient='9' gradienttype='Horizontal' cornertype='Triangle' inversion='Inverted'"
             " minw='5' minh='6' hcorner='1' vcorner='2' hfill='HPattern' vfill='VPattern' fill='Pattern'"
             " changerectcolortomain1='7' colorizewithbrightness='0' colorizationalgorithm='Linear brightness'"
             " Focusedalpha='100' disabledalpha='300'>"
             "<hl width='50' op='Add' cornertype='' gradienttype='nonsense'/><disabled/></button>");
    Painter const& normal = p.painters[ControlPainter::Normal];
    Painter const& hl = p.painters[ControlPainter::Highlighted];
    Painter const& disabled = p.painters[ControlPainter::Disabled];
    EXPECT_EQ(1, normal.isDefined) << "defined without a \"normal\" element";
    EXPECT_TRUE(normal.images.IsEmpty());
    for (Painter const* q : {&normal, &hl, &disabled})
    {
        EXPECT_EQ(1, q->isDefined);
        EXPECT_EQ(12, q->height);
        EXPECT_EQ(3, q->cornerSize);
        EXPECT_EQ(2, q->lineWidth);
        EXPECT_EQ(200, q->alpha);
        EXPECT_EQ("112233FF", Str(q->color));
        EXPECT_EQ("44556680", Str(q->rectangleColor));
        EXPECT_EQ(1, q->rectangleBorderX);
        EXPECT_EQ(2, q->rectangleBorderY);
        EXPECT_EQ(3, q->rectangleOfsX);
        EXPECT_EQ(4, q->rectangleOfsY);
        EXPECT_EQ(9, q->gradient);
        EXPECT_EQ(MControlInversionAlgorithm::Inverted, q->inversion);
        EXPECT_EQ(5, q->minW);
        EXPECT_EQ(6, q->minH);
        EXPECT_EQ(1, q->hCorner);
        EXPECT_EQ(2, q->vCorner);
        EXPECT_EQ(MBitmapFill::HPattern, q->hFill);
        EXPECT_EQ(MBitmapFill::VPattern, q->vFill);
        EXPECT_EQ(MBitmapFill::Pattern, q->fill);
        EXPECT_EQ(7, q->colorization.changeRectColorToMain[1]);
        EXPECT_EQ(0, q->colorization.colorizeWithBrightness);
        EXPECT_EQ(MColorizationBrightnessAlgorithm::LinearBrightness, q->colorization.colorizationAlgorithm);
    }
    EXPECT_EQ(30, normal.width);
    EXPECT_EQ(50, hl.width);
    EXPECT_EQ(MColorOp::Copy, normal.op);
    EXPECT_EQ(MColorOp::Add, hl.op);
    EXPECT_EQ(MCornerType::Triangle, normal.cornerType);
    EXPECT_EQ(MCornerType::Round, hl.cornerType) << "an empty enumeration is its fallback, not the inherited value";
    EXPECT_EQ(MGradientType::Horizontal, normal.gradientType);
    EXPECT_EQ(MGradientType::VerticalDouble, hl.gradientType);
    for (int s : {ControlPainter::Focused, ControlPainter::FocusedHighlighted, ControlPainter::Clicked,
                  ControlPainter::ClickedHighlighted})
    {
        EXPECT_EQ(0, p.painters[s].isDefined) << ControlPainter::StateNames[s];
        EXPECT_TRUE(p.painters[s].images.IsEmpty());
    }
    EXPECT_EQ(255, p.alphas[ControlPainter::Normal]);
    EXPECT_EQ(100, p.alphas[ControlPainter::Focused]);
    EXPECT_EQ(44, p.alphas[ControlPainter::Disabled]) << "the low byte of 300, the name matched in any case";
    EXPECT_EQ(2, p.borderX);
    EXPECT_EQ(2, p.borderY);
    EXPECT_EQ(0, p.invertClicked);
}

// The built-in defaults of an empty element.
TEST_F(PainterLoad, AnEmptyElementGivesTheBuiltInDefaults)
{
    Painter const& q = Load("<x/>").painters[ControlPainter::Normal];
    EXPECT_EQ(0, q.width);
    EXPECT_EQ(1, q.lineWidth);
    EXPECT_EQ(MColorOp::AlphaBlend, q.op);
    EXPECT_EQ(255, q.alpha);
    EXPECT_EQ("00000000", Str(q.color));
    EXPECT_EQ(16, q.gradient);
    EXPECT_EQ(MGradientType::VerticalDouble, q.gradientType);
    EXPECT_EQ(MCornerType::Round, q.cornerType);
    EXPECT_EQ(MControlInversionAlgorithm::Automatic, q.inversion);
    EXPECT_EQ(1, q.oversampling);
    EXPECT_EQ(1, q.colorization.colorizeWithSaturation);
    EXPECT_EQ(1, q.colorization.colorizeWithSaturationControl);
    EXPECT_EQ(1, q.colorization.colorizeWithBrightness);
    EXPECT_EQ(0, q.colorization.changeColorByColorize);
    EXPECT_EQ(MVector2DT<int>(1, 1), q.imageSize);
    EXPECT_EQ(nullptr, q.valuePointer);
}

// Images: the corner raises the minimal size to twice the corner plus 1;
// the painter takes the first image's size as imageSize and at least the
// last image's as its own; a missing resource is a 1 x 1 transparent image.
TEST_F(PainterLoad, ImagesRaiseTheirMinimalSizeAndSizeThePainter)
{
    Painter const& q = Load("<x width='20' height='50'><normal hcorner='6' minw='10'>"
                            "<image id='a40x20' vcorner='3'/><image id='b16x16' hcorner='2' minw='30'/>"
                            "<image id='missing'/></normal></x>")
                           .painters[ControlPainter::Normal];
    ASSERT_EQ(3, q.images.GetCount());
    EXPECT_EQ(13, q.images[0]->minW) << "hcorner 6 and minw 10";
    EXPECT_EQ(7, q.images[0]->minH) << "vcorner 3 and minh 0";
    EXPECT_EQ(30, q.images[1]->minW);
    EXPECT_EQ(13, q.images[2]->minW);
    EXPECT_EQ(MVector2DT<int>(40, 20), q.imageSize);
    EXPECT_EQ(MVector2DT<int>(1, 1), MVector2DT<int>(q.images[2]->bitmap.Width, q.images[2]->bitmap.Height));
    EXPECT_EQ(0, q.images[2]->bitmap.PixelAt(0, 0).A);
    EXPECT_EQ(20, q.width) << "the last image is 1 x 1";
    EXPECT_EQ(50, q.height);

    Painter const& byCorners = Load("<x width='99' minimalsizebycorners='1'><normal><image id='b16x16' minw='20'"
                                    " minh='4'/><image id='b16x16' minw='30' minh='2'/></normal></x>")
                                   .painters[ControlPainter::Normal];
    EXPECT_EQ(30, byCorners.width);
    EXPECT_EQ(4, byCorners.height);
}

// An image without "id" stops the load with the required-attribute error
// before it is appended: no image without a bitmap is left to paint.
TEST_F(PainterLoad, AnImageWithoutIdThrowsAndIsNotAppended)
{
    element = MTestTexturedStyle::ParseXml("<x><normal><image id='b16x16'/><image minw='3'/></normal></x>");
    EXPECT_EQ("Could not find required attribute (id).", ErrorOf([&] { painter.Load(*element, style, 0); }));
    Painter const& q = painter.painters[ControlPainter::Normal];
    ASSERT_EQ(1, q.images.GetCount());
    EXPECT_EQ(16, q.images[0]->bitmap.Width);
}

// Oversampling and zoom: an image's own "Oversampling" is divided out and
// its size, corners and the painter's metrics converted; the control
// painter's borders and content offset follow only then. "Oversampling" on
// a painter element scales nothing. Scale mode 0 without oversampling
// converts only the default layout border; mode 1 converts images and
// metrics; mode -1 the metrics only.
TEST_F(PainterLoad, OversamplingAndScaleModesConvertWhatTheyMust)
{
    style.ResizeFactor = 1.5;
    std::string const attributes = " width='10' height='4' linewidth='2' rectangleborderx='2' rectanglebordery='4'"
                                   " borderx='6' bordery='4' contentoffsetx='2' contentoffsety='3'"
                                   " deflayoutborderx='4' deflayoutbordery='2'";
    struct Case
    {
        char const* name;
        std::string xml;
        int scaleMode;
        MVector2DT<int> bitmap, corner, size, rectangleBorder;
        int lineWidth;
        MVector2DT<int> border, contentOffset, layoutBorder;
    } const cases[] = {
        {"oversampled image, mode 0",
         "<x" + attributes + "><normal><image id='a40x20' Oversampling='2' hcorner='8' vcorner='4'/></normal></x>",
         0,
         {30, 15},
         {6, 3},
         {30, 15},
         {3, 6},
         3,
         {4, 3},
         {1, 2},
         {6, 3}},
        {"oversampling on the painter element, mode 0",
         "<x Oversampling='2'" + attributes + "><normal Oversampling='2'><image id='a40x20' hcorner='8'/></normal></x>",
         0,
         {40, 20},
         {8, 0},
         {40, 20},
         {2, 4},
         2,
         {6, 4},
         {2, 3},
         {6, 3}},
        {"mode 1 converts natural images",
         "<x" + attributes + "><normal><image id='a40x20' hcorner='8'/></normal></x>",
         1,
         {60, 30},
         {12, 0},
         {60, 30},
         {3, 6},
         3,
         {6, 4},
         {2, 3},
         {6, 3}},
        {"mode -1 keeps the images",
         "<x" + attributes + "><normal><image id='a40x20' Oversampling='2' hcorner='8'/></normal></x>",
         -1,
         {40, 20},
         {8, 0},
         {40, 20},
         {3, 6},
         3,
         {6, 4},
         {2, 3},
         {6, 3}},
    };
    for (Case const& c : cases)
    {
        ControlPainter fresh;
        element = MTestTexturedStyle::ParseXml(c.xml);
        fresh.Load(*element, style, c.scaleMode);
        Painter const& q = fresh.painters[ControlPainter::Normal];
        ASSERT_EQ(1, q.images.GetCount()) << c.name;
        Painter::Image const& image = *q.images[0];
        EXPECT_EQ(c.bitmap, MVector2DT<int>(image.bitmap.Width, image.bitmap.Height)) << c.name;
        EXPECT_EQ(c.corner, MVector2DT<int>(image.hCorner, image.vCorner)) << c.name;
        EXPECT_EQ(c.size, MVector2DT<int>(q.width, q.height)) << c.name;
        EXPECT_EQ(c.rectangleBorder, MVector2DT<int>(q.rectangleBorderX, q.rectangleBorderY)) << c.name;
        EXPECT_EQ(c.lineWidth, q.lineWidth) << c.name;
        EXPECT_EQ(c.border, MVector2DT<int>(fresh.borderX, fresh.borderY)) << c.name;
        EXPECT_EQ(c.contentOffset, MVector2DT<int>(fresh.contentOffsetX, fresh.contentOffsetY)) << c.name;
        EXPECT_EQ(c.layoutBorder, MVector2DT<int>(fresh.defLayoutBorderX, fresh.defLayoutBorderY)) << c.name;
    }
}

// An "Oversampling" below 1 counts as 1, and an image scaled below one
// pixel keeps one: every image has a bitmap to paint and divide by.
TEST_F(PainterLoad, ABadOversamplingNeitherDividesByZeroNorEmptiesTheImage)
{
    struct Case
    {
        char const* image;
        int scaleMode;
        MVector2DT<int> size;
        int divided;
    } const cases[] = {{"<image id='grey' Oversampling='0'/>", 1, {4, 4}, 1},
                       {"<image id='grey' Oversampling='-3'/>", 0, {4, 4}, 1},
                       {"<image id='grey' Oversampling='8'/>", 0, {1, 1}, 8}};
    for (Case const& c : cases)
    {
        element = MTestTexturedStyle::ParseXml(std::string("<x><normal>") + c.image + "</normal></x>");
        Painter fresh;
        EXPECT_EQ(c.divided, fresh.Load(*element->GetSubItem(MStringT<60>("normal")), style,
                                        MTexturedStyle::LoadingDefaults(), c.scaleMode))
            << c.image;
        MBitmap const& bitmap = fresh.images[0]->bitmap;
        EXPECT_EQ(c.size, MVector2DT<int>(bitmap.Width, bitmap.Height)) << c.image;
    }
}

// The recolouring by the control's colour: absent (or negative), the
// largest of the first four main-colour amounts; neither it nor the second
// saturation flag, which inverts the control-colour flag only, passes from
// an element to those inside it.
TEST_F(PainterLoad, ColourisationAmountsResolveAtEachElement)
{
    struct Case
    {
        char const* xml;
        int state;
        int fill, outline;
        int saturation, controlSaturation;
    } const cases[] = {
        {"<x changecolortomain1='40' changecolortomain2='200' changecolortomain4='255'/>", 0, 200, 0, 1, 1},
        {"<x changecolortomain1='40' changerectcolortomain3='9'><normal changecolorbycolorize='50'/></x>", 0, 50, 9, 1,
         1},
        {"<x changecolortomain1='40'><normal changecolorbycolorize='-5'/></x>", 0, 40, 0, 1, 1},
        {"<x changecolorbycolorize='100' changerectcolorbycolorize='7'><hl/></x>", ControlPainter::Highlighted, 0, 0, 1,
         1},
        {"<x changecolortomain0='30'><hl changecolortomain1='60'/></x>", ControlPainter::Highlighted, 60, 0, 1, 1},
        {"<x colorizewithsaturation='1'><normal colorizewithsaturation2='1'/></x>", 0, 0, 0, 1, 0},
        {"<x><normal colorizewithsaturation='0' colorizewithsaturation2='1'/></x>", 0, 0, 0, 0, 1},
        {"<x colorizewithsaturation2='1'/>", 0, 0, 0, 1, 1},
        {"<x colorizewithsaturation='0'><hl/></x>", ControlPainter::Highlighted, 0, 0, 0, 0},
    };
    for (Case const& c : cases)
    {
        ControlPainter fresh;
        element = MTestTexturedStyle::ParseXml(c.xml);
        fresh.Load(*element, style, 0);
        MTexturedStyle::ColorizationSettings const& s = fresh.painters[c.state].colorization;
        EXPECT_EQ(c.fill, s.changeColorByColorize) << c.xml;
        EXPECT_EQ(c.outline, s.changeRectColorByColorize) << c.xml;
        EXPECT_EQ(c.saturation, s.colorizeWithSaturation) << c.xml;
        EXPECT_EQ(c.controlSaturation, s.colorizeWithSaturationControl) << c.xml;
    }
}

// The prefixed sets of the knob skin read their own names.
TEST_F(PainterLoad, PrefixedColourisationReadsItsOwnNames)
{
    element = MTestTexturedStyle::ParseXml(
        "<x changecolortomain0='1' labelchangecolortomain0='2' labelchangerectcolortomain4='3'"
        " labelcolorizewithbrightness='0' labelcolorizationalgorithm='Brightness only saturated'/>");
    MTexturedStyle::ColorizationSettings settings;
    settings.Load(*element, style, settings, MStringT<60>("label"));
    EXPECT_EQ(2, settings.changeColorToMain[0]);
    EXPECT_EQ(3, settings.changeRectColorToMain[4]);
    EXPECT_EQ(2, settings.changeColorByColorize);
    EXPECT_EQ(0, settings.colorizeWithBrightness);
    EXPECT_EQ(MColorizationBrightnessAlgorithm::BrightnessOnlySaturated, settings.colorizationAlgorithm);
}

// With inverted colours a colour is inverted where an element gives it,
// once: the control element's colour reaches its state painters inverted
// once (the old rule inverted it again at every level).
TEST_F(PainterLoad, InvertedColoursAreInvertedOnceWhereTheyAreRead)
{
    style.InvertColors = true;
    ControlPainter& p = Load("<x color='202020' rectanglecolor='00408080'><hl color='202020'/><clicked/></x>");
    EXPECT_EQ("DFDFDFFF", Str(p.painters[ControlPainter::Highlighted].color));
    EXPECT_EQ("DFDFDFFF", Str(p.painters[ControlPainter::Normal].color));
    EXPECT_EQ("DFDFDFFF", Str(p.painters[ControlPainter::Clicked].color));
    EXPECT_EQ("003F7F80", Str(p.painters[ControlPainter::Clicked].rectangleColor)) << "(0, 64, 128) by 127 / 128";
    EXPECT_EQ("00000000", Str(Load("<x/>").painters[ControlPainter::Normal].color))
        << "a default colour is not read and stays";
}

// Images and colours are pulled toward the main colours at load: without
// the brightness flag a grey takes the target's hue and saturation and
// keeps its value; inverted images are brightness-inverted first.
TEST_F(PainterLoad, ImagesAndColoursArePulledTowardTheMainColours)
{
    style.MainColors[2] = MColor(255, 0, 0, 255);
    Painter const& q = Load("<x color='646464' rectanglecolor='646464' changecolortomain2='255'"
                            " colorizewithbrightness='0'><normal><image id='grey'/></normal></x>")
                           .painters[ControlPainter::Normal];
    EXPECT_EQ("640000FF", Str(q.color));
    EXPECT_EQ("646464FF", Str(q.rectangleColor)) << "the outline has its own amounts";
    EXPECT_EQ("640000FF", Str(q.images[0]->bitmap.PixelAt(2, 2)));
    EXPECT_TRUE(q.images[0]->bitmap.IsModified());

    style.InvertColors = true;
    style.AddImage(MStringT<60>("mixed"), Solid(2, 2, MColor(0, 64, 128, 77)));
    Painter const& inverted = Load("<x><normal><image id='mixed'/></normal></x>").painters[ControlPainter::Normal];
    EXPECT_EQ("003F7F4D", Str(inverted.images[0]->bitmap.PixelAt(1, 1)));
}

// Contrast and brightness: ((c - 127) x trunc(contrast x 255)) / 255 +
// trunc(brightness x 255) + 127, clamped; alpha kept.
TEST_F(PainterLoad, ContrastAndBrightnessChangeEveryPixel)
{
    style.AddImage(MStringT<60>("two"), Solid(2, 1, MColor(100, 200, 20, 90)));
    Painter const& q = Load("<x><normal><image id='two' changecontrast='2' changebrightness='0.1'/></normal></x>")
                           .painters[ControlPainter::Normal];
    // K = 510, B0 = 25 + 127: 100 -> -54 + 152 = 98, 200 -> 255, 20 -> 0.
    EXPECT_EQ(MColor(98, 255, 0, 90), q.images[0]->bitmap.PixelAt(1, 0));
}

// A delta-packed filmstrip (frame height = width): every byte from the
// second frame on is stored - 128 plus the byte one frame above; the
// second form reads the alpha plane from the zlib item id + "alpha".
TEST_F(PainterLoad, PackedFilmstripsAreUnpacked)
{
    MBitmap packed(MVector2DT<int>(2, 4));
    packed.Fill(MColor(10, 20, 30, 255));
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            packed.PixelAt(x, y) = MColor(133, 128, 127, 128);
    style.AddImage(MStringT<60>("strip"), packed);
    Painter const& one =
        Load("<x><normal><image id='strip' knobcompression='1'/></normal></x>").painters[ControlPainter::Normal];
    EXPECT_EQ(MColor(15, 20, 29, 255), one.images[0]->bitmap.PixelAt(1, 3));

    MMemoryStream plane;
    MZLibStream deflate;
    deflate.Reset(&plane, 1, 100);
    unsigned char const alphas[8] = {200, 201, 202, 203, 130, 131, 126, 128};
    deflate.Write(alphas, sizeof alphas);
    deflate.Finalize();
    deflate.Close();
    MBuffer const bytes = plane.GetMBufferAndDetach();
    style.AddImage(MStringT<60>("strip2"), Solid(2, 4, MColor(1, 2, 3, 0)));
    style.AddItem(MStringT<60>("strip2alpha"),
                  std::string(reinterpret_cast<char const*>(bytes.GetData()), std::size_t(bytes.GetSize())));
    Painter const& two =
        Load("<x><normal><image id='strip2' knobcompression='2'/></normal></x>").painters[ControlPainter::Normal];
    EXPECT_EQ(201, two.images[0]->bitmap.PixelAt(1, 0).A);
    EXPECT_EQ(202 + 126 - 128, two.images[0]->bitmap.PixelAt(0, 3).A);

    element = MTestTexturedStyle::ParseXml("<x><normal><image id='strip' knobcompression='2'/></normal></x>");
    EXPECT_EQ("Cannot find requested resource (stripalpha).", ErrorOf([&] { painter.Load(*element, style, 0); }));
}

// One stretched image without corners is enlarged without smoothing when
// the zoom is far from 1.
TEST_F(PainterLoad, ASingleStretchedImageIsNotSmoothedAtAFarZoom)
{
    struct Case
    {
        double factor;
        char const* xml;
        bool nearest;
    } const cases[] = {{1.25, "<x><normal><image id='grey'/></normal></x>", true},
                       {0.75, "<x><normal><image id='grey'/></normal></x>", true},
                       {1.1, "<x><normal><image id='grey'/></normal></x>", false},
                       {1.25, "<x><normal><image id='grey' hcorner='1'/></normal></x>", false},
                       {1.25, "<x><normal><image id='grey' fill='Pattern'/></normal></x>", false},
                       {1.25, "<x><normal><image id='grey'/><image id='grey'/></normal></x>", false}};
    for (Case const& c : cases)
    {
        style.ResizeFactor = c.factor;
        Painter const& q = Load(c.xml).painters[ControlPainter::Normal];
        EXPECT_EQ(c.nearest, q.images[0]->bitmap.Flags.Contains(MBaseBitmap::NearestWhenEnlarged))
            << c.factor << " " << c.xml;
    }
}

// The quarter turn: bitmaps rotated, minimal sizes and corners exchanged,
// fills kept on images; the painters' own pairs and the control painter's
// metrics exchanged.
TEST_F(PainterLoad, RotateTurnsImagesAndExchangesThePairs)
{
    ControlPainter& p = Load("<x borderx='3' bordery='5' contentoffsetx='1' deflayoutbordery='2' width='7'"
                             " rectangleborderx='4' hfill='Pattern'><normal><image id='a40x20' minw='11' minh='22'"
                             " hcorner='3' vcorner='4' hfill='HPattern' vfill='VPattern'/></normal></x>");
    p.Rotate();
    Painter const& q = p.painters[ControlPainter::Normal];
    Painter::Image const& image = *q.images[0];
    EXPECT_EQ(MVector2DT<int>(20, 40), MVector2DT<int>(image.bitmap.Width, image.bitmap.Height));
    EXPECT_EQ(MVector2DT<int>(22, 11), MVector2DT<int>(image.minW, image.minH));
    EXPECT_EQ(MVector2DT<int>(4, 3), MVector2DT<int>(image.hCorner, image.vCorner));
    EXPECT_EQ(MBitmapFill::HPattern, image.hFill);
    EXPECT_EQ(MBitmapFill::VPattern, image.vFill);
    EXPECT_EQ(MBitmapFill::Pattern, q.vFill);
    EXPECT_EQ(MBitmapFill::Stretch, q.hFill);
    EXPECT_EQ(MVector2DT<int>(20, 40), MVector2DT<int>(q.width, q.height));
    EXPECT_EQ(MVector2DT<int>(0, 4), MVector2DT<int>(q.rectangleBorderX, q.rectangleBorderY));
    EXPECT_EQ(MVector2DT<int>(5, 3), MVector2DT<int>(p.borderX, p.borderY));
    EXPECT_EQ(MVector2DT<int>(0, 1), MVector2DT<int>(p.contentOffsetX, p.contentOffsetY));
    EXPECT_EQ(MVector2DT<int>(2, 0), MVector2DT<int>(p.defLayoutBorderX, p.defLayoutBorderY));
}

// A copy owns its own images, bitmaps and recoloured copies; the filmstrip
// pointers are copied as pointers.
TEST_F(PainterLoad, ACopyIsDeepButSharesTheValuePointers)
{
    ControlPainter& p = Load("<x><normal><image id='grey'/></normal></x>");
    double value = 0.5;
    Painter& q = p.painters[ControlPainter::Normal];
    q.valuePointer = &value;
    q.images[0]->bitmap.Flags.Include(MBaseBitmap::NearestWhenEnlarged);
    q.images[0]->colorizedBitmaps.Add(new Painter::ColorizedBitmap(MColor(1, 2, 3, 4), q.images[0]->bitmap));

    ControlPainter copy;
    copy = p;
    Painter& c = copy.painters[ControlPainter::Normal];
    ASSERT_EQ(1, c.images.GetCount());
    EXPECT_NE(q.images[0], c.images[0]);
    EXPECT_NE(q.images[0]->bitmap.Pixels, c.images[0]->bitmap.Pixels);
    EXPECT_TRUE(c.images[0]->bitmap.Flags.Contains(MBaseBitmap::NearestWhenEnlarged));
    ASSERT_EQ(1, c.images[0]->colorizedBitmaps.GetCount());
    EXPECT_NE(q.images[0]->colorizedBitmaps[0], c.images[0]->colorizedBitmaps[0]);
    EXPECT_EQ(MColor(1, 2, 3, 4), c.images[0]->colorizedBitmaps[0]->color);
    EXPECT_EQ(&value, c.valuePointer);
    c.images[0]->bitmap.PixelAt(0, 0) = MColor(9, 9, 9, 9);
    EXPECT_EQ(MColor(100, 100, 100, 255), q.images[0]->bitmap.PixelAt(0, 0));

    ControlPainter constructed(p);
    EXPECT_EQ(1, constructed.painters[ControlPainter::Normal].images[0]->colorizedBitmaps.GetCount());
}
} // namespace MTexturedStylePainterLoadTest

// The pictures of descriptor_reference.py: a knob skin (background, face
// frame, arc and pointer) at v 0, 0.5, 1 and without a value, and a
// horizontal tracker (track, selector and pointer) at three values, each
// painted by its descriptor into a bitmap with the test style and compared
// pixel for pixel.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "styles/MTexturedStyle.h"

#include "MTexturedStyleTestSupport.h"
#include "controls/MKnob.h"
#include "controls/MTracker.h"
#include "values/MValueNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MTexturedStyleDescriptorPicturesTest
{
using namespace MTexturedStyleTestSupport;
using Number = MValueNumber<double, double, 0, 0>;

// The code compiles with or without the macro. Without it the path is empty, and it is left to the
// scene count check in the test to report that.
std::string ReferencePath()
{
#ifdef DRIFT_DESCRIPTOR_REFERENCE
    return DRIFT_DESCRIPTOR_REFERENCE;
#else
    return std::string();
#endif
}

// One record of the reference file. ReadScenes fills the fields in the order they are declared,
// which is the order of the data in the file.
struct Scene
{
    std::string name;
    // 0 paints a knob through the rotator descriptor, any other value a tracker.
    int kind = 0;
    std::string xml;
    std::vector<std::pair<std::string, MBitmap>> images;
    MVector2DT<int> size;
    MColor background;
    // A NaN value stands for a control without a value; the origin is then read but not used.
    double value = 0.0, origin = 0.0;
    // Four bytes per pixel in the order R, G, B, A, row after row without padding.
    std::vector<unsigned char> expected;
};

// Gives either all scenes of the file or none: a wrong magic or a failed read anywhere yields an
// empty list.
std::vector<Scene> ReadScenes(std::string const& path)
{
    ReferenceReader in(path);
    std::vector<Scene> scenes;
    if (!in.Magic("DCDESC01"))
        return scenes;
    std::uint32_t const count = in.Take<std::uint32_t>();
    // The Ok check ends the loop at the first failed read, so a damaged count cannot keep it
    // running.
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i)
    {
        Scene s;
        s.name = in.Text();
        s.kind = in.Take<std::int32_t>();
        s.xml = in.Text();
        std::uint32_t const images = in.Take<std::uint32_t>();
        for (std::uint32_t k = 0; k < images && in.Ok(); ++k)
        {
            std::string name = in.Text();
            // Two declarators are initialised from left to right, so the width is read before the
            // height. As two arguments of one call the reads would have no fixed order.
            int const w = int(in.Take<std::uint32_t>()), h = int(in.Take<std::uint32_t>());
            s.images.emplace_back(name, in.Image(w, h));
        }
        s.size.x = in.Take<std::int32_t>();
        s.size.y = in.Take<std::int32_t>();
        s.background = MColor::FromWord(in.Take<std::uint32_t>());
        s.value = in.Take<double>();
        s.origin = in.Take<double>();
        // The cast comes first so that the whole product is computed as size_t; a 100 x 20 picture
        // takes 8000 bytes.
        s.expected = in.Bytes(std::size_t(s.size.x) * s.size.y * 4);
        if (in.Ok())
            scenes.push_back(std::move(s));
    }
    if (!in.Ok())
        scenes.clear();
    return scenes;
}

// The first pixel that differs, or empty.
std::string FirstDifference(MBitmap const& target, std::vector<unsigned char> const& expected, int& count)
{
    std::string first;
    count = 0;
    for (int y = 0; y < target.Height; ++y)
        for (int x = 0; x < target.Width; ++x)
        {
            // Expected must hold Width x Height x 4 bytes. In a target 10 wide, pixel (2, 1)
            // starts at byte (1 x 10 + 2) x 4 = 48.
            unsigned char const* want = &expected[(std::size_t(y) * target.Width + x) * 4];
            MColor const got = target.PixelAt(x, y);
            if (got.R == want[0] && got.G == want[1] && got.B == want[2] && got.A == want[3])
                continue;
            // The text is built for the first mismatch only, while the count goes on over the
            // whole picture.
            if (count++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got.R) + "," +
                        std::to_string(got.G) + "," + std::to_string(got.B) + "," + std::to_string(got.A) +
                        ", expected " + std::to_string(want[0]) + "," + std::to_string(want[1]) + "," +
                        std::to_string(want[2]) + "," + std::to_string(want[3]);
        }
    return first;
}

class DescriptorPictures : public StyledWindow
{
};

TEST_F(DescriptorPictures, MatchTheReferencePictures)
{
    std::vector<Scene> const scenes = ReadScenes(ReferencePath());
    // Four knob and three tracker pictures make seven. Without this check an empty list would skip
    // the loop and the test would pass.
    ASSERT_GE(scenes.size(), 7u) << "the reference file " << ReferencePath() << " is missing or damaged";
    for (Scene const& s : scenes)
    {
        SCOPED_TRACE(s.name);
        // A new style for each scene keeps the images of one scene out of the next.
        MTestTexturedStyle sceneStyle;
        for (auto const& image : s.images)
            sceneStyle.AddImage(MStringT<60>(image.first.c_str()), image.second);
        window.Style = &sceneStyle;
        MBitmap target(s.size);
        // The comparison covers the whole bitmap, so pixels the skin leaves alone must still show
        // this colour.
        target.Fill(s.background);
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(&target);
        drawer.Style = &sceneStyle;
        drawer.ControlState = MControlState::Enabled;
        Number* const value = std::isnan(s.value) ? nullptr : new Number(Number::Storage(s.value), 0.0, 1.0);
        if (value != nullptr)
            value->SetOriginPosition(s.origin);
        if (s.kind == 0)
        {
            MKnob knob(window, MStringT<60>("Knob"), value, 1);
            knob.Size = s.size;
            drawer.Control = &knob;
            MTexturedStyle::RotatorDescriptor skin;
            skin.Load(Element(s.xml), sceneStyle, 0);
            skin.Paint(sceneStyle, drawer, knob, 0, MControlState::Enabled);
        }
        else
        {
            MTracker tracker(window, MStringT<60>("Tracker"), value, 1);
            tracker.Size = s.size;
            drawer.Control = &tracker;
            MTexturedStyle::TrackerDescriptor descriptor;
            descriptor.Load(Element(s.xml), sceneStyle);
            // A single value goes in as the second one, with NoValue as the first. The rectangle's
            // right and bottom edges are inclusive, hence size - 1, and the last argument 0 asks
            // for no value button.
            EXPECT_EQ(0, descriptor.Paint(tracker, drawer, MTexturedStyle::NoValue, s.value,
                                          MRectT<int>(0, 0, s.size.x - 1, s.size.y - 1), MControlState::Enabled, 0))
                << "a tracker with a pointer paints its content itself";
        }
        int mismatches = 0;
        std::string const first = FirstDifference(target, s.expected, mismatches);
        // EXPECT rather than ASSERT, so a scene that differs does not keep the later ones from
        // being compared.
        EXPECT_EQ(0, mismatches) << "first: " << first;
    }
    // The window still points to the last scene's style, which ended with the loop, so it gets the
    // fixture's own style back.
    window.Style = &style;
}
} // namespace MTexturedStyleDescriptorPicturesTest

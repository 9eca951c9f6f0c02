// The software drawer's pictures of skinned knobs and a button made of the
// product's own images, at scale 1 and 0.5, painted over an opaque backdrop
// of (40, 50, 60). The test writes each scene (its numbers, the decoded
// source images and the picture) to the file named by DRIFT_KNOB_PIXELS;
// knob_pixels.py composes the scenes again from the source images with
// numpy and compares, at most 1 per channel apart. CTest's
// CustomKnobPixels.MatchTheNumpyComposition runs the two in turn.
#include "custom/MCustomButton.h"
#include "custom/MCustomKnob.h"

#include "artwork/MEmbeddedBitmaps.h"
#include "drawer/MDrawerToMBitmap.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace MCustomKnobPixelsTest
{
// The ratio given here decides the picture and the origin is where the arc starts. Both are fixed,
// so a scene is fully described by the numbers written to the file.
class OriginValue : public MStandInValue
{
public:
    OriginValue(double ratio, double origin) : MStandInValue(0, false, ratio), origin(origin) {}
    double GetOrigin() const override { return origin; }
    double origin;
};

// Writes the raw bytes of the value in the machine's own byte order. Calls name the type
// explicitly, because its size is part of the file layout.
template <class T>
void Put(std::ofstream& out, T value)
{
    out.write(reinterpret_cast<char const*>(&value), sizeof(T));
}

// An image is its width, its height and then 4 bytes per pixel. A null or empty bitmap is written
// as 0 by 0 without pixels, so the reader stays in step when a scene has no arc.
void PutImage(std::ofstream& out, MBitmap const* bitmap)
{
    int const w = bitmap != nullptr ? bitmap->Width : 0, h = bitmap != nullptr ? bitmap->Height : 0;
    Put<std::uint32_t>(out, w);
    Put<std::uint32_t>(out, h);
    if (w > 0 && h > 0)
        out.write(reinterpret_cast<char const*>(bitmap->Pixels), std::streamsize(w) * h * 4);
}

MBitmap* Largest(char const* name)
{
    MBitmapOnDemand* item = MGlobalBitmapRepository().Get(MStringT<60>(name));
    return item != nullptr ? item->GetBitmap() : nullptr;
}

TEST(CustomKnobPixels, SoftwarePicturesAreWrittenForTheComposition)
{
    // The file's path comes from the CTest entry that checks it.
    char const* const path = std::getenv("DRIFT_KNOB_PIXELS");
    if (path == nullptr)
        GTEST_SKIP() << "run by CustomKnobPixels.MatchTheNumpyComposition, which names the file";
    MRegisterEmbeddedBitmaps();
    struct Scene
    {
        char const* image;
        char const* arc;
        char const* extra; // more attributes
        bool button;
        // A button has no value here: a ratio of 0.5 or more means pressed, and the ratio is still
        // written to the file.
        double scale, ratio, origin;
    };
    std::vector<Scene> const scenes = {
        {"KnobBlueBackgroundM", "KnobBlueArcM", "baseangle='0'", false, 1.0, 0.3, 0.0},
        {"KnobBlueBackgroundM", "KnobBlueArcM", "baseangle='0'", false, 0.5, 0.75, 0.25},
        {"KnobBlueBackgroundM", "KnobBlueArcM", "", false, 0.5, 1.0, 0.0},
        {"KnobBlueBackgroundM", "KnobBlueArcM", "", false, 1.0, 0.5, 0.5},
        {"BoxToolbar", nullptr, "height='64'", false, 0.5, 0.4, 0.0},
        {"SwitchLink", nullptr, "", true, 1.0, 0.0, 0.0},
        {"SwitchLink", nullptr, "", true, 0.5, 1.0, 0.0},
    };
    // Binary mode keeps pixel bytes that look like line ends from being translated on some
    // platforms.
    std::ofstream out(path, std::ios::binary);
    ASSERT_TRUE(out.good()) << path;
    // Exactly the 8 characters of the mark are written, without the terminating zero.
    out.write("DCKNOBP1", 8);
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(scenes.size()));
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    for (Scene const& s : scenes)
    {
        std::string xml = std::string("<gui><control image='") + s.image + "'";
        if (s.arc != nullptr)
            xml += std::string(" imagearc='") + s.arc + "'";
        xml += std::string(" ") + s.extra + "/></gui>";
        auto element = MTestTexturedStyle::ParseXml(xml);
        std::unique_ptr<MCustomKnob> knob;
        if (s.button)
        {
            auto* button = new MCustomButton(window, MStringT<60>("Button"));
            // This must come before the definition is loaded, since loading uses it to choose the
            // frame count. Cleared, the strip is taken as two frames whatever its shape.
            button->SquareFrames = 0;
            knob.reset(button);
        }
        else
            knob = std::make_unique<MCustomKnob>(window, MStringT<60>("Knob"), new OriginValue(s.ratio, s.origin), 1);
        knob->LoadCustomDefinition(*element->GetFirstSubItem(), nullptr);
        if (s.button && s.ratio >= 0.5)
        {
            knob->Set(MControl::ControlFlag::ShowPressed, true);
            knob->Set(MControl::ControlFlag::LeftPressed, true);
        }
        // Setting the scale does not resize the control, so the size is scaled by hand. The
        // picture below takes its size from it.
        knob->ScalePair = {s.scale, s.scale};
        knob->Size = {static_cast<int>(std::nearbyint(knob->Size.x * s.scale)),
                      static_cast<int>(std::nearbyint(knob->Size.y * s.scale))};
        MBitmap picture(knob->Size);
        // The backdrop is filled before painting, because translucent pixels are mixed with what
        // is already there.
        picture.Fill(MColor(40, 50, 60, 255));
        MDrawerToMBitmap drawer(&picture);
        // False means that the control painted its own pictures and wants no standard background.
        EXPECT_FALSE(knob->PaintBackground(drawer));

        // From here on the order and the types are the record layout: four doubles, the frame
        // count, then the source image, the arc image and the picture. The reading script must
        // change together with it.
        Put<double>(out, s.scale);
        Put<double>(out, s.ratio);
        Put<double>(out, s.origin);
        // The angle is taken from the loaded knob, so scenes without a baseangle attribute still
        // carry the default that was really used.
        Put<double>(out, knob->BaseAngle);
        Put<std::int32_t>(out, knob->FrameCount);
        PutImage(out, Largest(s.image));
        PutImage(out, s.arc != nullptr ? Largest(s.arc) : nullptr);
        PutImage(out, &picture);
    }
    // Stream errors stick, so this one check covers the writes of all the scenes.
    EXPECT_TRUE(out.good());
}
} // namespace MCustomKnobPixelsTest

/*
 * Checks how images are registered by name, measured, decoded on first use and handed out at a
 * fitting width. The helpers build image records in memory or in a temporary folder; a set loads
 * the named variants through a repository, which keeps the items, while the set only refers to
 * them. An item read from such a record is at first just measured (loaded is 0, no pixels) and is
 * decoded when its own GetBitmap is called, so the tests look at it before and after that call.
 * The last tests undo the frame deltas of knob images and compare name lookups with a standard
 * map.
 */
#include "bitmap/MBitmapRepository.h"

#include "files/MPathFormat.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace MBitmapRepositoryTest
{
using Bytes = std::vector<unsigned char>;

// Writes the lowest byte first: 300 becomes 2C 01 00 00. The value is made unsigned before the
// shift, so a negative one gives its two's complement bytes.
void Put32(Bytes& b, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<unsigned char>(std::uint32_t(v) >> (8 * k)));
}

// Gives 36 bytes: the 4-byte tag, six 32-bit values and 8 bytes of 0xFF, with no pixel data behind
// them. That is enough for tests that only measure an image, but such a record cannot be decoded.
Bytes Header(int w, int h, int type)
{
    Bytes b = {'M', 'I', 'M', 'G'};
    for (std::int32_t v : {w, h, 0, type, 0, 0})
        Put32(b, v);
    b.insert(b.end(), 8, 0xFF);
    return b;
}

// A type 0 record: pixel i stored as B, G, R, A = (i, 2i, 3i, 255).
Bytes Record(int w, int h)
{
    // Blue is stored first, so pixel 1 with the bytes 1, 2, 3, 255 reads back as MColor(3, 2, 1,
    // 255), the value the tests below expect. The casts wrap: for pixel 100 the third byte is 300
    // - 256 = 44.
    Bytes b = Header(w, h, 0);
    Bytes pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.insert(pixels.end(), {std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(3 * i), 255});
    MMemoryStream out;
    MZLibStream zlib;
    zlib.Reset(&out, 1, 100);
    zlib.Write(pixels.data(), static_cast<long long>(pixels.size()));
    // The stream must be finished before its output is copied, because zlib holds back compressed
    // bytes until then.
    zlib.Finalize();
    zlib.Close();
    b.insert(b.end(), out.GetData(), out.GetData() + out.GetSize());
    return b;
}

// A temporary folder that lives as long as the object. Its name joins the test's name and the
// process id, so tests running side by side do not share files, and it is emptied first in case an
// earlier run left something behind.
class Folder
{
public:
    Folder()
    {
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               (std::string("drift-bitmapset-") + info->name() + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "skin");
    }
    ~Folder()
    {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void Write(std::string const& name, Bytes const& bytes) const
    {
        std::ofstream out(root / name, std::ios::binary);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Path(std::string const& name) const { return (root / name).string(); }
    MStringT<60> Skin() const { return MPathText::Decode((root / "skin").string()); }

private:
    std::filesystem::path root;
};

// Makes an item that counts as decoded, so GetBitmap hands out its white pixels without looking
// for a source. The caller owns the item until it is added to a repository.
MBitmapOnDemand* Loaded(int w, int h)
{
    auto* item = new MBitmapOnDemand;
    item->loaded = 1;
    item->bitmap.Create(MVector2DT<int>(w, h));
    return item;
}

// Reads the bitmap member directly and not through the item's GetBitmap, so listing the widths
// decodes nothing. The tests give each file its own width, which makes the width tell which file
// was loaded.
std::vector<int> Widths(MBitmapSet const& set)
{
    std::vector<int> widths;
    for (int i = 0; i < set.GetCount(); ++i)
        widths.push_back(set.GetVariant(i)->bitmap.Width);
    return widths;
}

// Runs the body and turns its outcome into text that can be compared. Only an MException is
// caught; another exception goes on to the test framework.
std::string MessageOf(auto&& body)
{
    try
    {
        body();
    }
    catch (MException const& e)
    {
        return Text(e.GetMessage());
    }
    return "no error";
}
} // namespace MBitmapRepositoryTest

using namespace MBitmapRepositoryTest;

TEST(BitmapSet, VariantsComeInReverseLoadOrderAndStopAtTheFirstGap)
{
    Folder folder;
    // The plain name comes first, then 2, 3 and so on until a file is missing. Each variant goes
    // in front of the earlier ones, so knob, knob2 and knob3 give 30, 20, 10, and knob5 is not
    // reached.
    folder.Write("skin/knob.mimg", Header(10, 4, 0));
    folder.Write("skin/knob2.mimg", Header(20, 4, 0));
    folder.Write("skin/knob3.mimg", Header(30, 4, 0));
    folder.Write("skin/knob5.mimg", Header(50, 4, 0)); // after the gap at 4
    folder.Write("skin/solo.mimg", Header(11, 4, 0));
    // A name that already ends in a number is counted on from there: dial7 is followed by dial8.
    folder.Write("skin/dial7.mimg", Header(70, 4, 0));
    folder.Write("skin/dial8.mimg", Header(80, 4, 0));
    // The file for 64 exists, yet end63 gives one variant, so the numbering goes no further than
    // 63.
    folder.Write("skin/end63.mimg", Header(63, 4, 0));
    folder.Write("skin/end64.mimg", Header(64, 4, 0));
    MBitmapRepository repository;
    struct Case
    {
        char const* name;
        std::vector<int> widths;
    };
    for (Case const& c : {Case{"knob", {30, 20, 10}}, Case{"solo", {11}}, Case{"dial7", {80, 70}}, Case{"end63", {63}},
                          Case{"missing", {}}, Case{"", {}}})
    {
        SCOPED_TRACE(c.name);
        MBitmapSet set;
        set.LoadGlobal(MStringT<60>(c.name), &repository, MColorizationSettings(), folder.Skin());
        EXPECT_EQ(Widths(set), c.widths);
    }
    // Registered once, under names compared without regard to case, and
    // only measured.
    MBitmapOnDemand* knob = repository.Get(MStringT<60>("KNOB2"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->loaded, 0);
    EXPECT_EQ(knob->bitmap.Pixels, nullptr);
    MBitmapSet again;
    again.LoadGlobal(MStringT<60>("knob"), &repository, MColorizationSettings(), folder.Skin());
    // The order is 30, 20, 10, so index 1 is knob2; the same pointer means that the second load
    // reused the registered item.
    EXPECT_EQ(again.GetVariant(1), knob);
}

TEST(BitmapSet, NamesCannotLeaveTheSkinFolder)
{
    Folder folder;
    folder.Write("outside.mimg", Header(10, 4, 0));
    folder.Write("skin/inside.mimg", Header(10, 4, 0));
    MBitmapRepository repository;
    MBitmapSet set;
    // The names try a step up, a step up by way of a subfolder, a backslash as separator and an
    // absolute path. The file outside.mimg does exist, so the refusal of the first does not come
    // from a missing file.
    for (char const* name : {"../outside", "sub/../../outside", "..\\outside", "/etc/passwd"})
        EXPECT_FALSE(set.LoadGlobalOne(MStringT<60>(name), &repository, MColorizationSettings(), folder.Skin()))
            << name;
    EXPECT_TRUE(set.LoadGlobalOne(MStringT<60>("inside"), &repository, MColorizationSettings(), folder.Skin()));
    EXPECT_FALSE(set.LoadGlobalOne(MStringT<60>("inside"), nullptr, MColorizationSettings(), folder.Skin()));
    // Neither the refused names nor the call without a repository left an entry.
    EXPECT_EQ(repository.GetCount(), 1);
}

TEST(BitmapSet, PicksTheFirstWideEnoughVariant)
{
    MBitmapSet set;
    EXPECT_EQ(set.GetBitmap(10, 1), nullptr);
    MBitmapRepository owner; // keeps the variants alive
    MBitmapOnDemand* v32 = Loaded(32, 9);
    MBitmapOnDemand* v64 = Loaded(64, 9);
    MBitmapOnDemand* v128 = Loaded(128, 9);
    owner.Add(MStringT<60>("a"), v32);
    owner.Add(MStringT<60>("b"), v64);
    owner.Add(MStringT<60>("c"), v128);
    // Every insert is at the front, widest first, so the set ends up in the order 32, 64, 128 that
    // the search runs through.
    set.Insert(0, *v128, 0);
    set.Insert(0, *v64, 0);
    set.Insert(-3, *v32, 0); // clamped to the front
    // A variant fits when its width plus 2 reaches the request: 32 + 2 = 34 is short of 40, so 64
    // is taken. For 200 none fits and the last one is given.
    EXPECT_EQ(set.GetBitmap(40, 1), &v64->bitmap);
    EXPECT_EQ(set.GetBitmap(34, 1), &v32->bitmap); // 32 + 2 reaches 34
    EXPECT_EQ(set.GetBitmap(200, 1), &v128->bitmap);
    // Odd height: no half copy.
    EXPECT_EQ(set.GetBitmap(10, 1), &v32->bitmap);
    EXPECT_EQ(set.GetCount(), 3);

    // A variant narrower than 8 is passed over; when all are, the last one.
    MBitmapSet small;
    MBitmapOnDemand* v6 = Loaded(6, 6);
    MBitmapOnDemand* v7 = Loaded(7, 7);
    owner.Add(MStringT<60>("d"), v6);
    owner.Add(MStringT<60>("e"), v7);
    // Front inserts give the order 6, 32, 7. The request of 4 would be met by the first, but 6 is
    // below 8, so 32 is taken; in the next set, 6 then 7, both are too narrow.
    small.Insert(0, *v7, 0);
    small.Insert(0, *v32, 0);
    small.Insert(0, *v6, 0);
    EXPECT_EQ(small.GetBitmap(4, 1), &v32->bitmap);
    MBitmapSet tiny;
    tiny.Insert(0, *v7, 0);
    tiny.Insert(0, *v6, 0);
    EXPECT_EQ(tiny.GetBitmap(4, 1), &v7->bitmap);
}

TEST(BitmapSet, EvenSizedFirstVariantIsHalvedForSmallRequests)
{
    MBitmapRepository owner;
    MBitmapOnDemand* v32 = Loaded(32, 10);
    owner.Add(MStringT<60>("a"), v32);
    for (int i = 0; i < 32 * 10; ++i)
        v32->bitmap.PixelAt(i % 32, i / 32) = MColor(std::uint8_t(i), 0, 0, 255);
    MBitmapSet set;
    set.Insert(0, *v32, 0);
    // Both sides of the 32 x 10 image are even and its half, 16 wide, still covers 10, so a 16 x 5
    // copy is made and put in front of the original. The set then counts two variants.
    MBitmap* half = set.GetBitmap(10, 1);
    ASSERT_NE(half, &v32->bitmap);
    EXPECT_EQ(half->Width, 16);
    EXPECT_EQ(half->Height, 5);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(&set.GetVariant(0)->bitmap, half);
    EXPECT_EQ(set.GetBitmap(12, 1), half); // found first by later requests
    // The flag only governs the making of a new half; one that is already in the set is still
    // found.
    EXPECT_EQ(set.GetBitmap(6, 0), half);  // allowHalf clear
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(owner.Get(MStringT<60>("a")), v32); // variants stay with their repository
}

// The half-size copy belongs to the image it was made from: every set
// that shows the image small (the controls of an editor, and of the editor
// opened again) paints from the same copy, and a new preload of the image
// makes a new one from the new pixels.
TEST(BitmapSet, HalfSizedCopiesStayWithTheirImage)
{
    MBitmapRepository owner;
    MBitmapOnDemand* image = Loaded(32, 10);
    owner.Add(MStringT<60>("a"), image);
    image->bitmap.Fill(MColor(200, 0, 0, 255));
    MBitmapSet first;
    first.Insert(0, *image, 0);
    MBitmap* const shared = first.GetBitmap(10, 1);
    ASSERT_NE(shared, nullptr);
    MBitmapSet again;
    again.Insert(0, *image, 0);
    EXPECT_EQ(again.GetBitmap(10, 1), shared);
    first.Clear();
    EXPECT_EQ(again.GetBitmap(10, 1), shared);
    EXPECT_EQ(shared->PixelAt(3, 2), MColor(200, 0, 0, 255));
    // Both sets are empty before the new preload, so neither goes on referring to the half made
    // from the old pixels.
    again.Clear();

    Bytes const record = Record(32, 10);
    image->Preload(record.data(), static_cast<int>(record.size()), MColorizationSettings(), 0);
    MBitmapSet fresh;
    fresh.Insert(0, *image, 0);
    MBitmap* const half = fresh.GetBitmap(10, 1);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Width, 16);
    // Pixel (0, 0) of the half is a blend of source pixels 0, 1, 32 and 33,
    // whose red bytes are 0, 3, 96 and 99: anything but the old red 200.
    EXPECT_NE(half->PixelAt(0, 0), MColor(200, 0, 0, 255));
    EXPECT_LT(half->PixelAt(0, 0).R, 100);
}

TEST(BitmapSet, ColourisedCopiesAreSharedUnderNameAndIdentifier)
{
    Folder folder;
    Bytes const record = Record(9, 2);
    folder.Write("skin/knob.mimg", record);
    MBitmapRepository repository;
    MColorizationSettings settings;
    settings.ColorizeEnable = 1;
    settings.Colorize = MColor(255, 0, 0, 255);
    MBitmapSet first, second;
    first.LoadGlobal(MStringT<60>("knob"), &repository, settings, folder.Skin());
    second.LoadGlobal(MStringT<60>("knob"), &repository, settings, folder.Skin());
    ASSERT_EQ(first.GetCount(), 1);
    EXPECT_EQ(first.GetVariant(0), second.GetVariant(0));
    // The key is the image's name, a # and the colour in hexadecimal. A set loaded with the same
    // colour finds this entry, so both sets share one copy.
    MBitmapOnDemand* copy = repository.Get(MStringT<60>("knob#FF0000FF"));
    ASSERT_EQ(copy, first.GetVariant(0));
    EXPECT_EQ(copy->bitmap.Width, 9); // known before decoding
    EXPECT_EQ(copy->loaded, 0);
    MBitmap* pixels = copy->GetBitmap();
    ASSERT_NE(pixels->Pixels, nullptr);
    // Pixel 1 is (3, 2, 1): hue red, same saturation and value.
    MColor expected(3, 2, 1, 255);
    // The expected colour is worked out from the plain pixel: saturation and value are kept and
    // the hue becomes 0, the hue of the chosen red.
    std::uint8_t h, s, v;
    expected.GetHSV(h, s, v);
    expected.SetHSV(std::uint8_t(0), s, v);
    EXPECT_EQ(pixels->PixelAt(1, 0), expected);
    // The plain image is untouched.
    EXPECT_EQ(repository.Get(MStringT<60>("knob"))->GetBitmap()->PixelAt(1, 0), MColor(3, 2, 1, 255));
    EXPECT_EQ(repository.GetCount(), 2);
}

TEST(BitmapOnDemand, PreloadMeasuresMimgAndLoadsOthersAtOnce)
{
    Folder folder;
    folder.Write("knob.mimg", Record(5, 3));
    MBitmap png(MVector2DT<int>(4, 2));
    png.SavePNG(MPathText::Decode(folder.Path("dial.png")));
    png.SavePNG(MPathText::Decode(folder.Path("Pic.PNG")));
    folder.Write("lazy.MIMG", Record(6, 1));
    struct Case
    {
        char const* name;
        int loaded, width;
    };
    // A name without an extension finds either kind of file, and an extension counts in capitals
    // too. The expected loaded value is 0 for the measured records and 1 for the PNG files, which
    // have their pixels at once.
    for (Case c : {Case{"knob", 0, 5}, Case{"dial", 1, 4}, Case{"Pic.PNG", 1, 4}, Case{"lazy.MIMG", 0, 6}})
    {
        SCOPED_TRACE(c.name);
        MBitmapOnDemand item;
        item.Preload(MPathText::Decode(folder.Path(c.name)), MColorizationSettings(), 0);
        EXPECT_EQ(item.loaded, c.loaded);
        EXPECT_EQ(item.bitmap.Width, c.width);
        EXPECT_EQ(item.bitmap.Pixels != nullptr, c.loaded == 1);
        MBitmap* bitmap = item.GetBitmap();
        EXPECT_EQ(bitmap->Width, c.width);
        EXPECT_NE(bitmap->Pixels, nullptr);
    }
    MBitmapOnDemand missing;
    EXPECT_EQ(MessageOf([&] { missing.Preload(MPathText::Decode(folder.Path("none")), MColorizationSettings(), 0); }),
              "Could not load image \"" + folder.Path("none.png") + "\".");
}

TEST(BitmapOnDemand, FailedDecodeIsReportedOnceAndNotRetried)
{
    Bytes good = Record(4, 4);
    Bytes bad = good;
    // The cut leaves the header whole, so measuring still works and the error appears only when
    // the pixels are decoded.
    bad.resize(bad.size() - 8); // zlib data cut short
    MBitmapRepository repository;
    repository.LoadBitmapMIMG(MStringT<60>("Good"), good.data(), int(good.size()));
    repository.LoadBitmapMIMG(MStringT<60>("Bad"), bad.data(), int(bad.size()));
    MBitmapOnDemand* item = repository.Get(MStringT<60>("good"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->bitmap.Width, 4);
    EXPECT_EQ(item->GetBitmap()->PixelAt(1, 0), MColor(3, 2, 1, 255));

    MBitmapOnDemand* broken = repository.Get(MStringT<60>("bad"));
    // The first attempt throws and still leaves loaded at 1, so the second call returns the bitmap
    // without another try.
    EXPECT_EQ(MessageOf([&] { broken->GetBitmap(); }), "Error loading image from a data storage.");
    EXPECT_EQ(MessageOf([&] { broken->GetBitmap(); }), "no error");
    EXPECT_EQ(broken->loaded, 1);

    Folder folder;
    folder.Write("cut.mimg", bad);
    MBitmapOnDemand file;
    file.Preload(MPathText::Decode(folder.Path("cut")), MColorizationSettings(), 0);
    EXPECT_EQ(MessageOf([&] { file.GetBitmap(); }), "Error loading image " + folder.Path("cut.mimg") + ".");

    // A copy decodes by asking its source. This source has already failed and now returns without
    // an error, so the copy raises none; an untried source fails during the request, and the copy
    // reports that under its own message.
    MBitmapOnDemand copy;
    copy.copySource = broken;
    EXPECT_EQ(MessageOf([&] { copy.GetBitmap(); }), "no error"); // the source gives its empty bitmap
    MBitmapOnDemand copyOfFresh;
    MBitmapOnDemand fresh;
    fresh.Preload(bad.data(), int(bad.size()), MColorizationSettings(), 0);
    copyOfFresh.copySource = &fresh;
    EXPECT_EQ(MessageOf([&] { copyOfFresh.GetBitmap(); }), "Error loading image from a copy.");
}

TEST(BitmapRepository, KnobDeltasBuildOnTheFrameAbove)
{
    // Three frames of one row, two pixels wide.
    MBitmap bitmap(MVector2DT<int>(2, 3));
    // Each row is one frame of two R, G, B, A pixels. From the second frame on, a byte is a
    // difference stored with 128 added: red 128 on 10 stays 10, and alpha 200 on 40 gives 40 + 200
    // - 128 = 112. Results wrap at 256: red 0 on 50 gives -78, which is 178.
    std::uint8_t const stored[3][8] = {{10, 20, 30, 40, 50, 60, 70, 80},
                                       {128, 129, 127, 200, 0, 255, 128, 128},
                                       {130, 128, 128, 128, 128, 128, 100, 128}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            bitmap.PixelAt(x, y) =
                MColor(stored[y][x * 4], stored[y][x * 4 + 1], stored[y][x * 4 + 2], stored[y][x * 4 + 3]);
    // With a frame height of 3 the whole image is the first frame, which has nothing above it and
    // stays as stored.
    MBitmap same(bitmap);
    MBitmapRepository::DecompressKnobImage1(same, 3);
    EXPECT_EQ(same.PixelAt(1, 2), bitmap.PixelAt(1, 2));
    MBitmapRepository::DecompressKnobImage1(bitmap, 1);
    EXPECT_EQ(bitmap.PixelAt(0, 1), MColor(10, 21, 29, 112));
    EXPECT_EQ(bitmap.PixelAt(1, 1), MColor(178, 187, 70, 80));
    EXPECT_EQ(bitmap.PixelAt(0, 2), MColor(12, 21, 29, 112));  // on decoded frame 1
    EXPECT_EQ(bitmap.PixelAt(1, 2), MColor(178, 187, 42, 80)); // 70 + 100 - 128
}

TEST(BitmapRepository, KnobAlphaPlaneDeltasUseTheFirstFrame)
{
    MBitmap bitmap(MVector2DT<int>(2, 5)); // frames of 2 rows; the last one cut short
    // Four alphas make a frame. The second frame gives 10, 21, 29 and 40 + 0 - 128 = -88, which
    // wraps to 168. The third builds on the first frame again: 20 + 148 - 128 = 40, where the
    // second frame's 21 would give 41.
    unsigned char alpha[10] = {10, 20, 30, 40, 128, 129, 127, 0, 138, 148};
    MMemoryStream stream;
    stream.Write(alpha, 10);
    // Writing leaves the position at the end, so the stream is set back before it is read.
    stream.Seek(0, MStream::FromStart);
    MBitmapRepository::DecompressKnobImage2(bitmap, 2, stream);
    std::vector<int> got;
    for (int i = 0; i < 10; ++i)
        got.push_back(bitmap.PixelAt(i % 2, i / 2).A);
    EXPECT_EQ(got, (std::vector<int>{10, 20, 30, 40, 10, 21, 29, 168, 20, 40}));
    EXPECT_EQ(bitmap.PixelAt(1, 4).R, 255);

    MMemoryStream shortStream;
    // Nine bytes for ten pixels: one short, which must raise an error.
    shortStream.Write(alpha, 9);
    shortStream.Seek(0, MStream::FromStart);
    EXPECT_EQ(MessageOf([&] { MBitmapRepository::DecompressKnobImage2(bitmap, 2, shortStream); }),
              "Could not read the required data from stream.");
}

namespace MBitmapRepositoryTest
{
// "Image0".."Image{n-1}" with ASCII case folded as the reference's keys.
std::string Folded(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}
} // namespace MBitmapRepositoryTest

// The name-to-image registry: empty it answers null; a name in another
// letter case finds the same image; a name added twice keeps both entries;
// 1000 names find what a std::unordered_map of the folded names finds.
TEST(BitmapRepository, NamesFindTheirImagesWithoutRegardToCase)
{
    MBitmapRepository repository;
    EXPECT_EQ(repository.Get(MStringT<60>("Knob")), nullptr);
    EXPECT_EQ(repository.GetCount(), 0);

    auto* knob = new MBitmapOnDemand;
    repository.Add(MStringT<60>("KnobBlue"), knob);
    EXPECT_EQ(repository.Get(MStringT<60>("knobblue")), knob);
    EXPECT_EQ(repository.Get(MStringT<60>("KNOBBLUE")), knob);
    EXPECT_EQ(repository.Get(MStringT<60>("KnobBlu")), nullptr);

    auto* again = new MBitmapOnDemand;
    repository.Add(MStringT<60>("knobBLUE"), again);
    EXPECT_EQ(repository.GetCount(), 2) << "nothing is replaced";
    // With two entries under one name, the test leaves open which of them is found.
    MBitmapOnDemand* const found = repository.Get(MStringT<60>("KnobBlue"));
    EXPECT_TRUE(found == knob || found == again);
    int seen = 0;
    repository.ForEach([&](MStringT<60> const&, MBitmapOnDemand& item) { seen += &item == knob || &item == again; });
    EXPECT_EQ(seen, 2);

    MBitmapRepository many;
    std::unordered_map<std::string, MBitmapOnDemand*> reference;
    for (int i = 0; i < 1000; ++i)
    {
        // 7919 shares no factor with 1000, so the numbers 0 to 999 each come up once, in a
        // scattered order. Being odd, it also keeps even and odd apart: even numbers go with Image
        // and odd ones with SKIN_.
        std::string const name = (i % 2 == 0 ? "Image" : "SKIN_") + std::to_string(i * 7919 % 1000);
        // The map holds one item per folded name while the repository would keep both, so a
        // repeated name is left out of both.
        if (reference.count(MBitmapRepositoryTest::Folded(name)) != 0)
            continue;
        auto* item = new MBitmapOnDemand;
        many.Add(Wide(name.c_str()), item);
        reference[MBitmapRepositoryTest::Folded(name)] = item;
    }
    EXPECT_EQ(many.GetCount(), static_cast<int>(reference.size()));
    for (int i = 0; i < 2000; ++i)
    {
        // The lookups mix hits and misses, in another letter case than the names were added in:
        // image6 and Skin_5 are there, image3 and Skin_2 are not, nor is a number from 1000 up.
        std::string const name = (i % 3 == 0 ? "image" : "Skin_") + std::to_string(i);
        auto const it = reference.find(MBitmapRepositoryTest::Folded(name));
        EXPECT_EQ(many.Get(Wide(name.c_str())), it == reference.end() ? nullptr : it->second) << name;
    }
}

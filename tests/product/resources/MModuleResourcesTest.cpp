#include "resources/MModuleResources.h"

#include <gtest/gtest.h>

#include "resources/MResourceLibrary.h"
#include "runtime/MGlobals.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"

// The resources unit's initialiser has pointed the kernel at the embedded
// library, with its real size.
TEST(ModuleResources, InitialiserPointsTheKernelAtTheEmbeddedLibrary)
{
    EXPECT_EQ(MModuleResourceLibraryData, MModuleResourceBuffer);
    EXPECT_EQ(MModuleResourceLibraryDataSize, MModuleResourceBufferSize);
    EXPECT_GT(MModuleResourceBufferSize, 12);
    MModuleResources::Install();
    EXPECT_EQ(MModuleResourceLibraryData, MModuleResourceBuffer);
}

// The embedded bytes are a library the kernel reads in place, and what it
// reads writes back to the same bytes.
TEST(ModuleResources, EmbeddedLibraryRoundTripsThroughTheKernelReader)
{
    MMemoryStream embedded;
    embedded.Attach(const_cast<unsigned char*>(MModuleResourceLibraryData), MModuleResourceLibraryDataSize);
    MResourceLibrary library;
    library.Load(embedded);
    EXPECT_TRUE(library.HasResources());

    MMemoryStream written;
    library.Save(written);
    ASSERT_EQ(MModuleResourceLibraryDataSize, written.GetSize());
    EXPECT_EQ(0, std::memcmp(written.GetData(), MModuleResourceLibraryData, written.GetSize()));
}

// A library the writer builds from files holds them byte for byte, in order.
TEST(ModuleResources, AddedResourcesSurviveSaveAndLoad)
{
    MResourceLibrary library;
    unsigned char const style[] = {'m', 's', 't', 'y', 'l', 'e', 0, 255};
    unsigned char const other[] = {1, 2, 3};
    library.AddResource(MStringT<60>("smstyle"), style, sizeof(style));
    library.AddResource(MStringT<60>("empty"), nullptr, 0);
    library.AddResource(MStringT<60>("other"), other, sizeof(other));
    MMemoryStream stream;
    library.Save(stream);
    stream.Seek(0, MStream::FromStart);

    MResourceLibrary loaded;
    loaded.Load(static_cast<MStream&>(stream));
    ASSERT_EQ(3, loaded.GetItemCount());
    MMemoryStream& first = loaded.Get(MStringT<60>("SMSTYLE")).GetMemoryStream();
    ASSERT_EQ(static_cast<long long>(sizeof(style)), first.GetSize());
    EXPECT_EQ(0, std::memcmp(first.GetData(), style, sizeof(style)));
    EXPECT_EQ(0, loaded.Get(MStringT<60>("empty")).GetStoredSize());
    MMemoryStream& third = loaded.Get(MStringT<60>("other")).GetMemoryStream();
    ASSERT_EQ(3, third.GetSize());
    EXPECT_EQ(3, third.GetData()[2]);
}

// The embedded library carries the built-in style file as "mstyle": a
// library of its own whose root describes the base style's fonts.
TEST(ModuleResources, TheBuiltInStyleIsTheMstyleResource)
{
    MMemoryStream embedded;
    embedded.Attach(const_cast<unsigned char*>(MModuleResourceLibraryData), MModuleResourceLibraryDataSize);
    MResourceLibrary library;
    library.Load(embedded);
    ASSERT_TRUE(library.Exists(MStringT<60>("mstyle")));
    MResourceLibrary style;
    style.Load(library.Get(MStringT<60>("mstyle")).GetStream());
    EXPECT_NE(nullptr, style.GetExistingSubItem(MStringT<60>("fonts")));
    EXPECT_TRUE(style.Exists(MStringT<60>("bitmapyes")));
}

/*
 * Checks how a shared object's path is mapped to its plug-in bundle, and how the object that holds
 * a given code address is found.
 */
#include "MPlatformBundle.h"

#include <gtest/gtest.h>

TEST(PlatformBundle, ThreeFoldersUpOnlyForAVst3Bundle)
{
    // A path that does not match the whole layout comes back unchanged, as with Other in place of
    // Contents.
    struct Case
    {
        char const* object;
        char const* bundle;
    } const cases[] = {
        {"/opt/p/Reverb.vst3/Contents/x86_64-linux/Reverb.so", "/opt/p/Reverb.vst3"},
        {"/opt/p/Reverb.VST3/Contents/aarch64-linux/Reverb.so", "/opt/p/Reverb.VST3"},
        {"/Reverb.vst3/Contents/x86_64-linux/Reverb.so", "/Reverb.vst3"},
        {"/opt/p/Reverb.vst3/Other/x86_64-linux/Reverb.so", "/opt/p/Reverb.vst3/Other/x86_64-linux/Reverb.so"},
        {"/opt/p/Reverb/Contents/x86_64-linux/Reverb.so", "/opt/p/Reverb/Contents/x86_64-linux/Reverb.so"},
        {"/usr/lib/vst/Reverb.so", "/usr/lib/vst/Reverb.so"},
        {"/Contents/x86_64-linux/Reverb.so", "/Contents/x86_64-linux/Reverb.so"},
        {"Reverb.so", "Reverb.so"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.bundle, MPlatformBundle::BundleOf(c.object)) << c.object;
}

TEST(PlatformBundle, ObjectOfOwnCodeIsThisProgram)
{
    // This function is linked into the test executable, so its address must lead to that file's
    // absolute path.
    std::string self = MPlatformBundle::ObjectPathOf(reinterpret_cast<void const*>(&MPlatformBundle::BundleOf));
    ASSERT_FALSE(self.empty());
    EXPECT_EQ('/', self[0]);
    EXPECT_NE(std::string::npos, self.find("platform_tests"));
    EXPECT_EQ("", MPlatformBundle::ObjectPathOf(nullptr));
}

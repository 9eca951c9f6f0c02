#pragma once

// What the base style tests share: the built test style and built-in style
// files, texts, error messages, and a fixture with a data home of its own
// and a test base style loaded from the test style file.

#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "files/MPathFormat.h"
#include "resources/MResourceLibrary.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "support/gui/MStyleTestHome.h"
#include "support/gui/MTestBaseStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace MBaseStyleTestSupport
{

inline std::string Text(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

inline MStringT<60> M(std::string const& text)
{
    return MPathText::Decode(text);
}

inline std::string TestStylePath()
{
#ifdef DRIFT_TEST_STYLE
    return DRIFT_TEST_STYLE;
#else
    return std::string();
#endif
}

inline std::string BuiltinStylePath()
{
#ifdef DRIFT_BUILTIN_STYLE
    return DRIFT_BUILTIN_STYLE;
#else
    return std::string();
#endif
}

inline std::string FixturePath(std::string const& name)
{
#ifdef DRIFT_STYLE_FIXTURES
    return std::string(DRIFT_STYLE_FIXTURES) + "/" + name;
#else
    return name;
#endif
}

inline std::string const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline std::string const RobotoRegular = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

inline std::vector<unsigned char> Bytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string TextFile(std::string const& path)
{
    std::vector<unsigned char> const bytes = Bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The message of the MException that f throws; "<no exception>" otherwise.
template <typename F>
std::string ErrorOf(F&& f)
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

inline void LoadStyleFile(MBaseStyle& style, std::string const& path)
{
    MFileStream file(M(path), 1);
    style.Load(file);
}

// A data home without system fonts and the test style loaded into a test
// base style (the test style brings its own font file). Tests that need
// the file skip without it.
class TestStyleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (TestStylePath().empty() || !std::filesystem::exists(TestStylePath()))
            GTEST_SKIP() << "the test style was not built (fonts-dejavu-core missing)";
        home = std::make_unique<MStyleTestHome>(MStyleTestHome::Options{});
        LoadStyleFile(style, TestStylePath());
    }

    // Sets the library root's "Resize" and initialises.
    void InitializeAt(double resize)
    {
        style.GetResources().SetAttribute(MStringT<60>("Resize"), MVariant(resize));
        style.Initialize(module);
    }

    MXmlItem& Root() { return style.GetResources(); }

    std::unique_ptr<MStyleTestHome> home;
    MWindowsModule module;
    MTestBaseStyle style;
};

} // namespace MBaseStyleTestSupport

#pragma once

// The product's built-in style (the "mstyle" file of the GUI library's
// build) loaded and initialised for control pictures, so that headless and
// real-window tests paint controls in the real look.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "core/MWindowsModule.h"
#include "streams/MFileStream.h"
#include "styles/MTexturedStyle.h"
#include "files/MPathFormat.h"
#include "resources/MResourceLibrary.h"
#include "xml/MXmlItem.h"

#include <filesystem>
#include <memory>
#include <string>

namespace MBuiltinStyleScene
{
inline std::string BuiltinStylePath()
{
#ifdef DRIFT_BUILTIN_STYLE
    return DRIFT_BUILTIN_STYLE;
#else
    return std::string();
#endif
}

// The built-in style at 100 %, initialised for module; null when the file
// was not built.
inline std::unique_ptr<MTexturedStyle> LoadBuiltinStyle(MWindowsModule& module)
{
    std::string const path = BuiltinStylePath();
    if (path.empty() || !std::filesystem::exists(path))
        return nullptr;
    auto style = std::make_unique<MTexturedStyle>();
    MFileStream file(MPathText::Decode(path), 1);
    style->Load(file);
    style->GetResources().SetAttribute(MStringT<60>("Resize"), MVariant(1.0));
    style->Initialize(module);
    return style;
}
} // namespace MBuiltinStyleScene

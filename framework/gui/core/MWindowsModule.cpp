#include "core/MWindowsModule.h"

char const* const MWindowsModule::StyleSettingsFileName = "StyleSettingsV13.cfg";

MWindowsModule::MWindowsModule() = default;

MWindowsModule::~MWindowsModule() = default;

MStringT<60> MWindowsModule::GetStyleSettingsPath() const
{
    MStringT<60> const name(StyleSettingsFileName);
    return perModuleStyleSettings ? GetDataPath_File_User(name) : GetDataPath_File_User_RootLevel(name);
}

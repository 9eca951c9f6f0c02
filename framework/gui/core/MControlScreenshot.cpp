#include "core/MControl.h"

#include "bitmap/MBitmap.h"
#include "core/MControlPrivate.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "dialogs/MDialogs.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "windowsystem/MWindowSystem.h"

#include <string>

namespace MControlScreenshotKeys
{
MChar LowerAscii(MChar c)
{
    return c >= 'A' && c <= 'Z' ? MChar(c - 'A' + 'a') : c;
}

// The maker's name and the blank after it, left out of screenshot names.
constexpr char const* MakerPrefix = "Quillford ";
} // namespace MControlScreenshotKeys

MStringT<60> MControl::StripMakerName(MStringT<60> const& name)
{
    namespace K = MControlScreenshotKeys;
    int const prefix = static_cast<int>(std::char_traits<char>::length(K::MakerPrefix));
    MStringT<60> result;
    int i = 0;
    while (i < name.GetLength())
    {
        bool match = i + prefix <= name.GetLength();
        for (int j = 0; match && j < prefix; ++j)
            match = K::LowerAscii(name[i + j]) == K::LowerAscii(MChar(K::MakerPrefix[j]));
        if (match)
        {
            i += prefix;
            continue;
        }
        result << name[i];
        ++i;
    }
    return result;
}

void MControl::GenerateScreenshot(MBitmap& bitmap)
{
    MControlPrivate::WaitCursor const wait;
    if (MWindowSystem* system = MWindows::GetWindowSystem())
        system->GetScreenshot(*Window, bitmap);
}

void MControl::GenerateScreenshot()
{
    MControlPrivate::WaitCursor const wait;
    try
    {
        MStringT<60> const folder = MFile::GetDataPath_File_User_RootLevel(MStringT<60>("SCREENSHOTS"));
        MBitmap bitmap;
        if (MWindowSystem* system = MWindows::GetWindowSystem())
            system->GetScreenshot(*Window, bitmap);
        MWindowsModule const* module = Module != nullptr ? Module : Window->Module;
        MStringT<60> const name =
            MakeSafeFileName(StripMakerName(module != nullptr ? module->GetModuleName() : MStringT<60>()));
        MStringT<60> const dir = MPathFormat<0>::AppendPath(folder, name);
        MFile::CreatePath(dir);
        MStringT<60> const base = MPathFormat<0>::AppendPath(dir, name);
        MStringT<60> file;
        for (int i = 0; i < 100; ++i)
        {
            file = base;
            file << MChar('0' + i / 10) << MChar('0' + i % 10) << ".png";
            if (!MFile::Exists(file))
                break;
        }
        bitmap.SavePNG(file);
    }
    catch (MException const& e)
    {
        MShowError(this, e.GetMessage(), MStringT<60>());
    }
}

MControlPrivate::WaitCursor::WaitCursor()
{
    MWaitCursor::SetWait();
}

MControlPrivate::WaitCursor::~WaitCursor()
{
    MWaitCursor::SetNormal();
}

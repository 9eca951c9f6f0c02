/*
 * Captures the window of a control, either into a caller's bitmap or into a numbered PNG file. For
 * the file, the module's name first loses the vendor prefix, then has unsuitable characters
 * replaced by MakeSafeFileName, and the result names both the subfolder and the picture. Both
 * variants hold a WaitCursor for their whole run, so leaving early or by an exception also resets
 * the pointer. In the saving variant an MException ends in an error dialog and does not reach the
 * caller.
 */
#include "core/MControl.h"

#include "bitmap/MBitmap.h"
#include "core/MControlPrivate.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "core/MDialogPresenter.h"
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

// The maker's name (the vendor, MCompany) and the blank after it, left out
// of screenshot names.
MStringT<60> MakerPrefix()
{
    MStringT<60> prefix(MCompany);
    prefix << MStringT<60>(" ");
    return prefix;
}
} // namespace MControlScreenshotKeys

MStringT<60> MControl::StripMakerName(MStringT<60> const& name)
{
    namespace K = MControlScreenshotKeys;
    MStringT<60> const maker = K::MakerPrefix();
    int const prefix = maker.GetLength();
    MStringT<60> result;
    int i = 0;
    while (i < name.GetLength())
    {
        // The prefix holds at least its blank, so a length of 1 means an empty vendor name;
        // without this test every blank in name would be dropped.
        bool match = prefix > 1 && i + prefix <= name.GetLength();
        for (int j = 0; match && j < prefix; ++j)
            match = K::LowerAscii(name[i + j]) == K::LowerAscii(maker[j]);
        if (match)
        {
            // Skips the prefix wherever it occurs, not just at the start.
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
        // The control's own module wins over its window's; with neither, the name is empty, which
        // MakeSafeFileName lets through.
        MWindowsModule const* module = Module != nullptr ? Module : Window->Module;
        MStringT<60> const name =
            MakeSafeFileName(StripMakerName(module != nullptr ? module->GetModuleName() : MStringT<60>()));
        MStringT<60> const dir = MPathFormat<0>::AppendPath(folder, name);
        MFile::CreatePath(dir);
        MStringT<60> const base = MPathFormat<0>::AppendPath(dir, name);
        MStringT<60> file;
        // Each of the two appended digits must stay a single character, so i has to stay below
        // 100; i = 7 tries a name ending in 07.png.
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

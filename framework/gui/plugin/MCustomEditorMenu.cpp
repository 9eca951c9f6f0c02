// The editor's context menu and its settings files.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bitmap/MBitmap.h"
#include "clipboard/MClipboard.h"
#include "content/MContent.h"
#include "core/MCustomPluginData.h"
#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "core/MWindows.h"
#include "drawer/MStyleEnums.h"
#include "files/MFile.h"
#include "files/MFileDialog.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "dialogs/MDialogs.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "modulation/MMultiParameter.h"
#include "plugin/MCustomEditor.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MMemoryStream.h"
#include "text/MStringFormatter.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

namespace
{
// The menu's values.
namespace EditorMenuValue
{
// Values 0 to 4 are left to the size entries, which use their index in EditorMenuSizes. The fixed
// commands sit between them and the two open-ended ranges below.
constexpr long long Www = 200;
constexpr long long Documentation = 201;
constexpr long long Support = 202;
constexpr long long PresetsFolder = 203;
constexpr long long Screenshot = 210;
constexpr long long CopySettings = 220;
constexpr long long PasteSettings = 221;
constexpr long long Gpu = 300;
constexpr long long Sleep = 301;
// Informational entry: PerformContextMenu has no case for it and no range covers it, so choosing
// it changes nothing.
constexpr long long SleepStatus = 302;
// Base of a range: the entry's position in the kept list is added, so the third multiparameter
// entry carries 1002. The ranges stay apart while there are at most 1000 such entries.
constexpr long long Multi = 1000;
// Base of a range: the exponent of the factor is added, so 2000 is off and 2003 is 8x.
constexpr long long Oversampling = 2000;
} // namespace EditorMenuValue

// Percentages, indexed by the menu value itself. The icon table below runs parallel to it, and
// both the loop that adds the entries and the range test in PerformContextMenu count on five
// elements.
constexpr int EditorMenuSizes[5] = {50, 75, 100, 150, 200};
constexpr MStdIcon::Enum EditorMenuSizeIcons[5] = {MStdIcon::ZoomOut, MStdIcon::ZoomOut, MStdIcon::ZoomDefault,
                                                   MStdIcon::ZoomIn, MStdIcon::ZoomIn};

MStdIcon::Enum EditorMenuCheck(bool on)
{
    return on ? MStdIcon::CheckBoxOn : MStdIcon::CheckBoxOff;
}

void EditorMenuAdd(MMenu& menu, MStringT<60> const& text, MStdIcon::Enum icon, long long value)
{
    menu.AddItem(new MMenuItem(text, icon, value, 0));
}

// True only for an exact match, case included: the loop rejects a text that is shorter or differs,
// and the final length test rejects one that goes on after the literal. An empty text matches no
// keyword.
bool EditorMenuIs(MStringT<60> const& text, char const* literal)
{
    int i = 0;
    for (; literal[i] != 0; ++i)
        if (i >= text.GetLength() || text[i] != MChar(static_cast<unsigned char>(literal[i])))
            return false;
    return i == text.GetLength();
}

// An optional "-", then the digits up to the first other character.
long long EditorMenuNumber(MStringT<60> const& target)
{
    int i = 0;
    bool const negative = target.GetLength() > 0 && target[0] == u'-';
    if (negative)
        i = 1;
    // Digits stop being added once the value reaches 2^40, so a long run of them cannot overflow;
    // such a number is still far above any valid index. "12a" gives 12, while "a12" and an empty
    // text give 0, which the caller drops as out of range.
    long long value = 0;
    for (; i < target.GetLength() && target[i] >= u'0' && target[i] <= u'9'; ++i)
        if (value < (1ll << 40))
            value = value * 10 + (target[i] - u'0');
    return negative ? -value : value;
}

// Accepts the extension with or without its leading dot and in any ASCII case: "png", ".png" and
// ".PNG" all pass, "jpeg" fails on its length.
bool EditorMenuIsPng(MStringT<60> const& extension)
{
    int const start = extension.GetLength() > 0 && extension[0] == u'.' ? 1 : 0;
    if (extension.GetLength() - start != 3)
        return false;
    char const* const png = "png";
    for (int i = 0; i < 3; ++i)
    {
        MChar c = extension[start + i];
        if (c >= u'A' && c <= u'Z')
            c = MChar(c - u'A' + u'a');
        if (c != MChar(png[i]))
            return false;
    }
    return true;
}

// Whether the plug-in would silence its next silent block (the processing
// pipeline's test).
bool EditorMenuAsleep(MAudioPlugin& plugin)
{
    // Every condition must hold: a plug-in with a parent is never reported asleep here, nor is one
    // whose own option or the global option in MWindows is off, even if its asleep flag is still
    // set.
    return plugin.parent == nullptr && plugin.disableOnSilence && plugin.sleepOnSilenceAvailableActive &&
           MWindows::PluginDisableOnSilence && plugin.asleep;
}

// Used after both the GPU and the sleep toggle. With no MWindows instance the store is skipped,
// and the toggle has still changed the value in memory.
void EditorMenuStoreGPU()
{
    if (MWindows::Instance != nullptr)
        MWindows::Instance->StoreGPUSettings();
}

void EditorMenuShow(MControl& owner, MException const& failure)
{
    MContent content(failure.GetMessage(), MSet<char>(0x18));
    MShowError(&owner, content, MStringT<60>());
}
} // namespace

// Catches only what fails while the menu is built and opened. A command that fails after the menu
// closes is caught by the callback given to MModalRun::Open, since this try block may have been
// left by then.
void MAudioPlugin::MCustomEditor::OnRightClick(MOnClickParams&)
{
    try
    {
        RunContextMenu();
    }
    catch (MException const& failure)
    {
        EditorMenuShow(*this, failure);
    }
}

// Builds the menu in two parts: first the entries named by the "menu" children of the custom data,
// then the fixed ones. Check marks and status text are read here, once, so they show the state at
// the time of opening.
void MAudioPlugin::MCustomEditor::RunContextMenu()
{
    MAudioPlugin& plugin = GetPlugin();
    // The data is both the element whose children are walked and the holder of the oversampling
    // value, so it has to exist before the loop.
    if (plugin.customPluginData == nullptr)
        plugin.customPluginData = new MCustomPluginData;
    MCustomPluginData& data = *plugin.customPluginData;
    // Multiparameters in the order of their entries; an entry's value is Multi plus its index
    // here, not its number in the definition. Targets "3", "x" and "7" give two entries, 1000 for
    // number 3 and 1001 for number 7. The pointers are borrowed from the plug-in.
    std::vector<MMultiParameter*> kept;
    auto owned = std::make_unique<MMenu>(*this, MStringT<60>());
    {
        MMenu& menu = *owned;
        bool any = false;
        MStringT<24> const targetName("target");
        MXmlItem::IteratorName children;
        children.Reset(data, MStringT<60>("menu"));
        while (++children)
        {
            MXmlItem& child = *children;
            any = true;
            MStringT<60> const target = child.GetAttribute(targetName, MStringT<60>());
            if (EditorMenuIs(target, "oversampling"))
            {
                // The oversampling value is an exponent, not a factor: 0 is off and i stands for
                // 2^i. With a maximum of 3 the entries are OFF, 2x, 4x and 8x.
                int const current = data.oversampling.GetValue();
                int const last = data.oversampling.GetMaximum();
                EditorMenuAdd(menu, MStringT<60>("Oversampling OFF"), EditorMenuCheck(current == 0),
                              EditorMenuValue::Oversampling);
                // The bound of 31 keeps 1 << i within a positive int, whatever the maximum is.
                // PerformContextMenu accepts the same range, up to Oversampling + 30.
                for (int i = 1; i <= last && i < 31; ++i)
                    EditorMenuAdd(menu, MStringFormatter("Oversampling {0}x").arg(1 << i),
                                  EditorMenuCheck(current == i), EditorMenuValue::Oversampling + i);
                continue;
            }
            // A number that names no multiparameter makes no entry.
            long long const number = EditorMenuNumber(target);
            if (number < 1 || number > plugin.multiParameters.GetCount())
                continue;
            // Definition numbers start at 1 and the list at 0. The cast is harmless because the
            // range was tested on the full long long just before.
            MMultiParameter& multi = *plugin.multiParameters[static_cast<int>(number - 1)];
            // Shown as on from 0.5 upwards, the same threshold the toggle in PerformContextMenu
            // uses, so choosing a checked entry turns it off.
            EditorMenuAdd(menu, multi.name, EditorMenuCheck(multi.GetParameter().value.GetValue() >= 0.5),
                          EditorMenuValue::Multi + static_cast<long long>(kept.size()));
            kept.push_back(&multi);
        }
        if (any)
            menu.AddSeparator();
        for (int j = 0; j < 5; ++j)
            EditorMenuAdd(menu, MStringFormatter("{0}%").arg(EditorMenuSizes[j]), EditorMenuSizeIcons[j], j);
        EditorMenuAdd(menu, MStringT<60>("Copy settings"), MStdIcon::ClipboardCopy, EditorMenuValue::CopySettings);
        EditorMenuAdd(menu, MStringT<60>("Paste settings"), MStdIcon::ClipboardPaste, EditorMenuValue::PasteSettings);
        EditorMenuAdd(menu, MStringT<60>("Save screenshot"), MStdIcon::Save, EditorMenuValue::Screenshot);
        menu.AddSeparator();
        EditorMenuAdd(menu, MStringT<60>("WWW"), MStdIcon::Www, EditorMenuValue::Www);
        EditorMenuAdd(menu, MStringT<60>("Documentation"), MStdIcon::Help, EditorMenuValue::Documentation);
        EditorMenuAdd(menu, MStringT<60>("Contact support"), MStdIcon::Mail, EditorMenuValue::Support);
        EditorMenuAdd(menu, MStringT<60>("Open presets folder"), MStdIcon::Directory, EditorMenuValue::PresetsFolder);
        MStringT<60> version("Version: ");
        version << MStringT<60>(MVersion);
        // Shares its value with the "WWW" entry, so choosing the version line opens the same page.
        EditorMenuAdd(menu, version, MStdIcon::Www, EditorMenuValue::Www);
        menu.AddSeparator();
        EditorMenuAdd(menu, MStringT<60>("GPU acceleration"), EditorMenuCheck(MWindows::EnableGPU != 0),
                      EditorMenuValue::Gpu);
        // The sleep entries appear only where the plug-in offers the feature, and the status line
        // only while the global option is on.
        if (plugin.sleepOnSilenceAvailableActive)
        {
            EditorMenuAdd(menu, MStringT<60>("Intelligent sleep on silence"),
                          EditorMenuCheck(MWindows::PluginDisableOnSilence), EditorMenuValue::Sleep);
            if (MWindows::PluginDisableOnSilence)
            {
                MStringT<60> status("Current status: ");
                status << MStringT<60>(EditorMenuAsleep(plugin) ? "Disabled" : "Active");
                EditorMenuAdd(menu, status, MStdIcon::Signal, EditorMenuValue::SleepStatus);
            }
        }
    }
    // Carried out when the menu closes: inside a host the menu leaves the
    // host's loop running, and a failure is shown from here.
    MModalRun::Open(*this, std::move(owned),
                    [this, kept = std::move(kept)](MMenu& closed)
                    {
                        // Entry values start at 0, so a negative result names no entry and there
                        // is nothing to carry out.
                        if (closed.Result < 0)
                            return;
                        try
                        {
                            PerformContextMenu(closed.Result, kept);
                        }
                        catch (MException const& failure)
                        {
                            EditorMenuShow(*this, failure);
                        }
                    });
}

// Sorts the value by range: sizes first, then the fixed commands, then multiparameters and
// oversampling. A value that fits none of them is ignored. The kept list must be the one the menu
// was built with, as the value is only a position in it.
void MAudioPlugin::MCustomEditor::PerformContextMenu(long long value, std::vector<MMultiParameter*> const& kept)
{
    MAudioPlugin& plugin = GetPlugin();
    if (value >= 0 && value < 5)
    {
        MWindowSystem* const system = MWindows::GetWindowSystem();
        // Without a window system the factor falls back to 1, so the size then depends on the
        // design and the percentage alone.
        double const dpi = system != nullptr ? system->GetDPIFactor(*this) : 1.0;
        // The factor is 0.005 and not 0.01 because 100% means half the design size. A 1600 by 900
        // design at 100% gets s = 0.5 and becomes 800 by 450; with a DPI factor of 1.5, s is 0.75
        // and the size 1200 by 675.
        double const s = EditorMenuSizes[value] * 0.005 * dpi;
        MVector2DT<int> const design = GetDesignSize();
        SetSize({static_cast<int>(std::nearbyint(design.x * s)), static_cast<int>(std::nearbyint(design.y * s))});
        return;
    }
    switch (value)
    {
    case EditorMenuValue::Www:
    {
        MStringT<60> address("https://");
        address << MStringT<60>(MVersionCheckHost);
        address << MStringFormatter("/{0}/version-check?v={1}")
                       .arg(plugin.GetPluginID())
                       .arg(MStringT<60>(MVersion))
                       .GetString();
        MFile::ExecuteWWW(address);
        return;
    }
    case EditorMenuValue::Documentation:
        WWWHelp();
        return;
    case EditorMenuValue::Support:
        Email();
        return;
    case EditorMenuValue::PresetsFolder:
    {
        MStringT<60> const folder = plugin.GetCustomPresetsPath(MStringT<60>(), 0);
        // Never run what is not a folder.
        if (!MFile::IsDirectory(folder))
            throw MException(MStringFormatter("Could not execute file \"{0}\".").arg(folder));
        MFile::ExecuteFile(folder, nullptr, MStringT<60>(), 0, 0);
        return;
    }
    case EditorMenuValue::Screenshot:
        SaveScreenshot();
        return;
    // Goes through the clipboard, whereas the CopySettings method writes a file; both take their
    // content from CustomSavePreset.
    case EditorMenuValue::CopySettings:
    {
        MXmlItem element(MStringT<60>("settings"));
        plugin.CustomSavePreset(element, MStringT<60>());
        MClipboard::Set(element, 1);
        return;
    }
    case EditorMenuValue::PasteSettings:
    {
        MXmlItem element;
        // An empty clipboard would load an empty element and reset the
        // settings.
        if (MClipboard::Get().GetLength() == 0)
            throw MException(MStringT<60>(MClipboard::Empty));
        MClipboard::Get(element);
        plugin.CustomLoadPreset(element, MStringT<60>());
        return;
    }
    case EditorMenuValue::Gpu:
        // Any value other than 0 counts as on and goes to 0; switching on always gives 2, so a
        // different earlier value does not come back.
        MWindows::EnableGPU = MWindows::EnableGPU == 0 ? 2 : 0;
        EditorMenuStoreGPU();
        return;
    case EditorMenuValue::Sleep:
        // This is a static setting of MWindows, not of this plug-in; the plug-in's own
        // disableOnSilence is left alone.
        MWindows::PluginDisableOnSilence = !MWindows::PluginDisableOnSilence;
        EditorMenuStoreGPU();
        return;
    default:
        break;
    }
    // The upper bound comes from the list itself, so the index taken below is always inside it.
    if (value >= EditorMenuValue::Multi && value < EditorMenuValue::Multi + static_cast<long long>(kept.size()))
    {
        MMultiParameter::MParameterMultiParameter& parameter =
            kept[static_cast<std::size_t>(value - EditorMenuValue::Multi)]->GetParameter();
        // Flips around 0.5: 0.3 goes to 1 and 0.5 goes to 0. The result is then brought into the
        // parameter's range, so with a maximum of 0.8 switching on gives 0.8.
        double next = parameter.value.GetValue() < 0.5 ? 1.0 : 0.0;
        if (next > parameter.value.GetMaximum())
            next = parameter.value.GetMaximum();
        if (next < parameter.value.GetMinimum())
            next = parameter.value.GetMinimum();
        // The value is stored before the change handler is called, so the handler finds the new
        // one. The call is made directly, with this editor in its parameters.
        parameter.SetValues(next);
        MOnNotifyParams params(&MEventProcessor::Global, this);
        parameter.OnParameterChangeHandler(params);
        return;
    }
    if (value >= EditorMenuValue::Oversampling && value <= EditorMenuValue::Oversampling + 30 &&
        plugin.customPluginData != nullptr)
    {
        // Turns the value back into the exponent: 2003 gives 3, which is stored as it is, while
        // the plug-in receives the factor 1 << 3 = 8. The latency call follows once the new factor
        // is set.
        int const i = static_cast<int>(value - EditorMenuValue::Oversampling);
        plugin.customPluginData->oversampling.SetValue(i);
        plugin.SetOversamplingFactor(1 << i);
        plugin.SetupAndUpdateLatency();
    }
}

void MAudioPlugin::MCustomEditor::SaveScreenshot()
{
    // The picture as it was when asked for, written when the panel closes.
    auto const shot = std::make_shared<MBitmap>();
    // Taken before the file dialog is opened. The bitmap is shared with the callback, which keeps
    // it alive after this method has returned.
    GenerateScreenshot(*shot);
    MFileFilter filter;
    filter.Add(MStringT<60>("PNG files"), MStringT<60>("png"));
    // "shot" is saved as "shot.png" and "shot.jpg" as "shot.jpg.png", while "shot.PNG" keeps its
    // name. A failing save is shown from inside the callback, as the callers' handlers may no
    // longer be active.
    MFileDialog::ShowSystemFileDialog(*this, 1, MStringT<60>("Save screenshot"), &filter,
                                      [this, shot](MStringT<60> path)
                                      {
                                          // PNG data goes under a name that says so, whatever name was typed.
                                          if (!EditorMenuIsPng(MPathFormat<0>::ExtractExtension(path)))
                                              path << MStringT<60>(".png");
                                          try
                                          {
                                              shot->SavePNG(path);
                                          }
                                          catch (MException const& failure)
                                          {
                                              EditorMenuShow(*this, failure);
                                          }
                                      });
}

void MAudioPlugin::MCustomEditor::CopySettings()
{
    // Written when the file window closes with ok; a failure is shown then.
    OpenSettingsFile(1, MStringT<60>("Save settings"),
                     [this](MStringT<60> const& path)
                     {
                         MXmlItem element(MStringT<60>("settings"));
                         GetPlugin().CustomSavePreset(element, MStringT<60>());
                         // The settings are turned into one complete line of Base64 text in memory
                         // first, so an exception while producing them comes before the target
                         // file is touched.
                         MMemoryStream memory;
                         element.SaveMBX(memory, 0);
                         MStringT<60> const line = memory.GetBASE64String(1, 1);
                         // A new file beside the old one replaces it only once it is whole: a
                         // failing save leaves the old file as it was.
                         MAtomicFileStream file(path);
                         file.WriteLine(line);
                         file.Commit();
                     });
}

// Shared by saving (1) and loading (0). The given function runs only if the window closes with ok,
// and an MException it throws is shown as an error, so callers need no handler of their own. They
// must not expect the work to be done when this returns.
void MAudioPlugin::MCustomEditor::OpenSettingsFile(char save, MStringT<60> const& caption,
                                                   std::function<void(MStringT<60> const& path)> chosen)
{
    // The window borrows its filter: the run keeps it as long as the window.
    auto const filter = std::make_shared<MFileFilter>();
    filter->Add(MStringT<60>("Settings files"), MStringT<60>("settings"));
    MModalRun::Open(*this,
                    std::make_unique<MFileDialog>(*this, MStringT<60>("SaveSettings"), save, caption, *filter,
                                                  MStringT<60>("/"), 0x3e),
                    [this, filter, chosen = std::move(chosen)](MFileDialog& closed)
                    {
                        if (closed.ModalResult != MModalValue::Ok)
                            return;
                        try
                        {
                            chosen(closed.GetFilePath());
                        }
                        catch (MException const& failure)
                        {
                            EditorMenuShow(*this, failure);
                        }
                    });
}

// The file is read into a separate element first: if that throws, CustomLoadPreset is never
// reached and the current settings stay.
void MAudioPlugin::MCustomEditor::PasteSettings()
{
    OpenSettingsFile(0, MStringT<60>("Load settings"),
                     [this](MStringT<60> const& path)
                     {
                         MXmlItem element;
                         element.Load(path);
                         GetPlugin().CustomLoadPreset(element, MStringT<60>());
                     });
}

/*
 * Ties one module to the process-wide window registry: the constructor counts it in, InitMWindows
 * builds its root control and default style, and CloseMWindows, which the destructor also runs,
 * gives them back. RootControl and DefaultStyle are the state the methods share; null means not
 * set up, which is what a repeated InitMWindows tests. Style settings travel as an MXmlItem from
 * file to style in LoadAndInitializeStyleConfiguration and back in SaveStyleSettings.
 * EnsureWindowFitsTheScreen does the same round trip in memory, lowering the size between saving
 * and loading the style.
 */
#include "core/MWindowsModule.h"

#include <cmath>
#include <memory>

#include "MPluginServices.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "resources/MResourceLibrary.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

char const* const MWindowsModule::StyleSettingsFileName = "StyleSettingsV13.cfg";

MWindowsModule::MWindowsModule()
{
    MLockerT<1> lock(MGlobalsInstance.guiLock, true);
    if (MWindows::Instance == nullptr)
        MWindows::Instance = new MWindows();
    MWindows::Instance->ReferenceCount.fetch_add(1, std::memory_order_acq_rel);
}

MWindowsModule::~MWindowsModule()
{
    // Must come before the registry can go: releasing the default style needs MWindows::Instance.
    CloseMWindows();
    MLockerT<1> lock(MGlobalsInstance.guiLock, true);
    MWindows* const registry = MWindows::Instance;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last module.
    // With two modules the first destructor reads 2 and keeps the registry, the second reads 1 and
    // deletes it.
    if (registry != nullptr && registry->ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
    {
        MWindows::Instance = nullptr;
        delete registry;
    }
}

// constinit makes the slot ready before any dynamic initialiser runs, so an installation during
// library load cannot be overwritten by a later construction of the slot.
constinit MServiceSlot<MPluginMessages> MWindowsModule::MessageWindows;

void MWindowsModule::InitMWindows(MXmlItem* styleDefaults, MStyle* style, MWindowSystem* windowSystem)
{
    // From here on the plug-in core's messages are shown in the message box
    // (which needs no style, so also the failure below); a plug-in without
    // a GUI keeps writing them to the error log. Messages installed already
    // (by a host adapter or a test) are left as they are.
    if (MPluginMessages::Installed.Get() == nullptr)
        MPluginMessages::Installed.Install(MessageWindows.Get());
    MWindows& registry = *MWindows::Instance;
    try
    {
        registry.Initialize(windowSystem);
        if (RootControl == nullptr)
        {
            RootControl = new MControl();
            RootControl->Module = this;
            RootControl->Set(MControl::ControlFlag::Root, true);
        }
        if (DefaultStyle == nullptr)
        {
            if (style != nullptr)
            {
                // Set before Initialize, so that an exception there finds the style in
                // DefaultStyle and the handler below can release its reference.
                DefaultStyle = style;
                registry.RegisterStyle(*style);
                style->Initialize(*this);
            }
            else
                LoadAndInitializeStyleConfiguration(styleDefaults);
        }
    }
    catch (MException const& e)
    {
        MStringT<60> text("Could not initialize the GUI subsystem.\n\nError: ");
        text << e.GetMessage();
        MPluginShowFatalError(text);
        delete RootControl;
        RootControl = nullptr;
        if (DefaultStyle != nullptr)
            registry.ReleaseStyle(*DefaultStyle);
        DefaultStyle = nullptr;
        throw;
    }
}

void MWindowsModule::CloseMWindows()
{
    MCatchAll("MWindowsModule::CloseMWindows",
              [this]
              {
                  // Both pointers are cleared before their objects are given up, so a second call,
                  // such as the destructor's after an explicit close, finds nothing to do. The
                  // controls go first because they may still draw on the default style.
                  MControl* const root = RootControl;
                  RootControl = nullptr;
                  delete root;
                  if (DefaultStyle != nullptr)
                  {
                      MStyle* const style = DefaultStyle;
                      DefaultStyle = nullptr;
                      if (MWindows::Instance != nullptr)
                          MWindows::Instance->ReleaseStyle(*style);
                  }
              });
}

bool MWindowsModule::Fits(MControl& window, MVector2DT<int> screen, MVector2DT<int> extra)
{
    // Measured on each call, since every style change in EnsureWindowFitsTheScreen can alter the
    // minimal size. An exact match fits: 1900 wide plus 20 extra passes on a 1920 screen, plus 21
    // does not.
    window.DetectMinimalSize();
    return window.MinimalSize.x + extra.x <= screen.x && window.MinimalSize.y + extra.y <= screen.y;
}

void MWindowsModule::ApplyStyleSettings(MControl& window, MXmlItem& settings)
{
    // Needs a default style; the caller has checked for one. The style is rebuilt from the new
    // settings before the registry and then the window are brought up to date with it.
    DefaultStyle->LoadConfiguration(settings);
    DefaultStyle->Initialize(*this);
    MWindows::Instance->UpdateStyle(*DefaultStyle);
    window.ReInitialize();
}

bool MWindowsModule::EnsureWindowFitsTheScreen(MControl& window, bool saveSettings, MVector2DT<int> extra)
{
    // Written by the lambda through its reference capture. It starts as false so that an exception
    // stopped by MCatchAll reads as "does not fit"; a return inside the lambda leaves just the
    // lambda.
    bool fits = false;
    MCatchAll("MWindowsModule::EnsureWindowFitsTheScreen",
              [&]
              {
                  MWindowSystem* const system = MWindows::GetWindowSystem();
                  if (MWindows::AllowWindowsBiggerThanScreen || system == nullptr)
                  {
                      fits = true;
                      return;
                  }
                  MRectT<int> const rect = system->GetScreenRect(nullptr);
                  // The rectangle's far edges are inclusive, hence the + 1: x1 = 0 and x2 = 1919
                  // give a width of 1920.
                  MVector2DT<int> const screen{rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1};
                  if (Fits(window, screen, extra))
                  {
                      fits = true;
                      return;
                  }
                  if (DefaultStyle == nullptr)
                      return;
                  // The style to change is whatever the registry returns, so later steps go
                  // through DefaultStyle and not through a pointer taken earlier.
                  DefaultStyle = MWindows::Instance->PrepareChangeStyle(*DefaultStyle);
                  MXmlItem settings;
                  DefaultStyle->SaveConfiguration(settings);
                  MStringAndHashT<24> const resize("Resize");
                  double const factor = settings.HasAttribute(resize) ? settings.GetAttribute().GetDouble() : 1.0;
                  int const floor = system->GetDPIFactor(window) < 1.5 ? 5 : 3;
                  // Halves to even, as the default rounding mode does.
                  int steps = factor < 0.1 ? 5 : int(std::nearbyint(factor * 5.0));
                  bool done = false;
                  // Lowers before it tries, as the present size has already failed. From 7 with a
                  // floor of 5 it tries 1.2 and then 1.0; a start at or below the floor skips the
                  // loop and goes on to the style change.
                  while (steps > floor && !done)
                  {
                      --steps;
                      settings.SetAttribute(resize, MVariant(double(steps) * 0.2));
                      ApplyStyleSettings(window, settings);
                      done = Fits(window, screen, extra);
                  }
                  if (!done)
                  {
                      // Added to the same record, so the last "Resize" value tried stays in force
                      // together with the new style.
                      settings.SetAttribute(MStringAndHashT<24>("Style"), MVariant("Neon"));
                      settings.SetAttribute(MStringAndHashT<24>("SetDefaultColors"), MVariant("1"));
                      ApplyStyleSettings(window, settings);
                      if (!Fits(window, screen, extra))
                          return;
                  }
                  // Saved before the answer is set, so a write that throws leaves the answer
                  // false. The -1 lets the module's own flag choose the file.
                  if (saveSettings)
                      SaveStyleSettings(-1);
                  fits = true;
              });
    return fits;
}

MStringT<60> MWindowsModule::GetStyleSettingsPath(bool perModule) const
{
    MStringT<60> const folder = GetDataPath_User(perModule ? GetModuleName() : MStringT<60>(), 0);
    return MPathFormat<0>::AppendPath(folder, MStringT<60>(StyleSettingsFileName));
}

bool MWindowsModule::LoadStyleConfiguration(MXmlItem& settings)
{
    if (perModuleStyleSettings)
    {
        MStringT<60> const own = GetStyleSettingsPath(true);
        // Only a missing file leads to the shared one. An own file that exists but cannot be read
        // throws from Load instead of falling back.
        if (MFile::Exists(own))
        {
            settings.Load(own);
            return false;
        }
        settings.Load(GetStyleSettingsPath(false));
        return true;
    }
    settings.Load(GetStyleSettingsPath(false));
    return false;
}

namespace MWindowsModuleStyles
{
// The configuration of a default style from a record: the style in place,
// or one found or made for the record.
void Configure(MWindowsModule& module, MXmlItem& settings)
{
    // A style already in place must have been through PrepareChangeStyle. GetStyleBySettings hands
    // back a style it has registered for the caller, so no reference is added here.
    if (module.DefaultStyle != nullptr)
    {
        module.DefaultStyle->LoadConfiguration(settings);
        module.DefaultStyle->Initialize(module);
    }
    else
        module.DefaultStyle = MWindows::Instance->GetStyleBySettings(module, settings);
}
} // namespace MWindowsModuleStyles

void MWindowsModule::LoadAndInitializeStyleConfiguration(MXmlItem* styleDefaults)
{
    MWindows& registry = *MWindows::Instance;
    if (DefaultStyle == nullptr)
    {
        try
        {
            // Held by the unique_ptr until release() hands it to the style; an exception before
            // that point still frees it.
            std::unique_ptr<MResourceLibrary> library(new MResourceLibrary());
            library->Load(MGlobalsInstance.GetResourceLibrary().Get(MStringT<60>("mstyle")).GetStream());
            MStyle* const style = MWindows::CreateDefaultStyle();
            if (style == nullptr)
                throw MException(MStringT<60>("Service \"create the default style\" is not implemented."),
                                 MException::NotImplemented);
            DefaultStyle = style;
            registry.RegisterStyle(*style);
            if (styleDefaults != nullptr)
                *library += *styleDefaults;
            style->SetResourceLibrary(*library.release());
            // The user's settings of the built-in style (size, colours,
            // scheme) are taken before it is built; without a readable
            // settings file it keeps its own.
            MXmlItem settings;
            bool readable = true;
            bool shared = false;
            // Caught here and not by the outer handler, which would drop the whole built-in style
            // just because the settings file is missing or damaged.
            try
            {
                shared = LoadStyleConfiguration(settings);
            }
            catch (MException const&)
            {
                readable = false;
            }
            if (readable)
            {
                if (shared && styleDefaults != nullptr)
                    settings += *styleDefaults;
                style->LoadConfiguration(settings);
            }
            style->Initialize(*this);
            return;
        }
        catch (MException const&)
        {
            // With DefaultStyle null again, the second stage below looks for a style by settings
            // and does not reuse the failed one.
            if (DefaultStyle != nullptr)
                registry.ReleaseStyle(*DefaultStyle);
            DefaultStyle = nullptr;
        }
    }
    MXmlItem settings;
    try
    {
        if (DefaultStyle != nullptr)
            DefaultStyle = registry.PrepareChangeStyle(*DefaultStyle);
        bool const shared = LoadStyleConfiguration(settings);
        if (shared && styleDefaults != nullptr)
            settings += *styleDefaults;
        MWindowsModuleStyles::Configure(*this, settings);
    }
    catch (MException const&)
    {
        // Last attempt, without the settings file when the product supplies defaults. Its
        // exception is dropped because the test of DefaultStyle below decides the outcome: a
        // module that came in with a style keeps one and does not throw.
        try
        {
            MWindowsModuleStyles::Configure(*this, styleDefaults != nullptr ? *styleDefaults : settings);
        }
        catch (MException const&)
        {
        }
    }
    if (DefaultStyle == nullptr)
        throw MException(MStringT<60>("No style couldn't be created. Ensure you have any fonts installed in your "
                                      "operating system. Consider reinstalling the software and/or operating "
                                      "system."));
}

void MWindowsModule::SaveStyleSettings(MXmlItem& settings)
{
    settings.SetName(MStringT<60>("StyleConfiguration"));
    if (DefaultStyle != nullptr)
        DefaultStyle->SaveConfiguration(settings);
}

void MWindowsModule::SaveStyleSettings(int where)
{
    MXmlItem settings;
    SaveStyleSettings(settings);
    // -1 follows the flag, 1 means per module and 0 shared; 256 also means shared, as its low byte
    // is 0.
    bool const perModule = where < 0 ? perModuleStyleSettings : (where & 0xff) != 0;
    settings.SaveXML(GetStyleSettingsPath(perModule), 0);
}

#pragma once

#include <functional>
#include <utility>

#include "MPluginServices.h"

// Test implementations of the plug-in core's services that pass every entry
// on to the implementation installed before them (the GUI's), installed
// while they live. A test derives and overrides only the entry it replaces;
// the GUI keeps serving the others.

class MForwardingControlServices : public MPluginControlServices
{
public:
    MForwardingControlServices() : previous(Installed.Install(this)) {}
    ~MForwardingControlServices() { Installed.Install(previous); }
    MForwardingControlServices(MForwardingControlServices const&) = delete;
    MForwardingControlServices& operator=(MForwardingControlServices const&) = delete;

    void DeleteControl(MControl* control) override
    {
        if (previous != nullptr)
            previous->DeleteControl(control);
    }
    void InitializeControl(MControl& control) override
    {
        if (previous != nullptr)
            previous->InitializeControl(control);
    }
    void InitializeWindow(MControl& window) override
    {
        if (previous != nullptr)
            previous->InitializeWindow(window);
    }
    bool GetControlTag(MControl& control, int key, long long& value) override
    {
        return previous != nullptr && previous->GetControlTag(control, key, value);
    }
    bool GetWindowGeometry(MControl& window, WindowGeometry& geometry) override
    {
        return previous != nullptr && previous->GetWindowGeometry(window, geometry);
    }
    void SetRequestedClientSize(MControl& window, int width, int height) override
    {
        if (previous != nullptr)
            previous->SetRequestedClientSize(window, width, height);
    }

private:
    MPluginControlServices* const previous;
};

// The GUI's control services without the editor window's measuring and
// initialising (the tests that size their windows themselves).
class MUnmeasuredWindows final : public MForwardingControlServices
{
public:
    void InitializeWindow(MControl&) override {}
};

class MForwardingDialogs : public MPluginDialogs
{
public:
    MForwardingDialogs() : previous(Installed.Install(this)) {}
    ~MForwardingDialogs() { Installed.Install(previous); }
    MForwardingDialogs(MForwardingDialogs const&) = delete;
    MForwardingDialogs& operator=(MForwardingDialogs const&) = delete;

    void ShowError(MControl* parent, MStringT<60> const& text, MStringT<60> const& name) override
    {
        if (previous != nullptr)
            previous->ShowError(parent, text, name);
    }
    void ShowTextWindow(MControl& parent, MStringT<60> const& title, MStringT<60> const& text) override
    {
        if (previous != nullptr)
            previous->ShowTextWindow(parent, title, text);
    }
    void AskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                        MStringT<60> const& infoCaption, MStringT<60> const& info,
                        std::function<void(MStringT<60> const& text, MStringT<60> const& info)> entered) override
    {
        if (previous != nullptr)
            previous->AskTextAndInfo(control, caption, text, infoCaption, info, std::move(entered));
    }

private:
    MPluginDialogs* const previous;
};

#pragma once

#include "AAX_CEffectGUI.h"

class MAudioPluginAAXAdapter;

// The AAX face of the plug-in's editor: the host's effect-GUI object. It
// binds itself to its instance's adapter when the host initialises it, has
// the plug-in make its editor window, and puts that window into the host's
// view container while the host lends one. Only a container of an X11
// window id gets a window here; any other type gets the window object
// alone. The host's timer wake-ups read the X events and run the timers
// that are due, since the host offers no run loop. Host main thread.
class MAAXGUI : public AAX_CEffectGUI
{
public:
    MAAXGUI() = default;
    // Bound: the adapter forgets its editor and the plug-in destroys its
    // editor window.
    ~MAAXGUI() override;

    // The editor window's size in the host's units (X11 pixels: factor 1),
    // vertical first; -20004 unbound or without a window.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    // The plug-in's window follows its parameters itself.
    AAX_Result ParameterUpdated(AAX_CParamID) override { return AAX_SUCCESS; }
    AAX_Result SetControlHighlightInfo(AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor) override { return AAX_SUCCESS; }
    AAX_Result TimerWakeup() override;

    MAudioPluginAAXAdapter* GetAdapter() const noexcept { return adapter; }
    // The host's container while it lends one.
    AAX_IViewContainer* GetHostViewContainer() const noexcept { return GetViewContainer(); }
    // The adapter goes first (its destruction): nothing is left to unbind.
    void ForgetAdapter() noexcept { adapter = nullptr; }

protected:
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    MAudioPluginAAXAdapter* adapter = nullptr;
};

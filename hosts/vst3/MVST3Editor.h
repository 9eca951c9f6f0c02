#pragma once

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivstplugview.h"
#include "public.sdk/source/common/pluginview.h"
#include "vst3/MAudioPluginVST3Adapter.h"

class MControl;

// The editor view: places the plug-in's editor window inside the host's X11
// window ("X11EmbedWindowID") and negotiates its size, in X pixels on both
// sides. While attached, the GUI's timers and the window system's
// descriptors run on the host's run loop (from the frame, else from the
// factory's host context). A view that outlives its adapter is cut off and
// answers every call as a view without a plug-in. Main thread.
class MAudioPluginVST3Adapter::MEditor : public Steinberg::CPluginView,
                                         public Steinberg::Vst::IParameterFinder,
                                         public Steinberg::IPlugViewContentScaleSupport,
                                         public MAudioPluginVST3Adapter::MViewLink
{
public:
    // Registers with adapter (the current view from now on).
    explicit MEditor(MAudioPluginVST3Adapter& adapter);
    // Leaves the host's loop, unregisters.
    ~MEditor() override;

    Steinberg::tresult PLUGIN_API queryInterface(Steinberg::TUID const iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return CPluginView::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return CPluginView::release(); }
    Steinberg::FClassID isA() const override { return "MEditor"; }
    bool isA(Steinberg::FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(Steinberg::FClassID name, bool askBaseClass = true) const override;

    // ---- IPlugView ----------------------------------------------------------
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    // Forwarded keys go to the editor's view: kResultTrue when a control
    // took the key.
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

    // ---- IParameterFinder -----------------------------------------------------
    Steinberg::tresult PLUGIN_API findParameter(Steinberg::int32 xPos, Steinberg::int32 yPos,
                                                Steinberg::Vst::ParamID& resultTag) override;

    // ---- IPlugViewContentScaleSupport ------------------------------------------
    // The host's scale becomes the window's (with EnableHDPI); the editor
    // re-sizes and tells the host its new size once.
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    void CutOffFromAdapter() override;
    bool IsAttachedToHost() const { return attachedToHost; }

private:
    // The plug-in's editor window control, or null.
    MControl* Window() const;
    void LeaveHostLoop();
    Steinberg::tresult ForwardKey(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers,
                                  bool press);

    MAudioPluginVST3Adapter* adapter;
    bool attachedToHost = false;
    double contentScale = 0.0;
};

// The target of the host's context menu for one parameter: runs the
// plug-in's command of the chosen item.
class MPluginContextMenuTarget : public Steinberg::Vst::IContextMenuTarget, public Steinberg::FObject
{
public:
    MPluginContextMenuTarget(MAudioPluginVST3Adapter& adapter, int index);

    Steinberg::tresult PLUGIN_API executeMenuItem(Steinberg::int32 tag) override;

    Steinberg::tresult PLUGIN_API queryInterface(Steinberg::TUID const iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return FObject::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return FObject::release(); }
    Steinberg::FClassID isA() const override { return "MPluginContextMenuTarget"; }
    bool isA(Steinberg::FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(Steinberg::FClassID name, bool askBaseClass = true) const override;

private:
    MAudioPluginVST3Adapter& adapter;
    std::int32_t index;
};

#pragma once

#include <cstdint>

#include "AAX_CEffectParameters.h"

// The effect's editor as the host drives it: the host creates the GUI
// object with the description's GUI procedure, initialises it with the
// instance's effect-parameters object, hands it a view container (a native
// view of some type, into which the effect puts its editor) and takes it
// away again, asks for the view size, and wakes it on a timer. A derived
// effect fills in the view's contents and its container. Host main thread.

using AAX_CBoolean = std::uint8_t;

// The kinds of native view a container carries. The documented kinds come
// first; X11Window is this stand-in's own: an X11 window id, the container
// of the platform the module runs on.
enum AAX_EViewContainer_Type : std::int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3,
    AAX_eViewContainer_Type_X11Window = 0x58313100,
};

enum AAX_EHighlightColor : std::int32_t
{
    AAX_eHighlightColor_Red = 0,
    AAX_eHighlightColor_Blue = 1,
    AAX_eHighlightColor_Green = 2,
    AAX_eHighlightColor_Yellow = 3,
};

// The texts a host may ask an effect's editor to name itself by.
enum AAX_EPlugInStrings : std::int32_t
{
    AAX_ePlugInStrings_Analysis = 0,
    AAX_ePlugInStrings_MonoMode = 1,
    AAX_ePlugInStrings_File = 2,
    AAX_ePlugInStrings_ClipName = 3,
    AAX_ePlugInStrings_Progress = 4,
};

// A rectangle of the view, in the host's units.
struct AAX_Rect
{
    float top;
    float left;
    float width;
    float height;
};

// The host's view into which the editor goes, and the host's side of
// presses on the editor's parameter controls. Modifier bits are the host's;
// 0x10 is the one an effect adds for a secondary button.
class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;
    virtual std::int32_t GetType() = 0;
    virtual void* GetPtr() = 0;
    virtual AAX_Result GetModifiers(std::uint32_t* modifiers) = 0;
    // The editor asks the host for a view of this size.
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID id, std::uint32_t modifiers) = 0;
    virtual AAX_Result HandleParameterMouseUp(AAX_CParamID id, std::uint32_t modifiers) = 0;
};

class AAX_CEffectGUI
{
public:
    AAX_CEffectGUI() = default;
    AAX_CEffectGUI(AAX_CEffectGUI const&) = delete;
    AAX_CEffectGUI& operator=(AAX_CEffectGUI const&) = delete;
    virtual ~AAX_CEffectGUI() = default;

    // Keeps the instance's objects, then lets the effect create the view's
    // contents. Null effect parameters: -20004, nothing created.
    virtual AAX_Result Initialize(AAX_CEffectParameters* effectParameters, AAX_IController* controller);
    // Takes the view container away (as SetViewContainer(null)) and forgets
    // the instance's objects.
    virtual AAX_Result Uninitialize();
    virtual AAX_Result NotificationReceived(AAX_CTypeID type, void const* data, std::uint32_t size);
    // A container: kept, the effect's CreateViewContainer, then every
    // parameter's ParameterUpdated. Null: forgotten, then the effect's
    // DeleteViewContainer.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container);
    // The size the view should have; the base has none to tell (-20009).
    virtual AAX_Result GetViewSize(AAX_Point* size) const;
    virtual AAX_Result Draw(AAX_Rect* rect);
    // The host's periodic wake-up of its main thread.
    virtual AAX_Result TimerWakeup();
    // No label of the effect's own (-20009): the host uses its own.
    virtual AAX_Result GetCustomLabel(AAX_EPlugInStrings selector, AAX_IString* label) const;
    virtual AAX_Result ParameterUpdated(AAX_CParamID id);
    virtual AAX_Result SetControlHighlightInfo(AAX_CParamID id, AAX_CBoolean highlighted, AAX_EHighlightColor colour);

protected:
    virtual void CreateViewContents() = 0;
    virtual void CreateViewContainer() = 0;
    virtual void DeleteViewContainer() = 0;
    // ParameterUpdated for every parameter of the effect, in index order.
    virtual void UpdateAllParameters();

    AAX_CEffectParameters* GetEffectParameters() const noexcept { return effectParameters; }
    AAX_IController* GetController() const noexcept { return controller; }
    AAX_IViewContainer* GetViewContainer() const noexcept { return viewContainer; }
    // The container's type and native view; NULL type and null without one.
    std::int32_t GetViewContainerType() const;
    void* GetViewContainerPtr() const;

private:
    AAX_CEffectParameters* effectParameters = nullptr;
    AAX_IController* controller = nullptr;
    AAX_IViewContainer* viewContainer = nullptr;
};

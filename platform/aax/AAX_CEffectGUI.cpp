/*
 * Carries the host's calls on an editor through to the hooks a derived effect fills in. Initialize
 * stores the instance's objects and builds the contents, SetViewContainer then opens or closes the
 * native view, and Uninitialize undoes both. Opening a view also replays the parameters through
 * ParameterUpdated, so the controls start from current values. The remaining host calls have
 * neutral answers here: success with nothing done, or unimplemented.
 */
#include "AAX_CEffectGUI.h"

AAX_Result AAX_CEffectGUI::Initialize(AAX_CEffectParameters* parameters, AAX_IController* hostController)
{
    if (parameters == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    effectParameters = parameters;
    controller = hostController;
    // Runs after both pointers are stored, so the effect's override can already use
    // GetEffectParameters and GetController.
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    // Closed before the pointers are cleared, so DeleteViewContainer can still reach the
    // parameters and the controller.
    if (viewContainer != nullptr)
        SetViewContainer(nullptr);
    effectParameters = nullptr;
    controller = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::NotificationReceived(AAX_CTypeID, void const*, std::uint32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container)
{
    viewContainer = container;
    if (container == nullptr)
    {
        // The container is already forgotten here: within this hook GetViewContainerPtr gives
        // null.
        DeleteViewContainer();
        return AAX_SUCCESS;
    }
    CreateViewContainer();
    UpdateAllParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectGUI::Draw(AAX_Rect*)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::TimerWakeup()
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetCustomLabel(AAX_EPlugInStrings, AAX_IString*) const
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectGUI::ParameterUpdated(AAX_CParamID)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetControlHighlightInfo(AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor)
{
    return AAX_SUCCESS;
}

void AAX_CEffectGUI::UpdateAllParameters()
{
    if (effectParameters == nullptr)
        return;
    std::int32_t count = 0;
    if (effectParameters->GetNumberOfParameters(&count) != AAX_SUCCESS)
        return;
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The identifier lives for one pass only; a ParameterUpdated override that keeps it must
        // copy the text.
        AAX_CString id;
        if (effectParameters->GetParameterIDFromIndex(i, &id) == AAX_SUCCESS)
            ParameterUpdated(id.Get());
    }
}

std::int32_t AAX_CEffectGUI::GetViewContainerType() const
{
    return viewContainer != nullptr ? viewContainer->GetType() : AAX_eViewContainer_Type_NULL;
}

void* AAX_CEffectGUI::GetViewContainerPtr() const
{
    return viewContainer != nullptr ? viewContainer->GetPtr() : nullptr;
}

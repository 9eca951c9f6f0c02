#include "core/MPluginShared.h"

#include "core/MPluginFeedbackState.h"
#include "xml/MXmlItem.h"

MPluginShared::~MPluginShared()
{
    delete feedbackState;
}

MPluginFeedbackState& MPluginShared::EnsureFeedbackState()
{
    if (feedbackState == nullptr)
        feedbackState = new MPluginFeedbackState();
    return *feedbackState;
}

namespace
{

template <class T>
void LoadSwitch(MXmlItem& item, MStringAndHashT<24> const& name, T& value)
{
    value = item.HasAttribute(name) ? static_cast<T>(item.GetAttribute().GetInt32()) : static_cast<T>(0);
}

} // namespace

void MPluginShared::ProductFeatures::Load(MXmlItem& item)
{
#define M_LOAD_SWITCH(member) LoadSwitch(item, MStringAndHashT<24>(MStringT<24>(#member)), member)
    M_LOAD_SWITCH(OscAutomateStepSequencer);
    M_LOAD_SWITCH(OscAutomateCustomShape);
    M_LOAD_SWITCH(OscAutomateTransform);
    M_LOAD_SWITCH(OscAutomateShapeHarmonics);
    M_LOAD_SWITCH(OscAutomateHarmonics);
    M_LOAD_SWITCH(ModulatorAutomateShape);
    M_LOAD_SWITCH(ModularExMods);
    M_LOAD_SWITCH(ModularExMPs);
    M_LOAD_SWITCH(FreeformEqAutomateShape);
    M_LOAD_SWITCH(DynamicsAutomateCustomShape);
    M_LOAD_SWITCH(DynamicsAutomateEq);
    M_LOAD_SWITCH(VastcaveAutomateTaps);
    M_LOAD_SWITCH(VastcaveAutomateMPRanges);
    M_LOAD_SWITCH(QuenchboxAutomateMPRanges);
    M_LOAD_SWITCH(QuenchboxAutomateFollowerEq);
    M_LOAD_SWITCH(QuenchboxAutomateFollowerTransform);
    M_LOAD_SWITCH(QuenchboxModulators);
    M_LOAD_SWITCH(VastcaveModulators);
    M_LOAD_SWITCH(SpectralDynamicsAutomateShapes);
    M_LOAD_SWITCH(TransientAutomateShapes);
    M_LOAD_SWITCH(TransformerAutomateShapes);
#undef M_LOAD_SWITCH
}

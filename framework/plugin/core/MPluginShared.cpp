/*
 * Creates and frees the feedback state a plug-in tree shares, and fills the module switches from a
 * definition's root element. The state is made on first request and lives until its record is
 * destroyed.
 */
#include "core/MPluginShared.h"

#include "core/MPluginFeedbackState.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"

MPluginShared::~MPluginShared()
{
    // Deleting needs the complete type, which the header only declares; a record never asked for
    // the state deletes null, which does nothing.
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

// One switch: the attribute of the field's name, fallback when absent.
template <class T>
void LoadSwitch(MXmlItem const& root, MStringAndHashT<24> const& name, T& value, int fallback)
{
    // GetAttribute takes no name here: it returns what HasAttribute just found, so the test must
    // run first.
    int const read = root.HasAttribute(name) ? root.GetAttribute().GetInt32() : fallback;
    // For an 8-bit member 256 becomes 0 and 257 becomes 1.
    value = static_cast<T>(read);
}

} // namespace

void MPluginShared::ModuleFeatures::Load(MXmlItem const& root)
{
// The attribute's name is the member's own spelling, so renaming a member changes which attribute
// is read.
#define M_LOAD_SWITCH(member, fallback)                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        static constexpr MStringKey key(#member);                                                                      \
        LoadSwitch(root, key, member, fallback);                                                                       \
    } while (false)
    M_LOAD_SWITCH(OscAutomateStepSequencer, 0);
    M_LOAD_SWITCH(OscAutomateCustomShape, 0);
    M_LOAD_SWITCH(OscAutomateTransform, 0);
    M_LOAD_SWITCH(OscAutomateShapeHarmonics, 0);
    M_LOAD_SWITCH(OscAutomateHarmonics, 0);
    M_LOAD_SWITCH(ModulatorAutomateShape, 0);
    // Without the attribute the count drops from its initial 4 to 1.
    M_LOAD_SWITCH(ModularExMods, 1);
    M_LOAD_SWITCH(ModularExMPs, 0);
    M_LOAD_SWITCH(DynamicsAutomateCustomShape, 0);
    M_LOAD_SWITCH(DynamicsAutomateEq, 0);
    M_LOAD_SWITCH(VastcaveAutomateTaps, 0);
    M_LOAD_SWITCH(VastcaveAutomateMPRanges, 0);
    M_LOAD_SWITCH(VastcaveModulators, 0);
    M_LOAD_SWITCH(TransientAutomateShapes, 0);
#undef M_LOAD_SWITCH
}

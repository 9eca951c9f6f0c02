#include "core/MPlugin.h"

#include "parameters/MParameter.h"
#include "parameters/MParameterGroup.h"
#include "xml/MXmlStore.h"

MPlugin::MPlugin(MPluginCreateParams& params)
    : module(params.module), name(params.name), category(params.category), visualName(params.name), name2(params.name),
      name3(params.name), name4(params.name), pluginID(params.name), pluginCategory(params.category)
{
    shared = &ownShared;
    automationLock = std::make_unique<MLock>();
    processingLock = std::make_unique<MLock>();
    InitializePluginID(params.name, MStringT<60>());
    pluginCategory = params.category;
}

MPlugin::~MPlugin() = default;

void MPlugin::InitializePluginID(MStringT<60> id, MStringT<60> category_)
{
    pluginID = id;
    name4 = pluginID;
    name3 = name4;
    name2 = name3;
    visualName = name2;
    pluginCategory = category_;
}

bool MPlugin::IsMKettle() const
{
    return name.SearchT("MKettle", 0) >= 0;
}

void MPlugin::InitializePlugin() {}

void MPlugin::DestroyPlugin()
{
    parameters.Clear(false, true);
}

void MPlugin::SetAnyChangeNotifyToAll(char on)
{
    for (int i = 0; i < parameters.GetCount(); ++i)
        parameters[i]->SetFlag(MParameter::FlagMarksUpdate, on != 0);
}

void MPlugin::AnyChangeNotify() {}

void MPlugin::Store(MXmlStore& store)
{
    store.StoreNewParameterIDs();
    for (int i = 0; i < parameters.GetCount(); ++i)
        if (parameters[i]->IsStored())
            parameters[i]->Store(store, 0);
}

void MPlugin::StoreCustomPluginBaseSettings(MXmlStore& store)
{
    Store(store);
}

void MPlugin::StorePluginSettings(MXmlStore& store)
{
    Store(store);
}

bool MPlugin::StoreGroup(MParameterWithGUI& group, MXmlStore& store)
{
    store.StoreNewParameterIDs();
    int const count = parameters.GetCount();
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (parameters[i] == &group)
            first = i;
    if (first < 0)
        return false;
    bool const groupMode = group.HasFlag(MParameter::FlagGroupStoring);
    for (int i = first; i < count; ++i)
    {
        MParameterWithGUI& parameter = *parameters[i];
        if (i > first && EndsGroupPreset(parameter))
            break;
        parameter.Store(store, groupMode && parameter.HasFlag(MParameter::FlagGroupStoring) ? 1 : 0);
    }
    return true;
}

bool MPlugin::EndsGroupPreset(MParameterWithGUI& parameter)
{
    if ((parameter.GetEditorFlags() & MParameterWithGUI::EditorEndsGroup) == 0)
        return false;
    int const type = parameter.GetParameterType();
    if (type == MParameter::TypeTab)
        return true;
    if (type != MParameter::TypeGroup)
        return false;
    auto* const nested = dynamic_cast<MParameterGroup*>(&parameter);
    return nested == nullptr || !nested->IsNested();
}

MStringT<60> MPlugin::GetCurrentPresetName() const
{
    return MStringT<60>();
}

MStringT<60> MPlugin::GetPluginNameVisual()
{
    return visualName;
}

void MPlugin::InvalidateEditor() {}

void MPlugin::InitializeEditor() {}

void MPlugin::OnRequestAnyChangeNotify(MOnNotifyParams&)
{
    SetUpdateNeeded();
}

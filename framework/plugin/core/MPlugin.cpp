#include "core/MPlugin.h"

#include "parameters/MParameter.h"
#include "xml/MXmlStore.h"

MPlugin::~MPlugin() = default;

void MPlugin::Store(MXmlStore& store)
{
    store.StoreNewParameterIDs();
    for (int i = 0; i < parameters.GetCount(); ++i)
        if (parameters[i]->IsStored())
            parameters[i]->Store(store, 0);
}

// The global configuration files of MAudioPlugin: the machine-wide plug-in
// configuration read once per process, and the module configuration that
// the product's editor keeps its choices in.

#include "core/MAudioPlugin.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"

namespace
{

// Loads a configuration file into item; a missing or unreadable file leaves
// an empty "Configuration" element.
void LoadConfiguration(MXmlItem& item, MStringT<60> const& path)
{
    try
    {
        item.Load(path);
    }
    catch (MException const&)
    {
        // Load may have thrown partway, so whatever item already holds is dropped before the
        // fallback name is set.
        item.Clear();
        item.SetName(MStringT<60>("Configuration"));
    }
}

// Returns absent only when the attribute is missing; a stored 0 is returned as 0, so it can switch
// off a setting whose default is 1.
signed char Key(MXmlItem& item, MStringAndHashT<24> const& name, signed char absent)
{
    // This call also selects the attribute that the nameless GetAttribute below reads, so the two
    // must stay in this order.
    if (!item.HasAttribute(name))
        return absent;
    // Only the low byte is kept, then read as signed: 1 stays 1, 255 becomes -1 and 256 becomes 0.
    return static_cast<signed char>(static_cast<unsigned char>(item.GetAttribute().GetInt32() & 0xFF));
}

} // namespace

void MAudioPlugin::LoadGlobalConfigurationForAll()
{
    MXmlItem item;
    MStringT<60> const path = MModule::GetDataPath_File_User_RootLevel(MStringT<60>("MPluginConfiguration.xml"));
    LoadConfiguration(item, path);
    AutomationCompatibilityMode = Key(item, MStringT<24>("ACM"), 0);
    SurroundActivated = Key(item, MStringT<24>("Surround"), 0);
    AmbisonicsActivated = Key(item, MStringT<24>("Ambisonics"), 0);
    // From here on an absent attribute means on, while the three settings above default to off; a
    // failed load therefore yields 0, 0, 0, 1, 1, 1.
    ConfirmationEnabled = Key(item, MStringT<24>("ConfirmationEnabled"), 1);
    DefaultColorsByType = Key(item, MStringT<24>("DefaultColorsByType"), 1);
    AllowStyleChangeToFit = Key(item, MStringT<24>("AllowStyleChangeToFit"), 1);
}

void MAudioPlugin::LoadGlobalConfigurationForAll(MXmlItem& item) const
{
    LoadConfiguration(item, MModule::GetDataPath_File_User_RootLevel(MStringT<60>("MPluginConfiguration.xml")));
}

MStringT<60> MAudioPlugin::GetGlobalConfigurationPath(char perPlugin) const
{
    MStringT<60> const file("GlobalConfiguration.xml");
    if (perPlugin)
        return MPathFormat<0>::AppendPath(MModule::GetDataPath_User(MPlugin::name, 0), file);
    // Without a module there is nothing to ask for a path, so this falls back to the same file as
    // a nonzero perPlugin.
    if (module == nullptr)
        return MPathFormat<0>::AppendPath(MModule::GetDataPath_User(MPlugin::name, 0), file);
    return module->GetDataPath_File_User(file);
}

void MAudioPlugin::LoadGlobalConfiguration(MXmlItem& item, char perPlugin) const
{
    LoadConfiguration(item, GetGlobalConfigurationPath(perPlugin));
}

// Changes the caller's item as well as the file: it is renamed and loses its
// "BandPluginDefaultSettings" sub-items.
void MAudioPlugin::SaveGlobalConfiguration(MXmlItem& item)
{
    item.SetName(MStringT<60>("Configuration"));
    item.DeleteSubItems(MStringT<60>("BandPluginDefaultSettings"));
    // Passing 0 writes to the path that LoadGlobalConfiguration reads when its perPlugin is 0.
    item.SaveMBX(GetGlobalConfigurationPath(0), 0);
}

#include "resources/MCustomPluginSettings.h"

#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"

void MCustomPluginSettings::Load(MXmlItem& root)
{
    // The embedded bytes live as long as the module file: read in place.
    MMemoryStream embedded;
    embedded.Attach(const_cast<unsigned char*>(CustomPluginSettings), CustomPluginSettingsSize);
    root.LoadMBXCompressed(embedded);
}

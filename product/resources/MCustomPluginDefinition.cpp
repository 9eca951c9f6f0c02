#include "resources/MCustomPluginDefinition.h"

#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlItem.h"

void MCustomPluginDefinition::Load(MXmlItem& root)
{
    // The embedded bytes live as long as the module file: read in place.
    MMemoryStream embedded;
    embedded.Attach(const_cast<unsigned char*>(CustomPluginDefinition), CustomPluginDefinitionSize);
    root.LoadMBXCompressed(embedded);
}

#pragma once

class MXmlItem;

// The product definition, embedded at build time as compressed MBX (the
// source document product/resources/CustomPluginDefinition.xml.in, with
// the vendor addresses of the build configuration).
extern unsigned char const CustomPluginDefinition[];
extern int const CustomPluginDefinitionSize;

namespace MCustomPluginDefinition
{
// Loads the embedded definition into root: its name becomes "plugin", its
// attributes and children those of the definition. Throws the loader's
// MException when the bytes are not readable. Any thread; root is the
// caller's.
void Load(MXmlItem& root);
} // namespace MCustomPluginDefinition

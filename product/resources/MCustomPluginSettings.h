#pragma once

class MXmlItem;

// The product's default settings: the default patch in the stored form of
// the grid's arrangement store (root "MXXXsettings"), authored as text in
// product/resources/CustomPluginSettings.xml and compiled at build time into
// compressed MBX.
extern unsigned char const CustomPluginSettings[];
extern int const CustomPluginSettingsSize;

namespace MCustomPluginSettings
{
// Loads the embedded default settings into root. Throws the loader's
// MException when the bytes are not readable. Any thread; root is the
// caller's.
void Load(MXmlItem& root);
} // namespace MCustomPluginSettings

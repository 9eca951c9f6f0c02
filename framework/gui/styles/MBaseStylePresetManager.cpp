/*
 * Keeps the colour schemes of a style as presets. The constructor opens the store under a general
 * owner name and SetStyleName reopens it under one made for the style. GetSchemeCount and
 * ExtractScheme each load the XML and list the presets afresh, so a scheme number is an index into
 * the list as it stands at that call.
 */
#include "styles/MBaseStylePresetManager.h"

#include "containers/MList.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

bool MBaseStylePresetManagerBase::IsPresetContentNeedData()
{
    return true;
}

MBaseStylePresetManager::MBaseStylePresetManager()
{
    Initialize(static_cast<MBaseStylePresetManagerBase&>(*this), MStringT<60>("StyleSettings"), nullptr,
               MStringT<60>());
}

MBaseStylePresetManager::~MBaseStylePresetManager() = default;

void MBaseStylePresetManager::SetStyleName(MStringT<60> const& name)
{
    MStringT<60> owner("StyleSettings_");
    // Just ASCII letters and digits are kept: "Neon 2" gives StyleSettings_Neon2. Names that
    // differ in other characters alone share one owner.
    for (int i = 0; i < name.GetLength(); ++i)
    {
        char16_t const c = static_cast<char16_t>(name[i]);
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            owner << MChar(c);
    }
    Initialize(static_cast<MBaseStylePresetManagerBase&>(*this), owner, nullptr, MStringT<60>());
}

int MBaseStylePresetManager::GetSchemeCount()
{
    LoadXML();
    MPointerList<MXmlItem, 0> list;
    GetPresetList(GetDocument(), list, 1);
    return list.GetCount();
}

void MBaseStylePresetManager::ExtractScheme(int number, MXmlItem& record)
{
    LoadXML();
    MPointerList<MXmlItem, 0> list;
    GetPresetList(GetDocument(), list, 1);
    if (number < 0 || number >= list.GetCount())
        throw MException(MStringFormatter(MStringT<60>("The colour scheme {0} was not found.")).arg(number));
    ExtractPreset(*list[number], record);
}

#include "parameters/MParameter.h"

#include "core/MPlugin.h"

MParameter::~MParameter() = default;

int MParameter::GetParameterType()
{
    return 1;
}

MStringT<60> MParameter::GetHelpMessage()
{
    return help;
}

void MParameter::SetParameterProcessing(double)
{
    if (HasFlag(FlagNotifyOwner) && owner != nullptr)
        owner->SetUpdateNeeded();
    MOnNotifyParams record;
    OnChangeProcessing.ExecuteImmediately(record);
}

bool MParameter::SetParameterEdited(double)
{
    return true;
}

double MParameter::GetParameterProcessing()
{
    return GetParameterEdited();
}

double MParameter::GetParameterEdited()
{
    return 0.0;
}

void MParameter::InitializeByEdited() {}

void MParameter::CopyValueToPrevious() {}

double MParameter::GetParameterDefaultValue()
{
    return 0.5;
}

MStringT<60> MParameter::GetParameterName(char)
{
    return MStringT<60>();
}

bool MParameter::HasParameterIDForHost()
{
    return false;
}

MStringT<60> MParameter::GetParameterIDForHost(char)
{
    return MStringT<60>();
}

MStringT<60> MParameter::GetParameterValueTextFrom01(double)
{
    return MStringT<60>();
}

double MParameter::ParseParameterValueText(MStringT<60> const& text)
{
    return text.GetDouble();
}

void MParameter::Store(MXmlStore&, char) {}

MStringT<60> MParameter::AppendSectionName(MStringT<60> const& section, MStringT<60> const& name)
{
    if (section.IsEmpty())
        return name;
    if (name.IsEmpty())
        return section;
    MStringT<60> text(section);
    int const n = section.GetLength();
    if (!(n >= 2 && section[n - 2] == MChar(u'-') && section[n - 1] == MChar(u' ')))
        text << " - ";
    text << name;
    return text;
}

MStringT<60> MParameterWithGUI::GetParameterName(char)
{
    return name;
}

void MParameterWithGUI::SetupGUI() {}

void MParameterWithGUI::Initialize(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id,
                                   MStringT<60> const& help_)
{
    if (id.GetLength() == 1 && id[0] == MChar(u'~'))
    {
        name = name_;
        SetFlag(FlagStored, false);
    }
    else if (!name_.IsEmpty())
    {
        name = name_;
        identifier = id.IsEmpty() ? name_ : id;
    }
    help = help_;
    if (plugin != nullptr)
    {
        owner = plugin;
        plugin->AddToParameterList(*this);
    }
}

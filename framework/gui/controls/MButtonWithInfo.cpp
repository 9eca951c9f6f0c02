#include "controls/MButtonWithInfo.h"

#include "content/MContent.h"
#include "controls/MControlContent.h"
#include "drawer/MStyleEnums.h"
#include "text/MStringFormatter.h"
#include "threads/MLock.h"

namespace MControlWithInfo
{
// The caption in bold and the info after it, as STML (mark-up kept), on
// the control: its own content data aligned left and centred vertically,
// and no capitals from the style.
void Apply(MControlContent& control, char const* pattern, MStringT<60> const& caption, MStringT<60> const& info)
{
    MStringFormatter formatter{MStringT<60>(pattern)};
    formatter.arg(caption).arg(info);
    MContent content;
    content.Edit().SetSTML(formatter.GetString());
    control.SetContent(content);
    {
        MLockerT<1> const locker(control.ContentLock);
        control.Content.Edit().Alignment = MAlignment::Left | MAlignment::Center;
    }
    control.Set(MControl::ControlFlag::AllowUpperCase, false);
}
} // namespace MControlWithInfo

MButtonWithInfo::MButtonWithInfo(MControl& parent, MStringT<60> const& id, MStringT<60> const& caption,
                                 MStringT<60> const& info)
    : MButton(parent, id, MContent(), ClickHandler())
{
    MControlWithInfo::Apply(*this, "<p><b>{0}</b><p>{1}", caption, info);
}

MButtonWithInfo::~MButtonWithInfo() = default;

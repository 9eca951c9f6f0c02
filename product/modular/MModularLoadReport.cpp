/*
 * Keeps two lists under one lock: Add fills lines, Post moves them to posted and queues a
 * notification, and OnShow empties posted into one shown message. Lines from two Posts that arrive
 * before OnShow runs end up in the same message.
 */
#include "modular/MModularLoadReport.h"

#include "MPluginServices.h"
#include "threads/MLock.h"

MModularLoadReport::MModularLoadReport()
{
    showEvent.Add(this, &MModularLoadReport::OnShow);
}

MModularLoadReport::~MModularLoadReport()
{
    Clear();
}

void MModularLoadReport::Add(MStringT<60> const& text)
{
    MLockerT<1> locker(lock);
    lines.Add(text);
}

void MModularLoadReport::Post()
{
    {
        MLockerT<1> locker(lock);
        if (lines.GetCount() == 0)
            return;
        for (int i = 0; i < lines.GetCount(); ++i)
            posted.Add(lines[i]);
        lines.Clear();
    }
    notification.QueueOnce();
}

int MModularLoadReport::GetCount() const
{
    MLockerT<1> locker(lock);
    return lines.GetCount();
}

MStringT<60> MModularLoadReport::GetPostedText() const
{
    MLockerT<1> locker(lock);
    return posted.GetString(MStringT<60>("\n"));
}

void MModularLoadReport::OnShow(MOnNotifyParams&)
{
    MStringT<60> text;
    {
        MLockerT<1> locker(lock);
        text = posted.GetString(MStringT<60>("\n"));
        posted.Clear();
    }
    // Shown after the lock is released, so Add and Post on other threads do not wait for the
    // message.
    if (!text.IsEmpty())
        MPluginShowMessage(text);
}

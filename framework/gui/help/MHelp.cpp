/*
 * Collects the help text of a control and shows it in a message window. A request climbs from
 * MControl::DoHelp to the module of the outermost window, whose DoHelp has GetHelpPage build the
 * page and shows it unless it is empty. GetHelpPage first finds the control that answers for the
 * one asked about, then joins its own text with the list from GetSubControlHelp. Controls hand
 * over their texts as the "info" attribute of an XML element, which the HTML documentation reads
 * as well.
 */
#include "core/MCaptionButton.h"
#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "content/MContent.h"
#include "dialogs/MDialogs.h"
#include "stml/MSTML.h"
#include "xml/MXmlItem.h"

#include <memory>

char const* const MControl::HelpInfoInstanceAttribute = "info";
char const* const MControl::HelpInfoControlName = "controlname";
char const* const MControl::HelpInfoControlAttribute = "control";
char const* const MControl::HelpInfoControlItemElement = "controlitem";
// Defines how the help mark-up looks in the help window. GetHelpPage puts it in front of the body,
// so that the tag sets are known before the text uses them.
char const* const MControl::HelpInfoTemplate = "<tagset name=\"name\"><l1><cred></tagset>"
                                               "<tagset name=\"shortcut\"><p><cgreen></tagset>"
                                               "<tagset name=\"shortcutnop\"><cgreen></tagset>"
                                               "<tagset name=\"control\"><cgreen></tagset>"
                                               "<tagset name=\"value\"><cgreen></tagset>"
                                               "<tagset name=\"reference\"><cred><i></tagset>"
                                               "<tagset name=\"symbol\"><cgreen></tagset>"
                                               "<tagset name=\"example\"><i></tagset>"
                                               "<tagset name=\"range\"><cgreen></tagset>";

namespace MHelpPieces
{
constexpr char const* Paragraph = "<p><s/>";
constexpr char const* ListedParagraph = "<p><s/><left>";
constexpr char const* HintStart = "<p/><p><i><cgreen>";
constexpr char const* Hint = "Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key "
                             "is captured by another application, try using Ctrl+F1 or Ctrl+H.";
constexpr char const* HintEnd = "</cgreen></i>";

// The "info" attribute of a filled help-info element; false without one.
bool InfoOf(MXmlItem const& element, MStringT<60>& text)
{
    MStringAndHashT<24> const name{MStringT<60>(MControl::HelpInfoInstanceAttribute)};
    // GetAttribute below takes no name and relies on the attribute this call has just found, so
    // the two must stay together.
    if (!element.HasAttribute(name))
        return false;
    text = element.GetAttribute().GetString();
    return true;
}
} // namespace MHelpPieces

void MControl::GetHelpInfo(MXmlItem& item)
{
    // Without a text the element stays untouched, so what a child has put in outlasts a parent
    // that has no help while GetHelpPage climbs.
    if (!Help.IsEmpty())
        item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoInstanceAttribute)), MVariant(Help));
}

bool MControl::HasHelpInfo() const
{
    return false;
}

void MControl::DoHelp(int reason, MControl* control)
{
    MControl* top = this;
    // A window may have no Window or be its own; both end the climb, and without the second test
    // it would never stop.
    while (top->Window != nullptr && top->Window != top)
        top = top->Window;
    if (top->Module != nullptr)
        top->Module->DoHelp(reason, control);
}

// Looks through all levels below this control but not at its own Help, and counts hidden
// sub-controls too.
bool MControl::IsSubControlHelpMessage() const
{
    for (int i = 0; i < SubControls.GetCount(); ++i)
    {
        MControl const& sub = *SubControls[i];
        if (!sub.Help.IsEmpty() || sub.IsSubControlHelpMessage())
            return true;
    }
    return false;
}

MStringT<60> MWindowsModule::GetSubControlHelp(int reason, MControl& control)
{
    using CF = MControl::ControlFlag;
    MStringT<60> result;
    // Applies to the recursive calls too: a help root without this flag adds nothing to the list
    // of its parent.
    if (!control.Has(CF::ShowSubControlHelp))
        return result;
    for (int i = 0; i < control.UserCaptionButtons.GetCount(); ++i)
    {
        MCaptionButton const& button = *control.UserCaptionButtons[i];
        if (button.Shown && !button.Help.IsEmpty())
            result << MHelpPieces::ListedParagraph << button.Help;
    }
    for (int i = 0; i < control.SubControls.GetCount(); ++i)
    {
        MControl& sub = *control.SubControls[i];
        if (!sub.Has(CF::Visible))
            continue;
        // Tested before SubControlHelpItem, so a sub-control with both flags is replaced by the
        // list of its own contents.
        if (sub.Has(CF::HelpRoot))
            result << GetSubControlHelp(reason, sub);
        else if (sub.Has(CF::SubControlHelpItem))
        {
            MXmlItem element{MStringT<60>("helpinfo")};
            sub.GetHelpInfo(element);
            MStringT<60> text;
            if (MHelpPieces::InfoOf(element, text))
                result << MHelpPieces::ListedParagraph << text;
        }
    }
    return result;
}

MStringT<60> MWindowsModule::GetHelpPage(int reason, MControl& control, MControl** helpControl)
{
    using CF = MControl::ControlFlag;
    MXmlItem element{MStringT<60>("helpinfo")};
    MControl* c = &control;
    // With UseParentHelp set on a knob but not on its panel, the panel answers: its text is used
    // if it has one, otherwise the knob's, and the sub-controls listed are the panel's.
    while (c->Window != c && c->Has(CF::UseParentHelp) && c->Parent != nullptr)
    {
        c->GetHelpInfo(element);
        c = c->Parent;
    }
    c->GetHelpInfo(element);
    // Set before the early return below, so the caller gets the answering control even with an
    // empty page.
    if (helpControl != nullptr)
        *helpControl = c;

    MStringT<60> body;
    MStringT<60> info;
    bool const hasInfo = MHelpPieces::InfoOf(element, info);
    if (hasInfo)
        body << MHelpPieces::Paragraph << info;
    MStringT<60> const listed = GetSubControlHelp(reason, *c);
    if (!listed.IsEmpty())
        body << listed << MHelpPieces::HintStart << MHelpPieces::Hint << MHelpPieces::HintEnd;
    if (!hasInfo && listed.IsEmpty())
        return MStringT<60>();
    MStringT<60> page(MControl::HelpInfoTemplate);
    page << body;
    return page;
}

void MWindowsModule::DoHelp(int reason, MControl* control)
{
    if (control == nullptr)
        return;
    MControl* shownFor = nullptr;
    MStringT<60> const page = GetHelpPage(reason, *control, &shownFor);
    if (page.IsEmpty())
        return;
    // Held by the unique_ptr while loading, so that an exception from Load does not leak it;
    // release then hands it to the content.
    auto document = std::make_unique<MSTML>();
    document->Load(page);
    MContent content(document.release());
    MShowInfo(shownFor->Window, content, MStringT<60>("Help"));
}

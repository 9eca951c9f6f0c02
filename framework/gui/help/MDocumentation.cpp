/*
 * Writes the HTML help of a window and its controls, with pictures cut out of a screenshot.
 * GenerateDoc registers the window id, prepares the window, takes the screenshot and calls
 * GenerateDoc_, which writes one control's section and then calls itself for the sub-controls that
 * carry help. Help texts pass through the conversion table, while GenerateDocScreenshot saves a
 * picture and returns the attributes for its img tag. The context passed along holds the output
 * stream, the current screenshot and the depth and level counters, which GenerateDoc_ puts back
 * before it forwards to further documentation.
 */
#include "core/MCaptionButton.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "bitmap/MBitmap.h"
#include "content/MContent.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "help/MDocumentationContext.h"
#include "runtime/MException.h"
#include "streams/MStream.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <charconv>

bool MDocumentationContext::AddWindowID(MStringT<60> const& id)
{
    // Ids before first sort before id and those from last on sort after it, so first is the
    // insertion place once the two meet. With "A", "C", "E" and the new id "D", mid 1 moves first
    // to 2, mid 2 moves last to 2, and "D" goes in at index 2.
    int first = 0;
    int last = windowIDs.GetCount();
    while (first < last)
    {
        int const mid = first + (last - first) / 2;
        int const order = MStringT<60>::CompareStrings(windowIDs[mid], 0, id, 0, MStringCompare::MaximumCount);
        if (order == 0)
            return true;
        if (order < 0)
            first = mid + 1;
        else
            last = mid;
    }
    windowIDs.Insert(first, id);
    return false;
}

namespace MDocumentationPieces
{
using CF = MControl::ControlFlag;

struct Replacement
{
    char const* markUp;
    char const* html;
};

// The help mark-up and the HTML it becomes, applied in this order.
constexpr Replacement Conversions[] = {
    {"<name>", "<span class=\"name\">"},
    {"</name>", "</span>"},
    {"<shortcut>", "<span class=\"shortcut\">"},
    {"</shortcut>", "</span>"},
    {"<shortcutnop>", "<span class=\"shortcutnop\">"},
    {"</shortcutnop>", "</span>"},
    {"<control>", "<span class=\"control\">"},
    {"</control>", "</span>"},
    {"<value>", "<span class=\"value\">"},
    {"</value>", "</span>"},
    {"<range>", "<span class=\"range\">"},
    {"</range>", "</span>"},
    {"<reference>", "<span class=\"reference\">"},
    {"</reference>", "</span>"},
    {"<symbol>", "<span class=\"symbol\">"},
    {"</symbol>", "</span>"},
    {"<example>", "<span class=\"example\">"},
    {"</example>", "</span>"},
    {"<cred>", "<span class=\"cred\">"},
    {"</cred>", "</span>"},
    {"<cblue>", "<span class=\"cblue\">"},
    {"</cblue>", "</span>"},
    {"<cgreen>", "<span class=\"cgreen\">"},
    {"</cgreen>", "</span>"},
    {"<p>", "<br />"},
    {"</p>", ""},
    {"<l1>", "<h3>"},
    {"</l1>", "</h3>"},
    {"<l2>", "<h2>"},
    {"</l2>", "</h2>"},
    {"<l3>", "<h2>"},
    {"</l3>", "</h2>"},
    {"<header1>", "<h3>"},
    {"</header1>", "</h3>"},
    {"<header2>", "<h2>"},
    {"</header2>", "</h2>"},
};

// Only the start of the tag, so that it matches whatever attributes follow; IconTagEnd finds the
// end.
constexpr char const* IconTag = "<img icon";

// Help mark-up to HTML; nothing the table produces is mark-up of the table,
// so converting twice changes nothing more.
MStringT<60> ProcessDocumentationString(MStringT<60> text)
{
    for (Replacement const& r : Conversions)
        text.ReplaceAllT(MStringT<60>(r.markUp), MStringT<60>(r.html), 0);
    return text;
}

// Where the icon tag at start ends: its first ">", or the last character
// of the text for a tag that is never closed (the rest of the text goes
// with it, so that the tag is not found again and again).
int IconTagEnd(MStringT<60> const& text, int start)
{
    int const end = text.SearchCST(MStringT<60>(">"), start);
    return end < 0 ? text.GetLength() - 1 : end;
}

// Icon image tags become the word "This", unless the text goes on with a
// capital letter or a digit (after blanks and control characters), where
// the tag is simply removed.
void ReplaceImgWithThis(MStringT<60>& text)
{
    for (;;)
    {
        // The search can restart at 0 because each round deletes one tag and the inserted word
        // holds none, so the loop ends.
        int const i = text.SearchT(MStringT<60>(IconTag), 0);
        if (i < 0)
            return;
        text.Delete(i, IconTagEnd(text, i) - i + 1);
        // "<img icon/> button opens" becomes "This button opens", whereas "<img icon/> Opens" only
        // loses its tag, because the first character after the blank is a capital.
        int k = i;
        while (k < text.GetLength() && text[k] <= 32)
            ++k;
        bool const keep =
            k < text.GetLength() && ((text[k] >= 'A' && text[k] <= 'Z') || (text[k] >= '0' && text[k] <= '9'));
        if (!keep)
            text.ReplaceT(i, 0, MStringT<60>("This"));
    }
}

// The characters after the first "<name>" up to the first "</name>";
// empty when there is none after it.
MStringT<60> NamePart(MStringT<60> const& text)
{
    int const open = text.SearchT(MStringT<60>("<name>"), 0);
    if (open < 0)
        return MStringT<60>();
    // 6 is the length of "<name>". The closing tag is searched from the start of the text, so one
    // standing before the opening tag also gives an empty result.
    int const start = open + 6;
    int const close = text.SearchT(MStringT<60>("</name>"), 0);
    if (close < start)
        return MStringT<60>();
    return text.GetSubString(start, close - start);
}

bool ContainsMarkUp(MStringT<60> const& text, char const* markUp)
{
    return text.SearchT(MStringT<60>(markUp), 0) >= 0;
}

// Replaces every icon tag of heading by an img tag with picture (made once
// per tag, when it is needed); true when there was one. The search goes on
// after the inserted tag, whose file name (made of control ids) may hold
// anything.
template <class Picture>
bool ReplaceIconTags(MStringT<60>& heading, Picture const& picture)
{
    bool found = false;
    int from = 0;
    for (;;)
    {
        int const i = heading.SearchT(MStringT<60>(IconTag), from);
        if (i < 0)
            return found;
        found = true;
        heading.Delete(i, IconTagEnd(heading, i) - i + 1);
        MStringT<60> tag("<img");
        // picture() supplies the attributes with their leading blank, or nothing when there is no
        // screenshot. It also writes a file, which is why it is called here and not before a tag
        // is found.
        tag << picture() << "/>";
        heading.ReplaceT(i, 0, tag);
        from = i + tag.GetLength();
    }
}

MStringT<60> Decimal(long long value)
{
    // Room for the longest value, 19 digits and a sign, plus the terminating zero, for which the
    // last byte is kept out of to_chars's reach.
    char digits[24];
    auto const end = std::to_chars(digits, digits + sizeof(digits) - 1, value).ptr;
    *end = 0;
    MStringT<60> text;
    text << digits;
    return text;
}

MStringT<60> Attribute(MXmlItem const& item, char const* name)
{
    return item.GetAttribute(MStringAndHashT<24>(MStringT<60>(name)), MStringT<60>());
}

bool IsContainerKind(MControl const& control)
{
    int const type = control.ControlType;
    return type == MControlType::Window || type == MControlType::Panel || type == MControlType::Control ||
           type == MControlType::Menu;
}

// The corners are inclusive, hence the -1: a control at x 10 with width 5 covers 10 to 14, and one
// of width 0 gets an x2 below its x1.
MRectT<int> RectInWindow(MControl const& control)
{
    MVector2DT<int> const size = control.GetEffectiveSize();
    return {control.WindowPosition.x, control.WindowPosition.y, control.WindowPosition.x + size.x - 1,
            control.WindowPosition.y + size.y - 1};
}

// An empty rectangle counts as nothing, not as a point. Without these tests the empty start value
// (0, 0, -1, -1) in GenerateDocScreenshot would pull the result to the window's top left corner.
MRectT<int> Union(MRectT<int> const& a, MRectT<int> const& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// The screenshot bitmap keeps zero size when there is no window system to fill it; the sections
// are then written without image attributes and no files are saved.
bool HasPicture(MDocumentationContext const& context)
{
    return context.screenshot != nullptr && context.screenshot->Width != 0 && context.screenshot->Height != 0;
}

// The compound id of control without "/" (a name part may hold one).
MStringT<60> FileId(MControl const& control)
{
    // A "/" left in the id would be taken for a folder separator in the picture's path and in the
    // src attribute.
    MStringT<60> id = control.GetCompoundID(56);
    id.ReplaceAllT(MStringT<60>("/"), MStringT<60>(), 1);
    return id;
}

// Saves picture under base + ".png" in the images folder, or under the
// first of base + "0.png" .. base + "999.png" not yet there (the last
// written over when all are); the file name used.
MStringT<60> SavePicture(MDocumentationContext const& context, MBitmap const& picture, MStringT<60> const& base)
{
    MStringT<60> file = base;
    file << ".png";
    for (int i = 0; i < 1000 && MFile::Exists(MPathFormat<0>::AppendPath(context.imagesFolder, file)); ++i)
    {
        file = base;
        file << Decimal(i) << ".png";
    }
    picture.SavePNG(MPathFormat<0>::AppendPath(context.imagesFolder, file));
    return file;
}

// 0.75 of a picture's width, rounded to the nearest integer with a half
// going to the even neighbour, at most 800.
int ShownWidth(int width)
{
    // Integer arithmetic keeps the halves exact. Width 10 gives 30 / 4 = 7 rest 2, and the odd 7
    // goes up to 8; width 6 gives 4 rest 2, and the even 4 stays; width 1200 gives 900, cut to
    // 800.
    long long const three = 3ll * width;
    long long shown = three / 4;
    long long const rest = three % 4;
    if (rest > 2 || (rest == 2 && (shown & 1) != 0))
        ++shown;
    return static_cast<int>(std::min<long long>(800, shown));
}

void TakeScreenshot(MControl& window, MBitmap& bitmap)
{
    if (MWindowSystem* system = MWindows::GetWindowSystem())
        system->GetScreenshot(window, bitmap);
}

// Puts the context's screenshot back on every way out of GenerateDoc.
struct ScreenshotRestorer
{
    MDocumentationContext& context;
    MBitmap* kept;
    ~ScreenshotRestorer() { context.screenshot = kept; }
};
} // namespace MDocumentationPieces

// Opens and enables the control and everything below it, so that nothing is collapsed or disabled
// in the pictures. The former state is not kept, so the window stays changed after the run.
void MControl::PrepareGenerateDoc()
{
    SetCollapsed(MTypeStorage<char, char>(char(0)));
    SetEnabled(1);
    Set(WindowFlag::CloseOnDeactivation, false);
    Set(WindowFlag::AutoSaveState, false);
    Set(WindowFlag::EnableSubControls, true);
    for (int i = 0; i < SubControls.GetCount(); ++i)
        SubControls[i]->PrepareGenerateDoc();
}

// The hook for controls that have more to document than their own section; the base does nothing.
// GenerateDoc_ calls it at its end, and also for sub-controls that get no section of their own.
void MControl::ForwardGenerateDoc(MDocumentationContext&) {}

void MControl::GenerateDocWindow(MDocumentationContext& context, MStringT<60> id, int nesting)
{
    // Must come before Show: a window that closed itself on losing the focus would make
    // GenerateDoc throw, since it insists on a showing window.
    Set(WindowFlag::CloseOnDeactivation, false);
    Set(WindowFlag::AutoSaveState, false);
    Show();
    GenerateDoc(context, id, nesting);
    Close();
}

void MControl::GenerateDoc(MDocumentationContext& context, MStringT<60> id, int nesting)
{
    namespace P = MDocumentationPieces;
    MControl& window = Window != nullptr ? *Window : *this;
    // The id "#" bypasses the register, so such a window can be documented repeatedly. Any other
    // id, or the control's own ID when it is empty, is documented once per run, which also stops
    // windows that lead to each other from recursing endlessly.
    if (!(id == MStringT<60>("#")))
    {
        if (id.IsEmpty())
            id = ID;
        if (context.AddWindowID(id))
            return;
    }
    if (MWindows::EnableDocumentation != 0)
    {
        PrepareGenerateDoc();
        window.RedetectMinimalSizeAndSetSizeToMinimum();
        if (window.Has(ControlFlag::Initialized))
            window.FirstInitialize();
        if (MWindows::Instance != nullptr)
        {
            MOnNotifyParams record(nullptr, this, 0);
            MWindows::Instance->OnDocumentation.ExecuteImmediately(record);
        }
        // Repeated because the initialisation and the OnDocumentation handlers have run since the
        // first call and may have collapsed or disabled controls again.
        PrepareGenerateDoc();
        if (window.Has(ControlFlag::Initialized))
        {
            // The repaint is carried out at once, since the screenshot below is taken before
            // control returns to a message loop.
            window.Invalidate();
            if (window.Has(ControlFlag::HasSystemWindow))
            {
                window.PerformInvalidate();
                if (MWindowSystem* system = MWindows::GetWindowSystem())
                    system->Update(window);
            }
        }
    }

    MBitmap picture;
    // Declared after picture and therefore destroyed before it, so the context never points to a
    // dead bitmap, not even when the exception below is thrown. Nested windows get the outer
    // window's screenshot back the same way.
    P::ScreenshotRestorer const restorer{context, context.screenshot};
    context.screenshot = &picture;
    if (!IsShowing())
        throw MException(MStringT<60>("Window has been unexpectedly closed."));
    P::TakeScreenshot(window, picture);

    // Nesting 0 asks for a section of its own under the given id. A negative value leaves it to
    // the depth: with depth 0 the window is a section of its own, with depth 1 or more it is
    // nested like one with a positive value.
    if (nesting == 0 || (nesting < 0 && context.depth <= 0))
        GenerateDoc_(context, id);
    else if (!IsTopLevel())
    {
        ++context.level;
        GenerateDoc_(context, MStringT<60>());
        --context.level;
    }
    else
    {
        // A control of type Window keeps the current level inside the sub-window block, while
        // other kinds go one level deeper.
        bool const raise = ControlType != MControlType::Window;
        if (raise)
            ++context.level;
        context.output->WriteLine(MStringT<60>("<div class=\"subwindow\">"));
        // Tells GenerateDoc_ that the enclosing div is already there, so the first control opens
        // no container of its own.
        context.inSubwindow = true;
        GenerateDoc_(context, MStringT<60>());
        context.inSubwindow = false;
        context.output->WriteLine(MStringT<60>("</div>"));
        if (raise)
            --context.level;
    }
}

// Writes the control's section, then its caption buttons, its kind and its sub-controls. The title
// is used as heading only when it starts with a capital A to Z; otherwise the heading is the
// module name for a plugin window, or the first that is not empty of the name in the help text,
// the caption and the ID.
void MControl::GenerateDoc_(MDocumentationContext& context, MStringT<60> title)
{
    namespace P = MDocumentationPieces;
    ++context.depth;
    std::int32_t const startLevel = context.level;
    MXmlItem help{MStringT<60>("helpinfo")};
    GetHelpInfo(help);
    MStringT<60> info = P::Attribute(help, HelpInfoInstanceAttribute);
    // Each call saves another picture file, so it is passed on as a function and called just where
    // a tag is written.
    auto const picture = [&]
    {
        return GenerateDocScreenshot(context, MStringT<60>());
    };

    MStringT<60> heading;
    bool containerOpen = false;
    // A container without help of its own still gets a section when something below it has help,
    // so that the sub-controls stand under a heading.
    if (!info.IsEmpty() || (P::IsContainerKind(*this) && IsSubControlHelpMessage()))
    {
        if (!title.IsEmpty() && title[0] >= 'A' && title[0] <= 'Z')
            heading = title;
        else if (Has(ControlFlag::PluginWindow) && Module != nullptr)
            heading = Module->GetModuleName();
        else
        {
            if (P::ContainsMarkUp(info, "<name>"))
                heading = P::NamePart(info);
            if (heading.IsEmpty())
                heading = Caption;
            if (heading.IsEmpty())
                heading = ID;
        }
        if (!info.IsEmpty() || !heading.IsEmpty())
        {
            // Has to follow NamePart, which looks for "<name>", and precede the "<p>" added around
            // the text below, which the table would turn into a line break.
            info = P::ProcessDocumentationString(info);
            bool const iconInHeading = P::ReplaceIconTags(heading, picture);
            P::ReplaceImgWithThis(info);
            MVector2DT<int> const size = GetEffectiveSize();
            MStringT<60> section;
            if ((P::IsContainerKind(*this) || Has(ControlFlag::HelpRoot)) && std::max(size.x, size.y) >= 8)
            {
                // The number is taken before the level is raised, so a container at level 2 writes
                // h2 and container2 and its sub-controls start at level 3. Deeper than 5 the
                // heading stays at h5, though the level goes on counting.
                MStringT<60> const n = P::Decimal(std::min(context.level, 5));
                ++context.level;
                if (!context.inSubwindow)
                {
                    section << "\n\n\n<div class=\"container" << n << "\">";
                    containerOpen = true;
                }
                section << "\n<h" << n << ">" << heading << "</h" << n << ">\n"
                        << "<div align=\"center\"><img class=\"mainscreenshot\" " << picture() << "/></div>\n";
            }
            else if (!iconInHeading)
                section << "\n\n<h6><img" << picture() << "/>\n" << heading << "</h6>";
            else
                section << "\n\n<h6>" << heading << "</h6>";
            if (!info.IsEmpty())
                section << "\n<p>\n" << info << "\n</p>";
            context.output->WriteText(section);
        }
    }
    // Holds for the outermost control of a sub-window only; containers further down open their own
    // div again.
    context.inSubwindow = false;

    if (CaptionType != MCaptionType::None && Has(ControlFlag::DocumentSubControls))
    {
        for (int i = 0; i < UserCaptionButtons.GetCount(); ++i)
        {
            MCaptionButton& button = *UserCaptionButtons[i];
            // Both bits of the mask are needed; a button lacking either gets no text and no
            // OnGenerateDoc call.
            if ((button.Flags & 0x81u) != 0x81u)
                continue;
            if (!button.Help.IsEmpty())
            {
                if (P::ContainsMarkUp(button.Help, "<name>"))
                    heading = P::NamePart(button.Help);
                if (heading.IsEmpty())
                    continue;
                MStringT<60> text = P::ProcessDocumentationString(button.Help);
                auto const buttonPicture = [&]
                {
                    return GenerateDocScreenshot(button, context, MStringT<60>());
                };
                bool const iconInHeading = P::ReplaceIconTags(heading, buttonPicture);
                P::ReplaceImgWithThis(text);
                MStringT<60> section;
                if (!iconInHeading)
                    section << "\n\n<h6><img" << buttonPicture() << "/>\n" << heading << "</h6>";
                else
                    section << "\n<h6>" << heading << "</h6>\n";
                section << "\n<p>\n" << text << "\n</p>";
                context.output->WriteText(section);
            }
            if (MWindows::EnableDocumentation != 0)
            {
                // The record carries the context, so a handler can add to the same output and the
                // same register of windows.
                MOnItemParams<MDocumentationContext*> record(nullptr, this, 0, &context);
                button.OnGenerateDoc.ExecuteImmediately(record);
            }
        }
    }

    if (Window == nullptr || Window->OwnerWindow == nullptr)
    {
        MStringT<60> const kind = P::Attribute(help, HelpInfoControlName);
        // The first control of a kind supplies its description and picture for the whole run. The
        // block is stored in the context, not written to the output here.
        if (!kind.IsEmpty() && !context.controlKinds.Exists(kind))
        {
            MStringT<60> block;
            block << "<h3>" << kind << "</h3>\n\n<div align=\"center\"><img"
                  << GenerateDocScreenshot(context, MStringT<60>("CONTROLS_")) << "/></div>\n\n"
                  << "<div class=\"controltypeinfo\">" << P::Attribute(help, HelpInfoControlAttribute)
                  << "</div>\n\n<ul>";
            MStringT<60> const itemName(HelpInfoControlItemElement);
            for (MXmlItem* item = help.GetFirstSubItem(); item != nullptr; item = item->GetNext())
                if (item->GetName() == itemName)
                    block << "<li>" << item->GetValue().GetString() << "</li>\n";
            block << "</ul>";
            // The finished block can be converted as a whole because the HTML put into it above
            // uses none of the tags in the table.
            context.controlKinds.Add(kind, P::ProcessDocumentationString(block));
        }
    }

    if (Has(ControlFlag::DocumentSubControls))
    {
        for (int i = 0; i < SubControls.GetCount(); ++i)
        {
            MControl& sub = *SubControls[i];
            if (sub.Has(ControlFlag::IgnoreParentEnable) || !sub.IsShowing())
                continue;
            // A sub-control with a section reaches ForwardGenerateDoc at the end of its own
            // GenerateDoc_, so only the others are forwarded here; doing both would forward twice.
            if (sub.Has(ControlFlag::SubControlHelpItem))
                sub.GenerateDoc_(context, MStringT<60>());
            else if (MWindows::EnableDocumentation != 0)
                sub.ForwardGenerateDoc(context);
            MVector2DT<int> const size = sub.GetEffectiveSize();
            if (context.screenshot != nullptr &&
                (context.screenshot->Width != size.x || context.screenshot->Height != size.y))
                P::TakeScreenshot(Window != nullptr ? *Window : *this, *context.screenshot);
        }
    }

    help.Clear();
    // Closed only after the sub-controls, so that their sections lie inside this container's div.
    if (containerOpen)
        context.output->WriteText(MStringT<60>("</div>"));
    // The level and depth are put back before forwarding. For the outermost control the depth is
    // then 0 again, so windows documented from there with a negative nesting become sections of
    // their own.
    context.level = startLevel;
    --context.depth;
    if (MWindows::EnableDocumentation != 0)
        ForwardGenerateDoc(context);
}

// Cuts the control out of the context's screenshot, saves the piece and returns the src and width
// attributes, to be placed directly after "<img". The result is empty when there is no screenshot.
MStringT<60> MControl::GenerateDocScreenshot(MDocumentationContext& context, MStringT<60> prefix)
{
    namespace P = MDocumentationPieces;
    if (!P::HasPicture(context))
        return MStringT<60>();
    MRectT<int> rect = P::RectInWindow(*this);
    if (LabelControl != nullptr)
        rect = P::Union(rect, P::RectInWindow(*LabelControl));
    else if (ControlType == MControlType::Empty && SubControls.GetCount() > 0)
    {
        // A control of type Empty is cut down to the part its sub-controls cover: if it spans x 0
        // to 199 and they span 10 to 89, the picture runs from 10 to 89. The start value is empty,
        // so the first sub-control replaces it.
        MRectT<int> covered(0, 0, -1, -1);
        for (int i = 0; i < SubControls.GetCount(); ++i)
            covered = P::Union(covered, P::RectInWindow(*SubControls[i]));
        rect = {std::max(rect.x1, covered.x1), std::max(rect.y1, covered.y1), std::min(rect.x2, covered.x2),
                std::min(rect.y2, covered.y2)};
    }

    MBitmap picture;
    if (!rect.IsEmpty())
    {
        picture.Create({rect.GetWidth(), rect.GetHeight()});
        picture.BitBltFast({0, 0, rect.GetWidth() - 1, rect.GetHeight() - 1}, *context.screenshot, {rect.x1, rect.y1});
    }

    MStringT<60> base = prefix;
    base << P::FileId(*this);
    // A longer images folder leaves less for the name: 60 characters leave 190. SavePicture adds
    // the number and ".png" after this cut.
    int const room = std::max(0, 250 - context.imagesFolder.GetLength());
    if (base.GetLength() > room)
        base = base.GetSubString(0, room);
    MStringT<60> const file = P::SavePicture(context, picture, base);

    MStringT<60> attributes(" src=\"images/");
    // Only the displayed width is reduced; the file keeps its full size. A picture 400 wide is
    // shown at 300.
    attributes << file << "\" width=\"" << P::Decimal(P::ShownWidth(picture.Width)) << "\" ";
    return attributes;
}

MStringT<60> MControl::GenerateDocScreenshot(MCaptionButton& button, MDocumentationContext& context,
                                             MStringT<60> prefix)
{
    namespace P = MDocumentationPieces;
    if (!P::HasPicture(context))
        return MStringT<60>();
    // A style that represents the button by a real control gets that control's cut-out; otherwise
    // the button's content is painted into a bitmap of its own.
    MStyle* const style = GetWindowStyle();
    if (style != nullptr)
        if (MControl* control = style->GetCaptionButtonControl(*this, button))
            return control->GenerateDocScreenshot(context, prefix);

    MBitmap picture;
    if (style != nullptr)
    {
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(&picture);
        drawer.Style = style;
        drawer.Control = this;
        int width = 0;
        int height = 0;
        // The content is measured first, because the bitmap has to be created in that size before
        // anything is painted on it.
        button.Content.GetSize(drawer, width, height);
        picture.Create({width, height});
        if (width > 0 && height > 0)
            button.Content.Paint(drawer, {0, 0, width - 1, height - 1}, nullptr, 255);
    }

    MStringT<60> base = prefix;
    base << P::FileId(*this) << "_" << button.Name;
    MStringT<60> const file = P::SavePicture(context, picture, base);
    MStringT<60> attributes(" src=\"images/");
    attributes << file << "\" ";
    return attributes;
}

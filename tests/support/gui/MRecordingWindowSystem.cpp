/*
 * Plays the window system for tests by turning calls into lines of text and keeping just enough
 * state to answer later queries. Most methods build a line with Name and pass it to Record, which
 * stores it and then runs onCall. Show, Hide, Activate and DestroyWindowControl maintain the
 * visible list and the active window, while creating, moving and sizing update the single
 * lastRect. DoModal and EndModal meet through modalEnded: one adds the window, the other takes it
 * out and leaves its loop.
 */
#include "support/gui/MRecordingWindowSystem.h"

#include <algorithm>

#include "core/MControl.h"
#include "core/MModalValue.h"
#include "bitmap/MBitmap.h"

namespace MRecordingWindowSystemText
{
// Casts element by element with no encoding step, so a recorded line is dependable for plain ASCII
// identifiers and captions.
std::string Text(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    return out;
}
} // namespace MRecordingWindowSystemText

// The match is on raw text from the start of the line: "SetPosition" also finds
// "SetPositionAndSize" lines, which a trailing space excludes, while "Maximize" does not find
// "UnMaximize". An empty prefix returns every call.
std::vector<std::string> MRecordingWindowSystem::Calls(std::string const& prefix) const
{
    std::vector<std::string> out;
    for (std::string const& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

void MRecordingWindowSystem::Record(std::string text)
{
    // With recording off, onCall stays silent too.
    if (!recording)
        return;
    calls.push_back(std::move(text));
    // The callback gets a reference into calls, valid only until calls changes. Methods that
    // record first and then change state, such as Show and EndModal, run the callback while the
    // old state still holds.
    if (onCall)
        onCall(calls.back());
}

std::string MRecordingWindowSystem::Name(MControl& window)
{
    return MRecordingWindowSystemText::Text(window.ID);
}

int MRecordingWindowSystem::GetCapabilities() const
{
    return capabilities;
}

MWindowSystem::Info MRecordingWindowSystem::GetInfo() const
{
    Info info;
    info.Version = 1;
    info.Name = "Recording";
    info.Description = "records every call";
    return info;
}

void MRecordingWindowSystem::Initialize(MWindows&)
{
    Record("Initialize");
}

MRectT<int> MRecordingWindowSystem::GetControlScreenRect(MControl& window)
{
    Record("GetControlScreenRect " + Name(window));
    return screen;
}

MRectT<int> MRecordingWindowSystem::GetScreenRect(MVector2DT<int> const* position)
{
    Record("GetScreenRect");
    // Both edges belong to a screen: with 0,0,1919,1079 and 1920,0,3839,1079 listed, x 1919 is on
    // the first and x 1920 on the second. Where screens overlap, the earlier entry wins.
    if (position != nullptr)
        for (MRectT<int> const& r : screens)
            if (position->x >= r.x1 && position->x <= r.x2 && position->y >= r.y1 && position->y <= r.y2)
                return r;
    return screen;
}

void MRecordingWindowSystem::SetGenerateEvents(char first, char second)
{
    Record("SetGenerateEvents " + std::to_string(int(first)) + " " + std::to_string(int(second)));
}

void MRecordingWindowSystem::CreateWindowControl(MControl& window, MStringT<60> const& caption, char resizable,
                                                 MVector2DT<int> const& position, MVector2DT<int> const& size,
                                                 char viewOnly)
{
    Record("CreateWindowControl " + Name(window) + " " + MRecordingWindowSystemText::Text(caption) + " " +
           std::to_string(int(resizable)) + " " + std::to_string(position.x) + "," + std::to_string(position.y) + " " +
           std::to_string(size.x) + "," + std::to_string(size.y) + " " + std::to_string(int(viewOnly)));
    // Rectangles include their last pixel, hence the -1: position 10,20 with size 100,200 gives
    // 10,20,109,219.
    lastRect = {position.x, position.y, position.x + size.x - 1, position.y + size.y - 1};
}

void MRecordingWindowSystem::DestroyWindowControl(MControl& window)
{
    Record("DestroyWindowControl " + Name(window));
    // The list and active hold bare pointers that own nothing, so both must let go of the window
    // here, or GetActiveWindow could return a destroyed control.
    visible.erase(std::remove(visible.begin(), visible.end(), &window), visible.end());
    if (active == &window)
        active = nullptr;
}

void MRecordingWindowSystem::InitializeWindowControl(MControl& window)
{
    Record("InitializeWindowControl " + Name(window));
}

double MRecordingWindowSystem::GetDPIFactor(MControl& window)
{
    if (recording)
        Record("GetDPIFactor " + Name(window));
    return dpiFactor;
}

void MRecordingWindowSystem::UpdateDPIFactor(MControl& window)
{
    Record("UpdateDPIFactor " + Name(window));
}

void MRecordingWindowSystem::PrepareChangeStyle(MControl& window)
{
    Record("PrepareChangeStyle " + Name(window));
}

void MRecordingWindowSystem::SetParent(MControl& window, MControl* owner, char flag)
{
    Record("SetParent " + Name(window) + " " + (owner != nullptr ? Name(*owner) : std::string("-")) + " " +
           std::to_string(int(flag)));
}

void MRecordingWindowSystem::SetSystemParent(MControl& window, void* view, void*)
{
    // Records only whether a view was given, since a pointer's value would differ from run to run.
    Record("SetSystemParent " + Name(window) + (view != nullptr ? " attach" : " detach"));
}

void* MRecordingWindowSystem::GetSystemHandle(MControl& window)
{
    Record("GetSystemHandle " + Name(window));
    return nullptr;
}

void* MRecordingWindowSystem::GetSystemViewHandle(MControl& window)
{
    Record("GetSystemViewHandle " + Name(window));
    return nullptr;
}

char MRecordingWindowSystem::IsVisible(MControl& window)
{
    // Answers from the list kept by Show and Hide, and records nothing, so the query made inside
    // Show adds no line.
    return std::find(visible.begin(), visible.end(), &window) != visible.end() ? 1 : 0;
}

void MRecordingWindowSystem::SetCaption(MControl& window)
{
    Record("SetCaption " + Name(window));
}

void MRecordingWindowSystem::SetPosition(MControl& window, MVector2DT<int> const& position)
{
    Record("SetPosition " + Name(window) + " " + std::to_string(position.x) + "," + std::to_string(position.y));
    // The control's own position is written here, whereas SetPositionAndSize changes only
    // lastRect.
    window.Position = position;
    lastRect = {position.x, position.y, position.x + lastRect.GetWidth() - 1, position.y + lastRect.GetHeight() - 1};
}

void MRecordingWindowSystem::SetPositionAndSize(MControl& window, MRectT<int> const& rect)
{
    Record("SetPositionAndSize " + Name(window) + " " + std::to_string(rect.x1) + "," + std::to_string(rect.y1) + "," +
           std::to_string(rect.x2) + "," + std::to_string(rect.y2));
    lastRect = rect;
}

MRectT<int> MRecordingWindowSystem::GetPositionAndSize(MControl& window)
{
    Record("GetPositionAndSize " + Name(window));
    return lastRect;
}

char MRecordingWindowSystem::StartWindowMoving(MControl& window)
{
    Record("StartWindowMoving " + Name(window));
    return movesWindows ? 1 : 0;
}

void MRecordingWindowSystem::Maximize(MControl& window)
{
    Record("Maximize " + Name(window));
    // One flag serves all windows, and lastRect keeps its value, so GetPositionAndSize answers the
    // same rectangle as before.
    maximized = true;
}

void MRecordingWindowSystem::UnMaximize(MControl& window)
{
    Record("UnMaximize " + Name(window));
    maximized = false;
}

void MRecordingWindowSystem::Minimize(MControl& window)
{
    Record("Minimize " + Name(window));
}

char MRecordingWindowSystem::IsMaximized(MControl&)
{
    return maximized ? 1 : 0;
}

char MRecordingWindowSystem::IsMinimized(MControl&)
{
    // Stays 0 even after Minimize, which is only recorded.
    return 0;
}

void MRecordingWindowSystem::Show(MControl& window)
{
    Record("Show " + Name(window));
    // A repeated Show is recorded again but the window is listed once.
    if (!IsVisible(window))
        visible.push_back(&window);
}

void MRecordingWindowSystem::Hide(MControl& window)
{
    Record("Hide " + Name(window));
    // Hiding leaves active as it is, so a hidden window can still be the active one.
    visible.erase(std::remove(visible.begin(), visible.end(), &window), visible.end());
}

void MRecordingWindowSystem::Activate(MControl& window)
{
    Record("Activate " + Name(window));
    active = &window;
}

MControl* MRecordingWindowSystem::GetActiveWindow()
{
    return active;
}

int MRecordingWindowSystem::FlushMessages(MControl& window)
{
    Record("FlushMessages " + Name(window));
    return 0;
}

void MRecordingWindowSystem::DoModal(MControl& window)
{
    Record("DoModal " + Name(window));
    // The round limit lets a test finish even if its script never ends the window. The check comes
    // before the step, so an EndModal made before DoModal ends the loop with no step run, and one
    // made in the first step ends it in the second round. Entries are per window, so a nested
    // DoModal of another window takes only its own.
    for (int round = 0; round < 1000; ++round)
    {
        auto const ended = std::find(modalEnded.begin(), modalEnded.end(), &window);
        if (ended != modalEnded.end())
        {
            modalEnded.erase(ended);
            break;
        }
        if (modalStep)
            modalStep(window);
    }
    Record("DoModal ended " + Name(window));
}

void MRecordingWindowSystem::EndModal(MControl& window, MModalValue::Enum value)
{
    Record("EndModal " + Name(window) + " " + std::to_string(int(value)));
    // The first result wins: a later EndModal with another value is recorded but does not replace
    // it. Nothing here sets the result back to None.
    if (window.ModalResult == MModalValue::None)
        window.ModalResult = value;
    // One entry per window is enough, as DoModal erases just one; a duplicate would end the
    // window's next modal run at once.
    if (std::find(modalEnded.begin(), modalEnded.end(), &window) == modalEnded.end())
        modalEnded.push_back(&window);
}

void MRecordingWindowSystem::DoMWindows()
{
    Record("DoMWindows");
}

void MRecordingWindowSystem::EndMWindows()
{
    Record("EndMWindows");
}

void MRecordingWindowSystem::DrawResizeRect(MControl& window, int x, int y, int w, int h, char show)
{
    Record("DrawResizeRect " + Name(window) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
           std::to_string(w) + "," + std::to_string(h) + " " + std::to_string(int(show)));
}

void MRecordingWindowSystem::Invalidate(MControl& window, MRectT<int> rect)
{
    // Record makes the same test, but only after its argument has been built; returning here
    // avoids the string allocations.
    if (!recording)
        return;
    Record("Invalidate " + Name(window) + " " + std::to_string(rect.x1) + "," + std::to_string(rect.y1) + "," +
           std::to_string(rect.x2) + "," + std::to_string(rect.y2));
}

void MRecordingWindowSystem::Update(MControl& window)
{
    Record("Update " + Name(window));
}

MDrawer* MRecordingWindowSystem::GetDrawer(MControl&)
{
    // Lookups are counted rather than recorded, so painting adds no lines to calls.
    ++drawerLookups;
    return drawer;
}

char MRecordingWindowSystem::GetScreenshot(MControl& window, MBitmap& bitmap)
{
    Record("GetScreenshot " + Name(window));
    // A single dimension of zero or less is enough to refuse, and the bitmap is then left
    // untouched.
    if (screenshotSize.x <= 0 || screenshotSize.y <= 0)
        return 0;
    bitmap.Create(screenshotSize);
    bitmap.Fill(MColor(128, 128, 128, 255));
    return 1;
}

void MRecordingWindowSystem::SetMouseCapture(MControl& window, char capture)
{
    if (!recording)
        return;
    Record("SetMouseCapture " + Name(window) + " " + std::to_string(int(capture)));
}

void MRecordingWindowSystem::SetMouseCursor(MControl& window, MCursor& cursor, MStdCursor::Enum standard)
{
    // Set before the recording test, so the last cursor is known even with recording off. The
    // pointer is borrowed from the caller.
    lastCursor = &cursor;
    if (!recording)
        return;
    Record("SetMouseCursor " + Name(window) + " " + std::to_string(int(standard)));
}

void MRecordingWindowSystem::SetDefaultMouseCursor(MControl& window)
{
    if (!recording)
        return;
    Record("SetDefaultMouseCursor " + Name(window));
}

MVector2DT<int> MRecordingWindowSystem::GetMouseCursorPos()
{
    // Pointer 5,7 with origin 100,50 gives 105,57 on the screen.
    return {pointer.x + windowOrigin.x, pointer.y + windowOrigin.y};
}

MVector2DT<int> MRecordingWindowSystem::GetWindowMouseCursorPos(MControl&)
{
    return pointer;
}

char MRecordingWindowSystem::SetWindowMouseCursorPos(MControl& window, MVector2DT<int> position)
{
    if (recording)
        Record("SetWindowMouseCursorPos " + Name(window) + " " + std::to_string(position.x) + "," +
               std::to_string(position.y));
    // A refused move is still recorded, but the pointer stays where it was.
    if (movesPointer)
        pointer = position;
    return movesPointer ? 1 : 0;
}

void MRecordingWindowSystem::ProcessMouseEnterLeave(MControl& window, char entered)
{
    if (!recording)
        return;
    Record("ProcessMouseEnterLeave " + Name(window) + " " + std::to_string(int(entered)));
}

int MRecordingWindowSystem::GetButtons()
{
    return buttons;
}

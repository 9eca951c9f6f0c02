#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windowsystem/MWindowSystem.h"

// A window system without a display for GUI tests: records every call with
// the window's identifier and its arguments as one text ("Show Main",
// "EndModal Main 2", "SetPositionAndSize Main 10,20,109,219"), answers
// scripted values (screens, DPI factor, buttons, visibility) and runs
// DoModal as a scripted loop: the loop calls modalStep until EndModal for
// that window arrives (or 1000 steps pass). Windows share one rectangle on
// the screen, set by CreateWindowControl, SetPosition and
// SetPositionAndSize and answered by GetPositionAndSize.
class MRecordingWindowSystem : public MWindowSystem
{
public:
    std::vector<std::string> calls;
    // Scripted answers.
    MRectT<int> screen{0, 0, 1919, 1079};
    // More screens: GetScreenRect of a position answers the first of these
    // that holds it, else screen (the main screen).
    std::vector<MRectT<int>> screens;
    // StartWindowMoving's answer: the system moves windows itself.
    bool movesWindows = false;
    double dpiFactor = 1.0;
    int buttons = 0;
    int capabilities = 0;
    bool maximized = false;
    // The pointer in every window, and whether the pointer can be moved
    // (SetWindowMouseCursorPos's answer).
    MVector2DT<int> pointer{0, 0};
    // Where every window's top-left corner lies on the screen:
    // GetMouseCursorPos answers pointer moved by it.
    MVector2DT<int> windowOrigin{0, 0};
    bool movesPointer = false;
    // A screenshot's size: 0 by 0 (the default) gives no picture, as a
    // window drawn with OpenGL; otherwise an opaque grey picture of it.
    MVector2DT<int> screenshotSize{0, 0};
    // The cursor object of the last SetMouseCursor.
    MCursor* lastCursor = nullptr;
    // Off: nothing is recorded, and the calls a pointer event makes build no
    // text (a test that counts allocations).
    bool recording = true;
    // What GetDrawer answers for every window (a test's bitmap drawer), and
    // how often it was asked.
    MDrawer* drawer = nullptr;
    int drawerLookups = 0;
    // Called in each round of DoModal's loop with the window.
    std::function<void(MControl&)> modalStep;
    // Called for every recorded call, after it was recorded.
    std::function<void(std::string const&)> onCall;

    // The recorded calls whose text starts with prefix.
    std::vector<std::string> Calls(std::string const& prefix) const;

    int GetCapabilities() const override;
    Info GetInfo() const override;
    void Initialize(MWindows& windows) override;
    MRectT<int> GetControlScreenRect(MControl& window) override;
    MRectT<int> GetScreenRect(MVector2DT<int> const* position) override;
    void SetGenerateEvents(char first, char second) override;
    void CreateWindowControl(MControl& window, MStringT<60> const& caption, char resizable,
                             MVector2DT<int> const& position, MVector2DT<int> const& size, char viewOnly) override;
    void DestroyWindowControl(MControl& window) override;
    void InitializeWindowControl(MControl& window) override;
    double GetDPIFactor(MControl& window) override;
    void UpdateDPIFactor(MControl& window) override;
    void PrepareChangeStyle(MControl& window) override;
    void SetParent(MControl& window, MControl* owner, char flag) override;
    void SetSystemParent(MControl& window, void* view, void* nativeWindow) override;
    void* GetSystemHandle(MControl& window) override;
    void* GetSystemViewHandle(MControl& window) override;
    char IsVisible(MControl& window) override;
    void SetCaption(MControl& window) override;
    void SetPosition(MControl& window, MVector2DT<int> const& position) override;
    void SetPositionAndSize(MControl& window, MRectT<int> const& rect) override;
    MRectT<int> GetPositionAndSize(MControl& window) override;
    char StartWindowMoving(MControl& window) override;
    void Maximize(MControl& window) override;
    void UnMaximize(MControl& window) override;
    void Minimize(MControl& window) override;
    char IsMaximized(MControl& window) override;
    char IsMinimized(MControl& window) override;
    void Show(MControl& window) override;
    void Hide(MControl& window) override;
    void Activate(MControl& window) override;
    MControl* GetActiveWindow() override;
    int FlushMessages(MControl& window) override;
    void DoModal(MControl& window) override;
    void EndModal(MControl& window, MModalValue::Enum value) override;
    void DoMWindows() override;
    void EndMWindows() override;
    void DrawResizeRect(MControl& window, int x, int y, int w, int h, char show) override;
    void Invalidate(MControl& window, MRectT<int> rect) override;
    void Update(MControl& window) override;
    MDrawer* GetDrawer(MControl& window) override;
    char GetScreenshot(MControl& window, MBitmap& bitmap) override;
    void SetMouseCapture(MControl& window, char capture) override;
    void SetMouseCursor(MControl& window, MCursor& cursor, MStdCursor::Enum standard) override;
    void SetDefaultMouseCursor(MControl& window) override;
    MVector2DT<int> GetMouseCursorPos() override;
    MVector2DT<int> GetWindowMouseCursorPos(MControl& window) override;
    char SetWindowMouseCursorPos(MControl& window, MVector2DT<int> position) override;
    void ProcessMouseEnterLeave(MControl& window, char entered) override;
    int GetButtons() override;

private:
    void Record(std::string text);
    static std::string Name(MControl& window);

    std::vector<MControl*> visible;
    MControl* active = nullptr;
    std::vector<MControl*> modalEnded;
    MRectT<int> lastRect;
};

#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

class MControl;
class MRecordingWindowSystem;

// Drives the framework's modal dialogs in tests. Installed as the
// recording window system's modal step (the previous one comes back with
// the script's end), it looks at every modal window when its run starts
// and records what the user would see: the window's control name, its
// caption, the message ("Info") as plain text, the buttons' texts in
// order, the default button and the focused control. Then it answers with
// the next queued step: a click on a named button, Return or Escape to the
// focused control, the close box, or characters typed into "Editor". A
// window for which no step is left is closed by its close box, so that no
// run waits for steps that never come. The same steps drive a real window
// (Perform with a sender of events, see MX11TestDisplay).
class MDialogScript
{
public:
    struct Seen
    {
        std::string name;
        std::string caption;
        std::string message;
        std::vector<std::string> buttons;
        // The default button's index among the buttons; -1 for none.
        int defaultButton = -1;
        // The focused control's name; empty for none.
        std::string focus;
    };
    struct Step
    {
        enum Kind
        {
            Click,
            Return,
            Escape,
            CloseBox,
            Type,
            // Calls action with the window (a test's own doing), then goes
            // on with the next step.
            Call
        };
        Kind kind;
        std::string text;
        std::function<void(MControl&)> action;
    };

    explicit MDialogScript(MRecordingWindowSystem& system);
    ~MDialogScript();
    MDialogScript(MDialogScript const&) = delete;
    MDialogScript& operator=(MDialogScript const&) = delete;

    MDialogScript& Click(std::string const& buttonText);
    MDialogScript& Return();
    MDialogScript& Escape();
    MDialogScript& CloseBox();
    MDialogScript& Type(std::string const& text);
    MDialogScript& Call(std::function<void(MControl&)> action);

    // What the window shows now.
    static Seen Look(MControl& window);
    // The button of the window whose text is text (null for none).
    static MControl* FindButton(MControl& window, std::string const& text);
    // The first control named name in the window's tree (null for none).
    static MControl* Find(MControl& window, std::string const& name);

    std::vector<Seen> seen;
    std::deque<Step> steps;
    // Modal steps taken while a step did not end the window (Escape on a
    // window that ignores it): each takes the next step.
    int rounds = 0;

private:
    void OnModalStep(MControl& window);
    void Perform(MControl& window, Step const& step);

    MRecordingWindowSystem& system;
    std::function<void(MControl&)> previous;
    std::function<void(std::string const&)> previousCall;
    std::vector<MControl*> started;
};

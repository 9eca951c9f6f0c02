#pragma once

// While it lives the mouse shows the normal cursor: the window registry's
// cursor override is saved and cleared, and given back at the end, the
// active window's cursor following each time. Nothing without a registry.
// Main thread.
class MNormalCursor
{
public:
    explicit MNormalCursor(class MControl& control);
    ~MNormalCursor();
    MNormalCursor(MNormalCursor const&) = delete;
    MNormalCursor& operator=(MNormalCursor const&) = delete;

private:
    int saved = -1;
};

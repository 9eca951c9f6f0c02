#pragma once

// Starting programs and handing files, folders and links to the desktop's
// preferred application. Programs are always started from an argument vector,
// never through a shell, so no text is ever interpreted by one. Every child is
// reaped: either by the caller's wait or by a small detached waiter thread.
// Any thread may call.
struct MPlatformProcess
{
    // Starts program (looked up in PATH when it holds no "/") with the
    // null-terminated argument vector argv (argv[0] included). A non-empty
    // folder becomes the child's working folder. With wait set, blocks until
    // the child ends and stores its wait status (as waitpid gives it) in
    // *status. Returns false, with errno set, when the program could not be
    // started (not found, not executable, folder missing).
    static bool Spawn(char const* program, char const* const* argv, char const* folder, bool wait, int* status);

    // Hands a path or a link to the desktop ("xdg-open target"). Does not wait
    // for the opener. Returns false when the opener could not be started.
    static bool Open(char const* target);
};

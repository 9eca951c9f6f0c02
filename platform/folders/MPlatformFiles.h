#pragma once

// Opening files that the user or another program can replace. A named pipe,
// a device or a socket standing where a file is expected would block an open
// or a read for ever (a pipe waits for a writer), so these opens never block:
// the descriptor is opened with O_NONBLOCK, checked with fstat (no window
// between a check and the open), and only a regular file is handed back, with
// the flag cleared again. Stateless: any thread may call.
struct MPlatformFiles
{
    // Opens path with the open(2) flags given (O_CLOEXEC is added) and, with
    // O_CREAT, the permissions mode. Returns the descriptor of a regular file,
    // or -1 with errno set: the open's own error, EISDIR for a folder, ENXIO
    // for any other kind of file.
    static int OpenRegular(char const* path, int flags, unsigned mode = 0666);
};

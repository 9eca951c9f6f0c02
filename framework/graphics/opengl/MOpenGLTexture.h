#pragma once

#include <vector>

class MAlphaMask;
class MBitmap;

// A texture that the OpenGL drawer made from a bitmap or a mask, cached in
// the image's Texture field and owned by the image. Records die on the GUI
// thread, usually without a current OpenGL context (an image cleared,
// resized or destroyed), so a record never deletes its GL texture itself:
// its destructor queues the name, and the OpenGL drawer takes the queue at
// the start of its next frame, with its context current, and deletes the
// names there. The queue has its own lock; any thread may delete a record.
class MOpenGLTexture
{
public:
    MOpenGLTexture() = default;
    MOpenGLTexture(MOpenGLTexture const&) = delete;
    MOpenGLTexture& operator=(MOpenGLTexture const&) = delete;
    // Appends Name to the process-wide deletion queue; makes no GL call.
    virtual ~MOpenGLTexture();

    // The names queued since the last call, oldest first, appended to
    // names; the queue is left empty.
    static void TakeDeletedNames(std::vector<unsigned int>& names);

    // The images the texture was made from (borrowed), or null.
    MBitmap* Bitmap = nullptr;
    MAlphaMask* Mask = nullptr;
    // The GL texture name.
    unsigned int Name = 0;
};

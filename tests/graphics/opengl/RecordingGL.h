#pragma once

#include "opengl/MOpenGLFunctions.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A GL function table that records every call the OpenGL drawer and the
// texture cache make, with no context: the exact contracts of the drawer
// (scissor boxes, blend pairs, quad corners and texture coordinates, upload
// sizes and bytes) are read back from the log. Texture names are handed
// out from 1 on; glGetError and glCheckFramebufferStatus answer from
// scripts the test fills (no error and a complete framebuffer when empty).
//
// Making one puts its table in place of the active one and saves the
// drawer's process-wide settings; its destruction restores both and drops
// the texture names queued meanwhile, so that no recorded name reaches a
// real context later. Make it before any image or drawer of the test, so
// that it goes last.
namespace RecordingGLSupport
{
struct Call
{
    std::string name;
    std::vector<double> args;
    // glDrawArrays: the vertices (x, y pairs) read through the vertex
    // pointer, and the colours (R, G, B, A words) through the colour
    // pointer when the colour array is enabled.
    std::vector<float> vertices;
    std::vector<std::uint32_t> colours;
    // glTexImage2D: the pixel bytes.
    std::vector<unsigned char> bytes;

    // "Name(a, b, ...)" with the arguments in shortest form.
    std::string Text() const;
};

class RecordingGL
{
public:
    RecordingGL();
    ~RecordingGL();
    RecordingGL(RecordingGL const&) = delete;
    RecordingGL& operator=(RecordingGL const&) = delete;

    // The calls so far, and the texts of those with one of the names (all
    // calls when names is empty).
    std::vector<Call> const& Calls() const;
    std::vector<std::string> Texts(std::vector<std::string> const& names = {}) const;
    std::vector<Call> Named(std::string const& name) const;
    void Forget();

    // What the next glGetError calls answer, in order; then GL_NO_ERROR.
    std::deque<unsigned int> errors;
    // What glCheckFramebufferStatus answers; GL_FRAMEBUFFER_COMPLETE when
    // empty.
    std::deque<unsigned int> framebufferStatus;
    // The next call of this name throws std::runtime_error (once), so that
    // a test reaches the drawer's catch-alls.
    std::string throwIn;

    static RecordingGL* current;

private:
    MOpenGLFunctions* saved;
    MOpenGLFunctions table;
    bool savedNPOT;
    int savedMax;
};
} // namespace RecordingGLSupport

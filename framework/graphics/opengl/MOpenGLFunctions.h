#pragma once

#include <GL/gl.h>

// The OpenGL entry points that the OpenGL drawer and the texture cache
// call, as one table of function pointers. Every GL call of those two goes
// through the active table (MOpenGL()), so a test can put a recording
// table in its place and read back exactly which calls a drawing operation
// made, with no context at all.
//
// The system table holds the process's GL library: the fixed-function
// entries and gluErrorString as libGL and libGLU export them. The four
// framebuffer-object entries are not part of that fixed ABI: whoever makes
// the GL context (the X11 window system with glXGetProcAddress, the
// off-screen contexts of tests with eglGetProcAddress) fills them with
// LoadFramebufferFunctions; until then they are null, and the drawer only
// calls them for an offscreen frame, which its owner sets up after making
// the context. Neither GLX nor EGL is named here.
//
// The table is read by the painting thread; a test swaps it between
// frames, never while another thread paints.
struct MOpenGLFunctions
{
    // Frame and state.
    void (*Viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*Scissor)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*ClearColor)(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
    void (*Clear)(GLbitfield mask);
    void (*MatrixMode)(GLenum mode);
    void (*LoadIdentity)();
    void (*Ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar);
    void (*Translatef)(GLfloat x, GLfloat y, GLfloat z);
    void (*Enable)(GLenum cap);
    void (*Disable)(GLenum cap);
    void (*Hint)(GLenum target, GLenum mode);
    void (*TexEnvi)(GLenum target, GLenum name, GLint value);
    void (*EnableClientState)(GLenum array);
    void (*DisableClientState)(GLenum array);
    void (*BlendFunc)(GLenum source, GLenum destination);
    void (*LineWidth)(GLfloat width);
    GLenum (*GetError)();
    void (*GetIntegerv)(GLenum name, GLint* values);

    // Immediate mode and vertex arrays.
    void (*Color4ub)(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
    void (*Begin)(GLenum mode);
    void (*End)();
    void (*Vertex2i)(GLint x, GLint y);
    void (*Vertex2f)(GLfloat x, GLfloat y);
    void (*TexCoord2f)(GLfloat u, GLfloat v);
    void (*VertexPointer)(GLint size, GLenum type, GLsizei stride, GLvoid const* pointer);
    void (*ColorPointer)(GLint size, GLenum type, GLsizei stride, GLvoid const* pointer);
    void (*DrawArrays)(GLenum mode, GLint first, GLsizei count);

    // Textures.
    void (*GenTextures)(GLsizei count, GLuint* names);
    void (*DeleteTextures)(GLsizei count, GLuint const* names);
    void (*BindTexture)(GLenum target, GLuint name);
    void (*TexParameteri)(GLenum target, GLenum name, GLint value);
    void (*TexImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                       GLenum format, GLenum type, GLvoid const* pixels);

    // Framebuffer objects: null until LoadFramebufferFunctions.
    void (*BindFramebuffer)(GLenum target, GLuint framebuffer);
    void (*FramebufferTexture2D)(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level);
    void (*DrawBuffers)(GLsizei count, GLenum const* buffers);
    GLenum (*CheckFramebufferStatus)(GLenum target);

    // The OpenGL utility library's text of an error code.
    GLubyte const* (*ErrorString)(GLenum error);

    // The table of the process's GL library.
    static MOpenGLFunctions& System();
    // Fills the framebuffer entries of the system table through a loader
    // of GL entry points by name (glXGetProcAddress, eglGetProcAddress);
    // true when it found all four. A name the loader does not know leaves
    // its entry null.
    static bool LoadFramebufferFunctions(void (*(*getProcAddress)(char const* name))());

    // The table the drawer and the texture cache call: the system table
    // unless a test put another in its place.
    static MOpenGLFunctions* Active;
};

// The active table.
inline MOpenGLFunctions& MOpenGL()
{
    return *MOpenGLFunctions::Active;
}

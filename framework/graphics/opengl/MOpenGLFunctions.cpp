#include "opengl/MOpenGLFunctions.h"

#include <GL/glu.h>

#include <type_traits>

namespace
{
// Constant-initialised from the libraries' exported symbols: valid before
// any constructor runs, so no static object can find the table unset.
constinit MOpenGLFunctions MOpenGLSystemTable = {
    glViewport,
    glScissor,
    glClearColor,
    glClear,
    glMatrixMode,
    glLoadIdentity,
    glOrtho,
    glTranslatef,
    glEnable,
    glDisable,
    glHint,
    glTexEnvi,
    glEnableClientState,
    glDisableClientState,
    glBlendFunc,
    glLineWidth,
    glGetError,
    glGetIntegerv,
    glColor4ub,
    glBegin,
    glEnd,
    glVertex2i,
    glVertex2f,
    glTexCoord2f,
    glVertexPointer,
    glColorPointer,
    glDrawArrays,
    glGenTextures,
    glDeleteTextures,
    glBindTexture,
    glTexParameteri,
    glTexImage2D,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    gluErrorString,
};
} // namespace

MOpenGLFunctions& MOpenGLFunctions::System()
{
    return MOpenGLSystemTable;
}

constinit MOpenGLFunctions* MOpenGLFunctions::Active = &MOpenGLSystemTable;

bool MOpenGLFunctions::LoadFramebufferFunctions(void (*(*getProcAddress)(char const* name))())
{
    MOpenGLFunctions& table = MOpenGLSystemTable;
    // The loaders hand out untyped entry points; each is converted to the
    // type of its entry.
    auto load = [getProcAddress](auto& entry, char const* name)
    {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(getProcAddress(name));
        return entry != nullptr;
    };
    bool const bind = load(table.BindFramebuffer, "glBindFramebuffer");
    bool const attach = load(table.FramebufferTexture2D, "glFramebufferTexture2D");
    bool const draw = load(table.DrawBuffers, "glDrawBuffers");
    bool const check = load(table.CheckFramebufferStatus, "glCheckFramebufferStatus");
    return bind && attach && draw && check;
}

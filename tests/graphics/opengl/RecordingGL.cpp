/*
 * Free functions with OpenGL's signatures stand in for the driver: they append a Call to one
 * process-wide State, and a few also keep state there that a later call reads. Because plain
 * function pointers carry no object, the functions reach the test's scripts through
 * RecordingGL::current. The constructor resets the State and points MOpenGLFunctions::Active at
 * its own table, so code that draws through Active ends up in the log, which Calls, Texts and
 * Named then read. The destructor puts the former table and settings back and empties the State,
 * so results must be read while the object lives.
 */
#include "RecordingGL.h"

#include "opengl/MDrawerOpenGL.h"
#include "opengl/MOpenGLTexture.h"

#include <GL/glext.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace RecordingGLSupport
{
// Null outside the lifetime of a RecordingGL; the functions that use it test for that and then
// fall back to their default answer.
RecordingGL* RecordingGL::current = nullptr;

namespace
{
struct State
{
    std::vector<Call> calls;
    // Starts at 1 because OpenGL reserves texture name 0 for the default texture.
    unsigned int nextName = 1;
    // Borrowed, not copied: the caller's array is read only in DrawArrays and must still be alive
    // then.
    void const* vertexPointer = nullptr;
    int vertexStride = 0;
    void const* colourPointer = nullptr;
    int colourStride = 0;
    bool colourArray = false;
};

State& Log()
{
    static State state;
    return state;
}

void ThrowWhenAsked(char const* name)
{
    RecordingGL* r = RecordingGL::current;
    if (r != nullptr && r->throwIn == name)
    {
        // Cleared before the throw, so the same call succeeds when the code under test tries it
        // again.
        r->throwIn.clear();
        throw std::runtime_error(name);
    }
}

void Record(char const* name, std::initializer_list<double> args)
{
    // Comes before the append, so a call that throws leaves no entry in the log. Names carry no gl
    // prefix: "Clear", not "glClear".
    ThrowWhenAsked(name);
    Log().calls.push_back(Call{name, std::vector<double>(args), {}, {}, {}});
}

// A float argument widened to double would print its rounding noise: 0.1f is 0.10000000149011612
// as a double. If the value survives the trip through float, it is printed as a float, giving
// "0.1". The shortest form may be scientific, so 16384 stays "16384" but 100000 becomes "1e+05".
std::string Number(double v)
{
    char text[64];
    std::to_chars_result r;
    if (double(float(v)) == v)
        r = std::to_chars(text, text + sizeof text, float(v));
    else
        r = std::to_chars(text, text + sizeof text, v);
    // to_chars writes no terminator, so the end pointer sets the length.
    return std::string(text, r.ptr);
}

void Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    Record("Viewport", {double(x), double(y), double(w), double(h)});
}
void Scissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    Record("Scissor", {double(x), double(y), double(w), double(h)});
}
void ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    Record("ClearColor", {r, g, b, a});
}
void Clear(GLbitfield mask)
{
    Record("Clear", {double(mask)});
}
void MatrixMode(GLenum mode)
{
    Record("MatrixMode", {double(mode)});
}
void LoadIdentity()
{
    Record("LoadIdentity", {});
}
void Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    Record("Ortho", {l, r, b, t, n, f});
}
void Translatef(GLfloat x, GLfloat y, GLfloat z)
{
    Record("Translatef", {x, y, z});
}
void Enable(GLenum cap)
{
    Record("Enable", {double(cap)});
}
void Disable(GLenum cap)
{
    Record("Disable", {double(cap)});
}
void Hint(GLenum target, GLenum mode)
{
    Record("Hint", {double(target), double(mode)});
}
void TexEnvi(GLenum target, GLenum name, GLint value)
{
    Record("TexEnvi", {double(target), double(name), double(value)});
}
void EnableClientState(GLenum array)
{
    // DrawArrays consults this flag, since a colour pointer stays set while its array is disabled.
    // Other arrays are only logged.
    if (array == GL_COLOR_ARRAY)
        Log().colourArray = true;
    Record("EnableClientState", {double(array)});
}
void DisableClientState(GLenum array)
{
    if (array == GL_COLOR_ARRAY)
        Log().colourArray = false;
    Record("DisableClientState", {double(array)});
}
void BlendFunc(GLenum s, GLenum d)
{
    Record("BlendFunc", {double(s), double(d)});
}
void LineWidth(GLfloat w)
{
    Record("LineWidth", {w});
}
GLenum GetError()
{
    Record("GetError", {});
    // The query is logged first, then takes one scripted answer. With errors {1280, 1281}, three
    // calls return 1280, 1281 and GL_NO_ERROR.
    RecordingGL* r = RecordingGL::current;
    if (r == nullptr || r->errors.empty())
        return GL_NO_ERROR;
    unsigned int const e = r->errors.front();
    r->errors.pop_front();
    return e;
}
void GetIntegerv(GLenum name, GLint* values)
{
    // Writes a single zero whatever name is asked for, so values must point to at least one int.
    Record("GetIntegerv", {double(name)});
    *values = 0;
}
void Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    Record("Color4ub", {double(r), double(g), double(b), double(a)});
}
void Begin(GLenum mode)
{
    Record("Begin", {double(mode)});
}
void End()
{
    Record("End", {});
}
void Vertex2i(GLint x, GLint y)
{
    Record("Vertex2i", {double(x), double(y)});
}
void Vertex2f(GLfloat x, GLfloat y)
{
    Record("Vertex2f", {x, y});
}
void TexCoord2f(GLfloat u, GLfloat v)
{
    Record("TexCoord2f", {u, v});
}
void VertexPointer(GLint size, GLenum type, GLsizei stride, GLvoid const* pointer)
{
    Log().vertexPointer = pointer;
    Log().vertexStride = stride;
    // The address is left out of the logged arguments, as it would differ from run to run and
    // spoil text comparisons.
    Record("VertexPointer", {double(size), double(type), double(stride)});
}
void ColorPointer(GLint size, GLenum type, GLsizei stride, GLvoid const* pointer)
{
    Log().colourPointer = pointer;
    Log().colourStride = stride;
    Record("ColorPointer", {double(size), double(type), double(stride)});
}
// Copies the vertex data at the time of the call, so the caller may reuse its arrays afterwards
// without changing what was recorded.
void DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ThrowWhenAsked("DrawArrays");
    State& s = Log();
    Call call{"DrawArrays", {double(mode), double(first), double(count)}, {}, {}, {}};
    // Stride 0 means tightly packed in OpenGL, here two 4-byte floats. With first 4 and count 2,
    // the reads start at bytes 32 and 40.
    int const vStride = s.vertexStride != 0 ? s.vertexStride : 8;
    // Without a vertex pointer the loop is skipped and the call is still logged, with no vertices.
    for (int i = first; i < first + count && s.vertexPointer != nullptr; ++i)
    {
        float xy[2];
        // memcpy because vertices may sit in an interleaved byte layout that cannot be read
        // directly as a float array.
        std::memcpy(xy, static_cast<unsigned char const*>(s.vertexPointer) + std::size_t(i) * vStride, 8);
        call.vertices.push_back(xy[0]);
        call.vertices.push_back(xy[1]);
    }
    int const cStride = s.colourStride != 0 ? s.colourStride : 4;
    for (int i = first; i < first + count && s.colourArray && s.colourPointer != nullptr; ++i)
    {
        std::uint32_t word;
        // The four bytes keep their memory order, so on a little-endian machine opaque red (255,
        // 0, 0, 255) reads as 0xFF0000FF.
        std::memcpy(&word, static_cast<unsigned char const*>(s.colourPointer) + std::size_t(i) * cStride, 4);
        call.colours.push_back(word);
    }
    s.calls.push_back(std::move(call));
}
void GenTextures(GLsizei count, GLuint* names)
{
    for (int i = 0; i < count; ++i)
        names[i] = Log().nextName++;
    Record("GenTextures", {double(count)});
}
void DeleteTextures(GLsizei count, GLuint const* names)
{
    // The names follow the count as arguments, so deleting 3 and 5 reads "DeleteTextures(2, 3,
    // 5)".
    Call call{"DeleteTextures", {double(count)}, {}, {}, {}};
    for (int i = 0; i < count; ++i)
        call.args.push_back(names[i]);
    Log().calls.push_back(std::move(call));
}
void BindTexture(GLenum target, GLuint name)
{
    Record("BindTexture", {double(target), double(name)});
}
void TexParameteri(GLenum target, GLenum name, GLint value)
{
    Record("TexParameteri", {double(target), double(name), double(value)});
}
void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format,
                GLenum type, GLvoid const* pixels)
{
    Call call{"TexImage2D",
              {double(target), double(level), double(internalFormat), double(w), double(h), double(border),
               double(format), double(type)},
              {},
              {},
              {}};
    // Depends on format alone; type is logged but does not affect the size.
    int const bytesPerPixel = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    // Null pixels reserve storage without data in OpenGL, so such an upload is logged with empty
    // bytes.
    if (pixels != nullptr && w > 0 && h > 0)
    {
        auto const* p = static_cast<unsigned char const*>(pixels);
        // Reads the rows as contiguous, without padding: a 3 by 2 GL_RGB image gives 18 bytes.
        // Widening each factor first keeps the product out of int.
        call.bytes.assign(p, p + std::size_t(w) * std::size_t(h) * std::size_t(bytesPerPixel));
    }
    Log().calls.push_back(std::move(call));
}
void BindFramebuffer(GLenum target, GLuint framebuffer)
{
    Record("BindFramebuffer", {double(target), double(framebuffer)});
}
void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level)
{
    Record("FramebufferTexture2D",
           {double(target), double(attachment), double(textureTarget), double(texture), double(level)});
}
void DrawBuffers(GLsizei count, GLenum const* buffers)
{
    Call call{"DrawBuffers", {double(count)}, {}, {}, {}};
    for (int i = 0; i < count; ++i)
        call.args.push_back(buffers[i]);
    Log().calls.push_back(std::move(call));
}
GLenum CheckFramebufferStatus(GLenum target)
{
    Record("CheckFramebufferStatus", {double(target)});
    RecordingGL* r = RecordingGL::current;
    if (r == nullptr || r->framebufferStatus.empty())
        return GL_FRAMEBUFFER_COMPLETE;
    unsigned int const s = r->framebufferStatus.front();
    r->framebufferStatus.pop_front();
    return s;
}
GLubyte const* ErrorString(GLenum error)
{
    // Static because the caller receives a bare pointer; the next call overwrites the text. The
    // longest message, 15 characters plus ten digits and the terminator, fits.
    static char text[64];
    std::string const t = "recorded error " + std::to_string(error);
    std::memcpy(text, t.c_str(), t.size() + 1);
    return reinterpret_cast<GLubyte const*>(text);
}
} // namespace

// Shows name and arguments only, such as "Viewport(0, 0, 64, 64)" or "LoadIdentity()"; vertices,
// colours and bytes must be compared separately.
std::string Call::Text() const
{
    std::string text = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        text += (i != 0 ? ", " : "") + Number(args[i]);
    return text + ")";
}

RecordingGL::RecordingGL()
    : saved(MOpenGLFunctions::Active), table{Viewport,
                                             Scissor,
                                             ClearColor,
                                             Clear,
                                             MatrixMode,
                                             LoadIdentity,
                                             Ortho,
                                             Translatef,
                                             Enable,
                                             Disable,
                                             Hint,
                                             TexEnvi,
                                             EnableClientState,
                                             DisableClientState,
                                             BlendFunc,
                                             LineWidth,
                                             GetError,
                                             GetIntegerv,
                                             Color4ub,
                                             Begin,
                                             End,
                                             Vertex2i,
                                             Vertex2f,
                                             TexCoord2f,
                                             VertexPointer,
                                             ColorPointer,
                                             DrawArrays,
                                             GenTextures,
                                             DeleteTextures,
                                             BindTexture,
                                             TexParameteri,
                                             TexImage2D,
                                             BindFramebuffer,
                                             FramebufferTexture2D,
                                             DrawBuffers,
                                             CheckFramebufferStatus,
                                             ErrorString},
      savedNPOT(MDrawerOpenGL::NPOTTexturesSupported), savedMax(MDrawerOpenGL::MaxTextureSize)
{
    std::vector<unsigned int> dropped;
    // Names queued before this object existed are taken and discarded, so they do not carry over
    // into the new recording.
    MOpenGLTexture::TakeDeletedNames(dropped);
    Log() = State();
    // Active now points into this object, which is one reason it cannot be copied.
    MOpenGLFunctions::Active = &table;
    current = this;
    // Fixed values, 16384 for the size, make results independent of what ran earlier.
    MDrawerOpenGL::NPOTTexturesSupported = true;
    MDrawerOpenGL::MaxTextureSize = 1 << 14;
}

RecordingGL::~RecordingGL()
{
    std::vector<unsigned int> dropped;
    MOpenGLTexture::TakeDeletedNames(dropped);
    MOpenGLFunctions::Active = saved;
    // Set to null, not to an earlier instance, so two recordings must not overlap.
    current = nullptr;
    MDrawerOpenGL::NPOTTexturesSupported = savedNPOT;
    MDrawerOpenGL::MaxTextureSize = savedMax;
    Log() = State();
}

// Refers to the live log: further calls can invalidate its elements and Forget empties it. Use
// Named for copies that last.
std::vector<Call> const& RecordingGL::Calls() const
{
    return Log().calls;
}

// The result follows call order, not the order of names, so asking for "Enable" and "Disable"
// shows how they interleave.
std::vector<std::string> RecordingGL::Texts(std::vector<std::string> const& names) const
{
    std::vector<std::string> texts;
    for (Call const& c : Log().calls)
        if (names.empty() || std::find(names.begin(), names.end(), c.name) != names.end())
            texts.push_back(c.Text());
    return texts;
}

std::vector<Call> RecordingGL::Named(std::string const& name) const
{
    std::vector<Call> found;
    for (Call const& c : Log().calls)
        if (c.name == name)
            found.push_back(c);
    return found;
}

void RecordingGL::Forget()
{
    // Only the calls go. Array pointers, the colour flag, texture numbering and unused scripts
    // stay, so drawing can continue after setup calls are dropped.
    Log().calls.clear();
}
} // namespace RecordingGLSupport

#pragma once

#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "geometry/MRect.h"

#include <cstdint>
#include <vector>

class MAlphaMask;
class MBaseBitmap;
class MBitmap;
class MDrawerOpenGL;

// The cache between an image and the OpenGL texture that shows it. Each
// bitmap or mask owns at most one main record (its Texture), uploaded on
// first use and again only after the image's Modified flag was set; a
// bitmap's main record owns further records for parts of the bitmap (the
// areas that pattern fills and one-axis stretches tile, parts of bitmaps
// too large for one texture, and the tiles such bitmaps are drawn in),
// sorted by SourceRect.
//
// Records are made, uploaded and drawn on the painting thread with a GL
// context current. They may die anywhere (an image cleared or destroyed by
// a worker, usually without a current context), so a record never deletes
// its GL texture: its destructor queues the name, and the OpenGL drawer
// deletes the queued names at the start of its next frame. The queue and
// the list of every live record are process-wide (MGlobalsInstance) and
// guarded by MGlobalsInstance.textureLock, which any thread may take.
//
// Every GL call goes through the active function table (MOpenGL()).
class MOpenGLTexture
{
public:
    // The bits of Flags (value n is bit n).
    enum Flag
    {
        // Set when an upload was started; cleared when the image changed.
        Uploaded = 0,
        // A copy of the image's NearestWhenEnlarged flag at upload.
        NearestWhenEnlarged = 1,
        // The texture is not at the content's own size: its sides were
        // rounded up to powers of two, either padded (UsedFraction below 1)
        // or, with Repeats, resampled so that one tile fills the texture.
        // Such a texture serves only draws that ask for its form.
        PowerOfTwo = 2,
        Repeats = 3
    };

    // Makes a GL texture name and joins the list of live records.
    MOpenGLTexture();
    MOpenGLTexture(MOpenGLTexture const&) = delete;
    MOpenGLTexture& operator=(MOpenGLTexture const&) = delete;
    // Leaves the list of live records and queues Name (no GL call); the
    // sub-texture records go with it.
    virtual ~MOpenGLTexture();

    // The image's main record. For an empty image (a side of 0 or less):
    // false and nothing stored. When the image has a record and is not
    // Modified: that record, false. Otherwise Modified is cleared, the
    // image keeps its record (or gets a new one), whose SourceRect becomes
    // the whole image, its Uploaded bit cleared and its sub-textures
    // dropped: true, the caller uploads. A failure while making the record
    // gives false without a record ("MOpenGLTexture::CreateDescriptor").
    static bool CreateDescriptor(MBaseBitmap& image, MDrawerOpenGL& drawer, MOpenGLTexture** result);

    // The uploaded texture of a whole bitmap, null for an empty one. repeat
    // asks for a texture that tiles: a texture at the bitmap's own size
    // serves both (the drawer sets the wrap mode at every bind), a
    // power-of-two one only the form it was made in, so the other form is
    // kept as a sub-texture of the whole rectangle. A failed upload is
    // dropped quietly and the record returned; it is not tried again until
    // the bitmap changes.
    static MOpenGLTexture* Get(MBitmap& bitmap, MDrawerOpenGL& drawer, char repeat);
    // The texture to draw the part rect of a bitmap with: the whole
    // bitmap's when rect is the whole bitmap, or when repeat is 0 and the
    // bitmap fits one texture (rect unchanged, the caller draws the part by
    // texture coordinates); otherwise a sub-texture of exactly rect (with
    // repeat 0 rect becomes (0, 0, w - 1, h - 1) of that record). Null for
    // an empty bitmap, for a failed upload of a sub-texture, and when the
    // texture asked for does not fit one GL texture (Fits): the drawer then
    // draws the part in tiles (GetTile).
    static MOpenGLTexture* Get(MBitmap& bitmap, MRectT<int>& rect, MDrawerOpenGL& drawer, char repeat);
    // The uploaded texture of a whole mask (always power-of-two sides of at
    // least 4), null for an empty mask.
    static MOpenGLTexture* Get(MAlphaMask& mask, MDrawerOpenGL& drawer);

    // Whether one GL texture can hold an image of the size: both sides at
    // most MDrawerOpenGL::MaxTextureSize, and so their powers of two when
    // textures of any size are not supported.
    static bool Fits(MVector2DT<int> size);
    // The side of the tiles of a bitmap too large for one texture: the
    // largest power of two not above MaxTextureSize.
    static int TileSide();
    // The sub-texture of one tile cell of a bitmap (a cell of the TileSide
    // grid cut to the bitmap), made on first use without repeat and with
    // the bitmap's NearestWhenEnlarged flag; null as Get.
    static MOpenGLTexture* GetTile(MBitmap& bitmap, MRectT<int> const& cell, MDrawerOpenGL& drawer);

    // Uploads the bitmap into this record (see the steps in the .cpp);
    // throws MException from CreateFinish.
    void Create(MBitmap& bitmap, char repeat);
    // Uploads the mask as an alpha-only texture of power-of-two sides of at
    // least 4, padded by its last column and row.
    void Create(MAlphaMask& mask);
    // Throws MException "Error loading OpenGL texture: " + the GL error's
    // text when the upload failed; otherwise sets linear filtering and the
    // wrap mode (GL_REPEAT with repeat, else GL_CLAMP_TO_EDGE) and unbinds.
    void CreateFinish(char repeat);

    // Whether this record serves a draw with or without repeat.
    bool Serves(char repeat) const;

    // The names queued since the last call, oldest first, appended to
    // names; the queue is left empty.
    static void TakeDeletedNames(std::vector<unsigned int>& names);
    // The number of live records.
    static int GetLiveCount();
    // Counts every glTexImage2D upload of the cache (benchmarks and tests
    // read it to see that an unchanged frame uploads nothing).
    static long long Uploads;

    // The image this record was uploaded from (borrowed), or null.
    MBitmap* Bitmap = nullptr;
    MAlphaMask* Mask = nullptr;
    // The GL texture name.
    unsigned int Name = 0;
    std::uint8_t Flags = 0;
    // The content size in pixels and the allocated texture size.
    MVector2DT<int> Size;
    MVector2DT<int> TextureSize;
    // Size / TextureSize when the content was padded, else (1.0, 1.0): the
    // texture coordinates of the content's right and bottom edges.
    MVector2DT<double> UsedFraction = MVector2DT<double>(1.0, 1.0);
    // The part of the bitmap the record holds: the whole image for a main
    // record; (0, 0, -1, -1) when constructed.
    MRectT<int> SourceRect;
    // The sub-texture records of a main record, sorted by SourceRect (x1,
    // y1, x2, y2), then by form.
    MList<MOpenGLTexture, 0> SubTextures;
    // The image whose Texture family (its main record and that record's
    // sub-textures) this record belongs to, or null: what the global
    // release detaches, also for a main record that was never uploaded.
    MBaseBitmap* Owner = nullptr;

    bool Has(Flag flag) const { return (Flags >> flag & 1u) != 0; }
    void Set(Flag flag, bool on) { Flags = std::uint8_t(on ? Flags | 1u << flag : Flags & ~(1u << flag)); }
};

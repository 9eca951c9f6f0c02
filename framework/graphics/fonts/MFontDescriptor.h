#pragma once

#include "text/MString.h"

class MXmlStore;
struct FT_FaceRec_;

// Names one face of one font file: its full path, the face name (the
// family, followed by the style name when that is not plain regular, italic
// or bold) and the italic and bold flags. Copyable value; one thread at a
// time.
class MFontDescriptor
{
public:
    MFontDescriptor() = default;
    MFontDescriptor(MFontDescriptor const&) = default;
    MFontDescriptor& operator=(MFontDescriptor const&) = default;
    virtual ~MFontDescriptor();

    // Describes a FreeType face: throws MException "Invalid font family
    // name." for a face without family name (and then changes nothing).
    void SetFace(FT_FaceRec_* face);
    // "Path" and "Face" (loading leaves them when absent), "I" and "B"
    // (saved only when set, loaded as 0 when absent).
    void Store(MXmlStore& store);

    MStringT<60> Path;
    MStringT<60> Face;
    char Italic = 0;
    char Bold = 0;
};

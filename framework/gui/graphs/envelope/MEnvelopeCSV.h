#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "envelopes/MEnvelope.h"
#include "text/MString.h"

class MControl;
class MGraphEditor;

// The envelope's points as a CSV text file and back: one point per line,
// X and Y in the envelope's own units. Export writes "x;y" with six
// decimals and a point as decimal mark, each line ended by CR LF. Import
// takes bytes one by one as characters: LF and a zero byte end a line, CR
// is dropped wherever it stands; the separator is the line's first ";",
// else its first ",", else its first tab (a line without any gives no
// point); X is read from the text before it and Y from all the text after
// it, "," read as "." and a field that is no number as 0, then both are
// clamped into the envelope's ranges.
//
// The pure parts (Parse, Format) take no lock and touch no envelope, so
// that tests and the fuzz target call them directly. The file parts read
// or write the whole file outside the envelope's lock, and the import then
// holds it once to swap the new points in: a failing import or export
// changes nothing, neither the envelope nor the old file. GUI thread.
struct MEnvelopeCSV
{
    struct Point
    {
        double x;
        double y;
    };
    struct Range
    {
        double minX;
        double maxX;
        double minY;
        double maxY;
    };

    // The largest file and the most points an import takes; beyond them it
    // fails with an MException of its own wording.
    static constexpr long long MaximumFileSize = 64ll << 20;
    static constexpr std::size_t MaximumPointCount = 1000000;

    // The points of bytes, clamped into range, appended to points in file
    // order. Throws MException when they would be more than
    // MaximumPointCount (points then holds what came before).
    static void Parse(std::string_view bytes, Range const& range, std::vector<Point>& points);
    // One field as a number: "," read as ".", the longest beginning that
    // forms a decimal number; 0 for no number (NaN included).
    static double ReadNumber(std::string_view field);
    // The file's bytes: "{0.6};{1.6}" and CR LF per point, in order; a
    // value that rounds to zero has no minus sign.
    static std::string Format(std::vector<Point> const& points);
    static void AppendNumber(std::string& text, double value);

    // The points of the envelope (taken under its synchronizer, shared)
    // and the envelope's range.
    static std::vector<Point> GetPoints(MEnvelope& envelope);
    static Range GetRange(MEnvelope const& envelope);

    // Writes the envelope's points into path through a new file beside it
    // that replaces the old file only when whole. Throws MException.
    static void WriteFile(MStringT<60> const& path, MEnvelope& envelope);
    // Reads and parses the whole file (at most MaximumFileSize bytes).
    // Throws MException.
    static std::vector<Point> ReadFile(MStringT<60> const& path, Range const& range);
    // Puts the points into the envelope (after its old ones are removed
    // when replace is set) under one exclusive hold of its synchronizer,
    // sorted and repaired. Fires no event. Throws MException (the lock),
    // with the envelope unchanged.
    static void Apply(MEnvelope& envelope, std::vector<Point> const& points, bool replace);
    // ReadFile and Apply, then the change report (the counter advanced, the
    // change event fired with item -1 and editor as sender, the editor
    // repainted); the number of points imported.
    static int ImportFile(MStringT<60> const& path, MEnvelope& envelope, bool replace, MGraphEditor* editor);

    // The commands with their file windows over parent, run blocking
    // stand-alone and modeless inside a host (MModalRun), each acting when
    // its window closes with Ok; the run ends with parent. Export asks for
    // a file and writes it; it never changes the points. Import asks for a
    // file and the "Replace" option, reads it, runs imported (a caller
    // holding pointers into the envelope's points must take them anew) and
    // shows the number of points imported. Import answers true when it
    // changed the points before it returned (stand-alone only). Any
    // MException is shown with MShowError.
    static void Export(MControl& parent, MEnvelope& envelope);
    static bool Import(MControl& parent, MEnvelope& envelope, MGraphEditor* editor,
                       std::function<void()> imported = {});

    // The import's message: "{0} points have been imported.".
    static MStringT<60> ImportedText(int count);
};

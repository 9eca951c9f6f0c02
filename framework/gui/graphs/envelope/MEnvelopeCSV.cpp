/*
 * Moves the points of an envelope to and from CSV text, with file windows for both directions. An
 * import reads the file, splits it into lines, clamps each pair to the envelope's range and hands
 * the finished list over in one step, so a file that fails to read leaves the envelope as it was.
 * An export copies the points under the envelope's lock and formats and writes them after
 * releasing it. Failures travel as MException up to Export and Import, which show them to the
 * user.
 */
#include "graphs/envelope/MEnvelopeCSV.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "content/MContent.h"
#include "controls/MCheckBox.h"
#include "controls/MContainer.h"
#include "core/MControl.h"
#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "dialogs/MDialogs.h"
#include "files/MFileDialog.h"
#include "files/MFileFilter.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeGraphTools.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "text/MStringFormatter.h"
#include "threads/MLock.h"
#include "values/MTypeStorage.h"

namespace MEnvelopeCSVImpl
{
constexpr std::uint16_t FileWindowOptions = 62;
constexpr char const* FileWindowId = "ImportCSV";
constexpr char const* ReplaceHelp =
    "<name>Replace existing points</name> option makes the import replace the existing points. If you switch this "
    "off, the new points will be added to the current set of points.";

double Clamp(double value, double minimum, double maximum)
{
    // Gives minimum when the limits are reversed, a case std::clamp leaves undefined.
    return std::max(std::min(value, maximum), minimum);
}

// The first index of c in line, or npos.
std::size_t Find(std::string const& line, char c)
{
    return line.find(c);
}

void ParseLine(std::string const& line, MEnvelopeCSV::Range const& range, std::vector<MEnvelopeCSV::Point>& points)
{
    // The semicolon is looked for first so that decimal commas survive: "1,5;2,5" gives 1.5 and
    // 2.5, while "1,2" splits at its comma into 1 and 2. A line with none of the separators, such
    // as a blank one, is skipped.
    std::size_t separator = Find(line, ';');
    if (separator == std::string::npos)
        separator = Find(line, ',');
    if (separator == std::string::npos)
        separator = Find(line, '\t');
    if (separator == std::string::npos)
        return;
    // Tested after the separator search, so skipped lines do not count toward the limit, and a
    // file with exactly the maximum number of points still loads.
    if (points.size() >= MEnvelopeCSV::MaximumPointCount)
        throw MException(MStringFormatter(MStringT<60>("The file holds more than {0} points and cannot be imported."))
                             .arg(static_cast<std::int32_t>(MEnvelopeCSV::MaximumPointCount))
                             .GetString());
    std::string_view const whole(line);
    double const x = MEnvelopeCSV::ReadNumber(whole.substr(0, separator));
    // The second field runs to the end of the line, and reading stops where the number ends:
    // "1;2;3" gives x = 1 and y = 2, and the third column is ignored.
    double const y = MEnvelopeCSV::ReadNumber(whole.substr(separator + 1));
    points.push_back({Clamp(x, range.minX, range.maxX), Clamp(y, range.minY, range.maxY)});
}

} // namespace MEnvelopeCSVImpl

double MEnvelopeCSV::ReadNumber(std::string_view field)
{
    // The common field (a digit, a minus sign or a point first, no comma)
    // reads the same through from_chars, which takes the longest decimal
    // beginning too; the rest (white space, "+", decimal commas, values out
    // of the double range, what from_chars does not take as a number, such
    // as ".inf") goes through GetDouble, which reads "," as ".".
    if (!field.empty() && field.find(',') == std::string_view::npos)
    {
        char const first = field.front();
        if ((first >= '0' && first <= '9') || first == '-' || first == '.')
        {
            double value = 0.0;
            auto const result = std::from_chars(field.data(), field.data() + field.size(), value);
            // A field such as "-nan" begins with a minus and is accepted by from_chars, hence the
            // test. Zero replaces it because clamping to the range could not be relied on to
            // remove it.
            if (result.ec == std::errc())
                return std::isnan(value) ? 0.0 : value;
        }
    }
    // The field is copied to end it (a zero byte never reaches a field).
    std::string const copy(field);
    double const value = MStringT<60>(copy.c_str()).GetDouble();
    return std::isnan(value) ? 0.0 : value;
}

void MEnvelopeCSV::Parse(std::string_view bytes, Range const& range, std::vector<Point>& points)
{
    std::string line;
    bool pending = false;
    for (char const c : bytes)
    {
        // Both a line feed and a zero byte end a line. Carriage returns are dropped wherever they
        // stand, so files with CR LF and with LF read the same.
        if (c == '\n' || c == '\0')
        {
            MEnvelopeCSVImpl::ParseLine(line, range, points);
            line.clear();
            pending = false;
        }
        else if (c != '\r')
        {
            line.push_back(c);
            pending = true;
        }
    }
    // Handles a last line that has no line end. Points are appended to what the caller passed in,
    // and those added before a throw stay there.
    if (pending)
        MEnvelopeCSVImpl::ParseLine(line, range, points);
}

void MEnvelopeCSV::AppendNumber(std::string& text, double value)
{
    // Large enough for any finite double: up to 309 digits before the point, six after it, the
    // point and a sign make 317 characters.
    char buffer[400];
    // to_chars ignores the locale, so the decimal sign is a point on every system. It writes no
    // ending zero; result.ptr marks the end.
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    char const* begin = buffer;
    if (buffer[0] == '-' && std::all_of(buffer + 1, result.ptr, [](char c) { return c == '0' || c == '.'; }))
        ++begin; // -0.0000004 is written 0.000000
    text.append(begin, static_cast<std::size_t>(result.ptr - begin));
}

std::string MEnvelopeCSV::Format(std::vector<Point> const& points)
{
    std::string text;
    // An estimate that avoids most regrowth: "0.500000;0.250000" with its line end takes 19 bytes.
    // Longer numbers just make the string grow.
    text.reserve(points.size() * 20);
    for (Point const& point : points)
    {
        AppendNumber(text, point.x);
        text.push_back(';');
        AppendNumber(text, point.y);
        text.append("\r\n");
    }
    return text;
}

std::vector<MEnvelopeCSV::Point> MEnvelopeCSV::GetPoints(MEnvelope& envelope)
{
    std::vector<Point> points;
    // Held for the whole copy so that the count and the points belong together. It is released on
    // return, before any file work starts.
    MLockerT<0> const locker(envelope.synchronizer);
    points.reserve(static_cast<std::size_t>(envelope.items.GetCount()));
    for (int i = 0; i < envelope.items.GetCount(); ++i)
        points.push_back({envelope.items.Point(i).x, envelope.items.Point(i).y});
    return points;
}

MEnvelopeCSV::Range MEnvelopeCSV::GetRange(MEnvelope const& envelope)
{
    return {envelope.minX, envelope.maxX, envelope.minY, envelope.maxY};
}

void MEnvelopeCSV::WriteFile(MStringT<60> const& path, MEnvelope& envelope)
{
    // The text is complete before the file is opened, and Commit is reached just when Write has
    // not thrown.
    std::string const text = Format(GetPoints(envelope));
    MAtomicFileStream file(path);
    file.Write(text.data(), static_cast<long long>(text.size()));
    file.Commit();
}

std::vector<MEnvelopeCSV::Point> MEnvelopeCSV::ReadFile(MStringT<60> const& path, Range const& range)
{
    MFileStream file(path, MOpenModes(MStream::OpenRead));
    long long const size = file.GetSize();
    // Checked before the buffer is allocated, so an oversized file costs no memory. The shift
    // turns bytes into MiB for the message.
    if (size > MaximumFileSize)
        throw MException(MStringFormatter(MStringT<60>("The file is larger than {0} MiB and cannot be imported."))
                             .arg(static_cast<std::int32_t>(MaximumFileSize >> 20))
                             .GetString());
    std::string bytes(static_cast<std::size_t>(std::max(size, 0ll)), '\0');
    long long done = 0;
    while (done < size)
    {
        // A read may deliver less than asked for, so the loop continues from done until the size
        // is reached or nothing more comes.
        long long const got = file.Read(bytes.data() + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    // Cuts off the part of the buffer that was not filled when the file ended early.
    bytes.resize(static_cast<std::size_t>(done));
    std::vector<Point> points;
    Parse(bytes, range, points);
    return points;
}

void MEnvelopeCSV::Apply(MEnvelope& envelope, std::vector<Point> const& points, bool replace)
{
    // The new list is built apart from the envelope, which is touched just by the final swap. With
    // replace false the existing points are kept and these are added.
    MEnvelope::PointList fresh;
    fresh.AllocateSpecific(static_cast<int>(points.size()));
    for (Point const& point : points)
        MEnvelopeGraphTools::AppendPoint(fresh, point.x, point.y);
    MEnvelopeGraphTools::SwapInPoints(envelope, fresh, replace);
}

int MEnvelopeCSV::ImportFile(MStringT<60> const& path, MEnvelope& envelope, bool replace, MGraphEditor* editor)
{
    // Reading comes first because it can throw; the envelope is changed and reported only after
    // the whole file has been parsed. The result counts the points read, not those the envelope
    // holds afterwards.
    std::vector<Point> const points = ReadFile(path, GetRange(envelope));
    Apply(envelope, points, replace);
    MEnvelopeGraphTools::Report(envelope, editor, editor);
    return static_cast<int>(points.size());
}

MStringT<60> MEnvelopeCSV::ImportedText(int count)
{
    return MStringFormatter(MStringT<60>("{0} points have been imported."))
        .arg(static_cast<std::int32_t>(count))
        .GetString();
}

void MEnvelopeCSV::Export(MControl& parent, MEnvelope& envelope)
{
    namespace I = MEnvelopeCSVImpl;
    try
    {
        // The window borrows its filter: the run keeps it as long as the
        // window. The run ends with parent.
        auto const filter = std::make_shared<MFileFilter>();
        filter->Add(MStringT<60>("CSV files"), MStringT<60>("csv"));
        // The callback holds parent and envelope by reference, so both must still exist when the
        // window closes.
        MModalRun::Open(parent,
                        std::make_unique<MFileDialog>(parent, MStringT<60>(I::FileWindowId), 1,
                                                      MStringT<60>("Export a CSV file"), *filter, MStringT<60>("/"),
                                                      I::FileWindowOptions),
                        [&parent, &envelope, filter](MFileDialog& closed)
                        {
                            if (closed.ModalResult != MModalValue::Ok)
                                return;
                            // The callback may run after Export has returned, when the outer
                            // handler is gone, so it catches its own errors.
                            try
                            {
                                WriteFile(closed.GetFilePath(), envelope);
                            }
                            catch (MException const& exception)
                            {
                                MEnvelopeGraphTools::ShowError(parent, exception);
                            }
                        });
    }
    catch (MException const& exception)
    {
        MEnvelopeGraphTools::ShowError(parent, exception);
    }
}

bool MEnvelopeCSV::Import(MControl& parent, MEnvelope& envelope, MGraphEditor* editor, std::function<void()> imported)
{
    namespace I = MEnvelopeCSVImpl;
    // Shared with the callback, which may set it after this function has returned. The result is
    // therefore true just when the import finished before the return; a caller that must hear of a
    // later one passes imported.
    auto const changed = std::make_shared<bool>(false);
    try
    {
        // The window borrows its filter and the option's storage: the run
        // keeps both as long as the window. The run ends with parent.
        auto const filter = std::make_shared<MFileFilter>();
        filter->Add(MStringT<60>("CSV files"), MStringT<60>("csv;txt"));
        // Starts at 1, so replacing is the default. The check box works on this storage, and the
        // callback reads it once the window closes.
        auto const replace = std::make_shared<char>(1);
        auto dialog =
            std::make_unique<MFileDialog>(parent, MStringT<60>(I::FileWindowId), 0, MStringT<60>("Import a CSV file"),
                                          *filter, MStringT<60>("/"), I::FileWindowOptions);
        auto* const box = new MCheckBox(*dialog->CustomArea, MStringT<60>("Replace"),
                                        MContent("Replace existing points", MSet<char>(MEnvelopeGraphTools::TextFlags)),
                                        MTypeStorage<char, char>(replace.get()));
        box->Help = MStringT<60>(I::ReplaceHelp);
        // The option lives for this import only.
        box->Set(MControl::WindowFlag::EnableSaveState, false);
        (new MLayoutTop(*dialog->CustomArea))->Add(*box);
        MModalRun::Open(
            parent, std::move(dialog),
            [&parent, &envelope, editor, filter, replace, changed, imported = std::move(imported)](MFileDialog& closed)
            {
                if (closed.ModalResult != MModalValue::Ok)
                    return;
                try
                {
                    int const count = ImportFile(closed.GetFilePath(), envelope, *replace != 0, editor);
                    *changed = true;
                    // An empty function would throw when called, so it is tested first. It runs
                    // before the message appears and after changed is set, so an MException thrown
                    // from it does not undo the result.
                    if (imported)
                        imported();
                    MShowInfo(parent, MContent(ImportedText(count), MSet<char>(MEnvelopeGraphTools::TextFlags)),
                              MStringT<60>());
                }
                catch (MException const& exception)
                {
                    MEnvelopeGraphTools::ShowError(parent, exception);
                }
            });
    }
    catch (MException const& exception)
    {
        MEnvelopeGraphTools::ShowError(parent, exception);
    }
    return *changed;
}

// The unit-name callbacks of the graph editor's axes, all in one place.
#include "graphs/MGraphEditor.h"

#include "text/MLocale.h"
#include "text/MStringFormatter.h"

#include <cmath>

MStringT<60> MGraphEditor::PercentsUnitNameCallback(MGraphEditor*, double value)
{
    return Locale.PercentsToString(value);
}

MStringT<60> MGraphEditor::VolumeUnitNameCallback(MGraphEditor*, double value)
{
    // The axis value is the square root of the volume handed to the formatter, so a position of
    // 0.5 is shown as the text of 0.25.
    return MVOLUMETOSTRING(value * value);
}

MStringT<60> MGraphEditor::NumberUnitNameCallback(MGraphEditor*, double value)
{
    MStringT<60> text;
    text.InitializeFloat(value, char(2));
    return text;
}

MStringT<60> MGraphEditor::GainUnitNameCallback(MGraphEditor*, double value)
{
    return MStringFormatter(MStringT<60>("{+0.2} dB")).arg(value).GetString();
}

MStringT<60> MGraphEditor::VolumeLUUnitNameCallback(MGraphEditor*, double value)
{
    MStringT<60> text;
    text.InitializeFloat(value, char(2));
    text << MStringT<60>(" LU");
    return text;
}

MStringT<60> MGraphEditor::LogFrequencyUnitNameCallback(MGraphEditor*, double value)
{
    // The axis runs in log10 of the frequency: a value of 3 is formatted as 1000, and equal
    // distances on the axis are equal frequency ratios.
    return MFREQUENCYTOSTRING(std::pow(10.0, value));
}

MStringT<60> MGraphEditor::TimeMSUnitNameCallback(MGraphEditor*, double value)
{
    return Locale.TimeToStringMS(value);
}

MStringT<60> MGraphEditor::LogFrequencyWithNotePositionNameCallback(MGraphEditor* editor,
                                                                    MVector2DT<double> const& position)
{
    // Only x is logarithmic here. The y coordinate goes on unchanged to the editor's own Y unit
    // text.
    double const frequency = std::pow(10.0, position.x);
    MStringT<60> text = MFREQUENCYTOSTRING(frequency);
    text << MStringT<60>("\n") << MFREQUENCYTOSTRINGASNOTEWITHCENTS(frequency);
    // The two frequency lines need no editor. With a null one the text ends after the note line
    // instead of getting a third line.
    if (editor != nullptr)
        text << MStringT<60>("\n") << editor->GetYUnitText(position.y);
    return text;
}

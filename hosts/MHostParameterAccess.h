#pragma once

#include "core/MAudioPlugin.h"
#include "events/MTryLocker.h"
#include "parameters/MParameter.h"

// Runs body on parameter index of the plug-in's host list under the list's
// lock taken without waiting: the road of every adapter's value, text and
// name queries, which must never make a host thread (or the audio thread)
// wait. Answers false, without running body, when the lock is busy or index
// is not a parameter of both the host list and the registry.
template <class Body>
bool MWithHostParameter(MAudioPlugin* plugin, int index, Body&& body)
{
    if (plugin == nullptr || index < 0)
        return false;
    MTryLocker lock(plugin->GetParameterAccessSynchronizer());
    if (!lock.IsHolding() || index >= plugin->GetParameterCount() || index >= plugin->GetAutomationCount())
        return false;
    MParameter* parameter = plugin->GetAutomaton(index).parameter;
    if (parameter == nullptr)
        return false;
    body(*parameter);
    return true;
}

// The text without blanks at either end.
inline MStringT<60> MHostTrimmedText(MStringT<60> const& text)
{
    int from = 0;
    int to = text.GetLength();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.GetSubString(from, to - from);
}

// Whether a text begins with a number: a sign, then a digit or a point
// before a digit. "inf", "nan" and words do not.
inline bool MHostTextStartsWithNumber(MStringT<60> const& text)
{
    int i = 0;
    if (i < text.GetLength() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    auto digit = [&](int at)
    {
        return at < text.GetLength() && text[at] >= u'0' && text[at] <= u'9';
    };
    return digit(i) || (i < text.GetLength() && text[i] == u'.' && digit(i + 1));
}

// Whether two texts are equal, letter case and diacritics ignored.
inline bool MHostTextsMatch(MStringT<60> const& a, MStringT<60> const& b)
{
    return a.GetLength() == b.GetLength() && MStringT<60>::CompareStrings(a, 0, b, 0, a.GetLength()) == 0;
}

// Whether a parameter can read a text a host hands over: one that begins
// with a number, or one of the texts the parameter shows for its discrete
// values (a switch's "On", a bank's name). Anything else (an empty text, a
// word it never shows) it cannot: its parse would answer some ratio for
// it all the same.
inline bool MHostParameterReadsText(MParameter& parameter, MStringT<60> const& text)
{
    MStringT<60> const trimmed = MHostTrimmedText(text);
    if (trimmed.GetLength() == 0)
        return false;
    if (MHostTextStartsWithNumber(trimmed))
        return true;
    int const values = parameter.GetParameterValueCount();
    for (int k = 0; values >= 2 && k < values && k < 1024; ++k)
        if (MHostTextsMatch(
                MHostTrimmedText(parameter.GetParameterValueTextFrom01(static_cast<double>(k) / (values - 1))),
                trimmed))
            return true;
    return false;
}

#pragma once

#include "text/MString.h"

// The steps that turn a late generator's "Algorithm" text into the text the
// network compiler reads, and the status text the editor shows. Pure
// functions of their arguments; any thread.
namespace MLateAlgorithmText
{
// The text with every "$1", then every "$2", then every "$3" replaced by
// the user parameter written with four decimals ("-0.2500"; magnitudes
// below 0.000001 as "0.0000").
MStringT<60> SubstituteUserParameters(MStringT<60> text, double const (&parameters)[3]);

// The text with each span from "{" to the next "}" replaced in place by the
// value of the expression between them, written with four decimals; the
// expressions see no variables. Throws MException with the evaluator's
// message for a faulty expression (an unmatched "{" holds an empty one),
// and for a result that is not a finite number.
MStringT<60> EvaluateEmbeddedExpressions(MStringT<60> const& text);

// Both steps in order: what the compiler gets.
MStringT<60> Prepare(MStringT<60> const& text, double const (&parameters)[3]);

// "Status: <cgreen>Ok" for an empty message, else "Status: <cred>" and it.
MStringT<60> FormatStatus(MStringT<60> const& message);

// Whole texts equal when letter case and diacritics are ignored.
bool SameText(MStringT<60> const& a, MStringT<60> const& b) noexcept;
} // namespace MLateAlgorithmText

/*
 * Turns a multiparameter's ratio into display text and typed text back into a ratio, and also
 * supplies its help, host identifier, value count and automation entries. GetRatioText and
 * ParseRatioText both branch on the mode first and the value mode second, so a change to one
 * format usually needs its counterpart in the other. Text by first parameter is delegated to the
 * target of link 0, found through the owner's automation list. GetValueCount decides which
 * multiparameters count as stepped, and the preset code rounds by its answer.
 */
#include "modulation/MMultiParameter.h"

#include "containers/MAlgorithms.h"
#include "runtime/MGlobals.h"
#include "text/MLocale.h"
#include "text/MStringFormatter.h"
#include "values/MValueEditorPickers.h"

#include <cmath>

namespace
{
// Serves as the floor that keeps logarithms and ratios away from zero, and as the tolerance of
// comparisons and searches.
constexpr double TextTiny = 1e-10;

double ClampUnitText(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Looks at the first character alone: "-6 dB" and even "-x" pass, while ".5" and a text with a
// leading blank don't.
bool StartsWithNumber(MStringT<60> const& text)
{
    if (text.IsEmpty())
        return false;
    MChar const c = text[0];
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+';
}

// The text after a bank name's leading number ("100 Hz" gives " Hz").
MStringT<60> UnitOf(MStringT<60> const& text)
{
    // The blank before the unit stays in the result, so the caller adds none; a name made of
    // digits alone gives an empty unit.
    int i = 0;
    while (i < text.GetLength())
    {
        MChar const c = text[i];
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            break;
        ++i;
    }
    return text.GetSubString(i, text.GetLength() - i);
}

MStringT<60> Number(double v, int decimals)
{
    MStringT<60> text;
    text.InitializeFloat(v, static_cast<char>(decimals));
    return text;
}
} // namespace

// Indices past the end wrap round, which labels the cyclic return to the start: with 4 names, bank
// 4 shows the name of bank 0. A negative index or an empty list gives an empty text.
MStringT<60> MAudioPlugin::MMultiParameter::BankName(int bank) const
{
    if (bank < 0 || bankNames.GetCount() == 0)
        return MStringT<60>();
    return bankNames[bank % bankNames.GetCount()];
}

// No owner, an index outside the automation list or an entry without a parameter gives an empty
// text; TargetParse answers 0 in the same cases.
MStringT<60> MAudioPlugin::MMultiParameter::TargetText(int targetIndex, double ratio)
{
    if (owner == nullptr || targetIndex < 0 || targetIndex >= owner->GetAutomationCount())
        return MStringT<60>();
    MParameter* const target = owner->GetAutomaton(targetIndex).parameter;
    return target != nullptr ? target->GetParameterValueTextFrom01(ratio) : MStringT<60>();
}

double MAudioPlugin::MMultiParameter::TargetParse(int targetIndex, MStringT<60> const& text)
{
    if (owner == nullptr || targetIndex < 0 || targetIndex >= owner->GetAutomationCount())
        return 0.0;
    MParameter* const target = owner->GetAutomaton(targetIndex).parameter;
    return target != nullptr ? target->ParseParameterValueText(text) : 0.0;
}

// Splits a position into the bank below, the way to the next one and the nearest bank: 2.7 gives
// 2, 0.7 and 3. It reads link 0, so callers check first that there is one.
double MAudioPlugin::MMultiParameter::BankValueAt(double position)
{
    int const bank = static_cast<int>(position);
    return GetValueInBanksMode(GetItem(0), bank, position - bank, static_cast<int>(std::nearbyint(position)));
}

// ---------------------------------------------------------------------------
// value to text

MStringT<60> MAudioPlugin::MMultiParameter::GetRatioText(double r)
{
    // The guard's key is this object's address plus 1, while ParseRatioText uses plus 2, so the
    // two don't block each other. By first parameter, the text comes from a target parameter; if
    // that leads back here, the plain percentage ends the recursion.
    ThreadGuard guard(reinterpret_cast<char const*>(this) + 1);
    if (!guard.entered)
        return Locale.PercentsToString(r);
    r = Snap(r);
    // A switch shows what an on/off value does.
    if (mode == MMultiParameterMode::Switch)
        return MStringT<60>(r >= 0.5 ? "On" : "Off");
    if (mode != MMultiParameterMode::Banks)
    {
        switch (valueMode)
        {
        case MMultiParameterValueMode::PercentsBipolar:
            // Maps 0..1 to -1..1, so 0.25 becomes -0.5 and reads as minus 50 percent.
            return Locale.PercentsToStringPlus(2.0 * r - 1.0);
        case MMultiParameterValueMode::ByFirstParameter:
            if (GetCount() < 1)
                return Locale.PercentsToString(r);
            return TargetText(GetItem(0).targetIndex, GetValueAt(r));
        default:
            return Locale.PercentsToString(r);
        }
    }
    // The product r * n is a position counted in banks: with a span of 3, r = 0.5 lies at 1.5,
    // halfway between banks 1 and 2.
    double const n = SpanOfBanks();
    switch (valueMode)
    {
    case MMultiParameterValueMode::PercentsBipolar:
        return Locale.PercentsToStringPlus(2.0 * r - 1.0);
    case MMultiParameterValueMode::ByFirstParameter:
        if (GetCount() < 1)
            return Locale.PercentsToString(r);
        return TargetText(GetItem(0).targetIndex, BankValueAt(r * n));
    case MMultiParameterValueMode::ByBankName:
    {
        int const k = static_cast<int>(std::nearbyint(r * n));
        return BankName(k < 0 ? 0 : k);
    }
    case MMultiParameterValueMode::ByBankNamesWithPercents:
    {
        double const p = r * n;
        int i = static_cast<int>(p);
        double f = p - i;
        // Within a thousandth of a bank the bare name is shown: 1.9995 moves up to bank 2 with f =
        // 0. Position 1.25 gives 75% of bank 1 and 25% of bank 2.
        if (f > 0.999)
        {
            ++i;
            f = 0.0;
        }
        MStringT<60> const a = BankName(i);
        if (f < 0.001)
            return a;
        return MStringFormatter(MStringT<60>("{0}% {1}, {2}% {3}"))
            .arg(static_cast<int>(std::nearbyint(100.0 - 100.0 * f)))
            .arg(a)
            .arg(static_cast<int>(std::nearbyint(100.0 * f)))
            .arg(BankName(i + 1))
            .GetString();
    }
    case MMultiParameterValueMode::ByBankNameInterpolated:
    case MMultiParameterValueMode::ByBankNameInterpolatedLog:
    {
        int const nearest = static_cast<int>(std::nearbyint(r * n));
        MStringT<60> const plain = BankName(nearest < 0 ? 0 : nearest);
        if (allowSteppedContinuous && stepCount.GetInt() < 2)
            return plain;
        double const p = r * n;
        int i = static_cast<int>(p);
        // With 4 banks and names, p = 4 is held at bank 3, which makes f = 1; BankName(4) wraps to
        // the first name, so the result is the first bank's number.
        if (i > bankCount - 1)
            i = bankCount - 1;
        if (i < 0)
            i = 0;
        double const f = p - i;
        MStringT<60> const a = BankName(i);
        MStringT<60> const b = BankName(i + 1);
        // Interpolation needs a number at both ends; between "100 Hz" and "Off" the nearest name
        // is shown instead.
        if (!StartsWithNumber(a) || !StartsWithNumber(b))
            return plain;
        double const x = a.GetDouble();
        double const y = b.GetDouble();
        double v;
        if (valueMode == MMultiParameterValueMode::ByBankNameInterpolated)
            v = x + (y - x) * f;
        else
        {
            // Interpolates by ratio: halfway from 100 to 10000 gives 100 * 100^0.5 = 1000. Ends at
            // or below zero are raised to TextTiny, since the power needs a positive base and the
            // division a divisor other than zero.
            double const x1 = std::fmax(x, TextTiny);
            v = x1 * std::pow(std::fmax(y, TextTiny) / x1, f);
        }
        double const magnitude = std::fabs(v);
        MStringT<60> text;
        // The plus follows the style of the names: between "-6 dB" and "+6 dB", f = 0.75 gives 3
        // with a plus, while the middle, 0, gets none.
        if (v > 0.0001 && (a[0] == u'+' || b[0] == u'+'))
            text << "+";
        // Decimals shrink as the size grows: two below 100, one from 100, none from 1000, whatever
        // the sign. The unit is taken from the lower bank's name.
        text << Number(v, magnitude >= 1000.0 ? 0 : (magnitude >= 100.0 ? 1 : 2));
        text << UnitOf(a);
        return text;
    }
    case MMultiParameterValueMode::ByBankNumber:
        // Bank numbers are shown from 1, so position 1.5 reads as 2.5; ParseRatioText subtracts
        // the 1 again.
        return Number(r * n + 1.0, 2);
    default:
        return Locale.PercentsToString(r);
    }
}

// ---------------------------------------------------------------------------
// text to value

double MAudioPlugin::MMultiParameter::ParseRatioText(MStringT<60> const& t)
{
    ThreadGuard guard(reinterpret_cast<char const*>(this) + 2);
    if (!guard.entered)
        return 0.0;
    double const number = t.GetDouble();
    // A switch reads the texts it shows, and any number but 0 as on.
    if (mode == MMultiParameterMode::Switch)
    {
        // The length is tested first, so a longer word that merely begins with "Off" or "On"
        // doesn't match and goes to the number test.
        if (t.GetLength() == 3 && MStringT<60>::CompareStrings(t, 0, MStringT<60>("Off"), 0, 3) == 0)
            return 0.0;
        if (t.GetLength() == 2 && MStringT<60>::CompareStrings(t, 0, MStringT<60>("On"), 0, 2) == 0)
            return 1.0;
        return number != 0.0 ? 1.0 : 0.0;
    }
    if (mode == MMultiParameterMode::Banks)
    {
        double const n = SpanOfBanks();
        // One bank without cyclic mode spans nothing: every text is bank 0.
        auto ofBank = [n](double position)
        {
            return n > 0.0 ? position / n : 0.0;
        };
        switch (valueMode)
        {
        case MMultiParameterValueMode::ByBankNamesWithPercents:
        case MMultiParameterValueMode::ByBankNumber:
            // With a span of 4, the number 3 gives (3 - 1) / 4 = 0.5, while 0 gives -0.25 and is
            // held at 0.
            return ClampUnitText(ofBank(number - 1.0));
        case MMultiParameterValueMode::ByBankName:
        {
            int best = 0;
            int bestScore = 0;
            for (int i = 0; i < bankNames.GetCount(); ++i)
            {
                int const score = bankNames[i].GetSimilarity_SubStringsT(t);
                // Only a higher score replaces the best, so the first of equally similar names
                // wins, and a text similar to none gives bank 0.
                if (score > bestScore)
                {
                    best = i;
                    bestScore = score;
                }
            }
            return ofBank(best);
        }
        case MMultiParameterValueMode::ByBankNameInterpolated:
        case MMultiParameterValueMode::ByBankNameInterpolatedLog:
        {
            bool const log = valueMode == MMultiParameterValueMode::ByBankNameInterpolatedLog;
            // The first pair that encloses the number wins. With names 10, 20 and 40 and the
            // number 30, the first pair gives h = 2 and is passed over; the second gives 0.5,
            // which is position 1.5.
            for (int i = 0; i + 1 < bankCount && i + 1 < bankNames.GetCount(); ++i)
            {
                MStringT<60> const& a = bankNames[i];
                MStringT<60> const& b = bankNames[i + 1];
                if (!StartsWithNumber(a) || !StartsWithNumber(b))
                    continue;
                double const x = a.GetDouble();
                double const y = b.GetDouble();
                double h;
                if (log)
                {
                    double const x1 = std::fmax(x, TextTiny);
                    // Undoes the ratio interpolation of GetRatioText: 1000 between 100 and 10000
                    // gives log 10 / log 100 = 0.5. Equal neighbours make the divisor 0, and the
                    // isfinite test below drops the result.
                    h = std::log(std::fmax(number, TextTiny) / x1) / std::log(std::fmax(y, TextTiny) / x1);
                }
                else
                {
                    // Equal neighbours hold no position between them.
                    if (std::fabs(y - x) < 1e-8)
                        continue;
                    h = (number - x) / (y - x);
                }
                // The small margin lets a number that equals a bank's own match despite rounding;
                // the clamp then removes any overshoot at the ends of the range.
                if (std::isfinite(h) && h >= -TextTiny && h <= 1.0000000001)
                    return ClampUnitText(ofBank(i + h));
            }
            // No pair encloses the number, so the switch after this block reads it as a
            // percentage: 50 gives 0.5.
            break;
        }
        case MMultiParameterValueMode::ByFirstParameter:
        {
            if (GetCount() < 1)
                break;
            MMultiParameterItem& first = GetItem(0);
            double c = TargetParse(first.targetIndex, t);
            if (first.IsShapeEnabled())
            {
                auto curve = [&first](double x)
                {
                    return first.ApplyShape(x);
                };
                // The parsed value is what the target shows after shaping, while the table holds
                // values before it, so the shape is inverted by search. That relies on the curve
                // running in one direction between 0 and 1.
                c = MAlgorithms::BinarySearchFunction(c, 0.0, 1.0, curve, TextTiny, TextTiny);
            }
            if (bankCount >= 2)
                for (int i = 0; i + 1 < bankCount; ++i)
                {
                    double const a = first.table[i];
                    double const b = first.table[i + 1];
                    // The table may fall as well as rise, hence the minimum and maximum. From 0.2
                    // to 0.6, c = 0.3 gives h = 0.25; a flat segment takes its start, which avoids
                    // dividing by zero.
                    if (std::fmin(a, b) - TextTiny <= c && c <= std::fmax(a, b) + TextTiny)
                    {
                        double const h = std::fabs(b - a) < TextTiny ? 0.0 : (c - a) / (b - a);
                        return ClampUnitText(ofBank(i + h));
                    }
                }
            // Without an enclosing segment the same value mode is handled again by the switch
            // below, which searches the whole output curve instead of the table.
            break;
        }
        default:
            break;
        }
    }
    switch (valueMode)
    {
    case MMultiParameterValueMode::PercentsBipolar:
        // The inverse of the bipolar display: -50 gives 0.25 and 0 gives 0.5.
        return number * 0.005 + 0.5;
    case MMultiParameterValueMode::ByFirstParameter:
        if (GetCount() >= 1)
        {
            double const c = TargetParse(GetItem(0).targetIndex, t);
            auto output = [this](double x)
            {
                return GetValueAt(x);
            };
            return MAlgorithms::BinarySearchFunction(c, 0.0, 1.0, output, TextTiny, TextTiny);
        }
        return number * 0.01;
    default:
        return number * 0.01;
    }
}

void MAudioPlugin::MMultiParameter::CustomizeTextEditor(MEditTextDialog& dialog)
{
    MStringT<60> const text = parameter.value.GetText();
    MStringT<60> unit;
    // The unit is whatever follows the last blank, so "250 ms" gives "ms". Without a blank the
    // unit stays empty and no picker is added.
    int const blank = text.SearchFromEndT(MStringT<60>(" "), text.GetLength() - 1);
    if (!text.IsEmpty() && blank >= 0)
        unit = text.GetSubString(blank + 1, text.GetLength() - blank - 1);
    MValueEditorPickers* const pickers = MValueEditorPickers::Installed.Get();
    if (text.GetLength() > 3 && unit == MStringT<60>("ms") && pickers != nullptr)
        pickers->AddTimePicker(dialog);
    bool frequency = unit == MStringT<60>("kHz");
    if (!frequency && unit == MStringT<60>("Hz"))
    {
        // Hz needs a plain whole part of at least 20: "440 Hz" qualifies, while "5 Hz", "12.5 Hz"
        // and "-30 Hz" don't. Reading stops once the number reaches a million, so a long row of
        // digits can't overflow it.
        int i = text.GetLength() > 0 && text[0] == u'-' ? 1 : 0;
        int const digits = i;
        long long v = 0;
        while (i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9' && v < 1000000)
            v = v * 10 + (text[i++] - u'0');
        frequency = i > digits && digits == 0 && v >= 20;
    }
    if (frequency && pickers != nullptr)
        pickers->AddFrequencyPicker(dialog, 20.0, 20000.0);
}

// ---------------------------------------------------------------------------
// help, host identifier, value count

MStringT<60> MAudioPlugin::MMultiParameter::GetHelpMessage()
{
    MStringT<60> text = info;
    if (editorMode == MMultiParameterEditorMode::Order || editorMode == MMultiParameterEditorMode::OrderBig)
    {
        // For the order editors the part before the first opening angle bracket isn't help and is
        // cut off; info without such a bracket gives no help at all.
        int const open = text.SearchT(MStringT<60>("<"), 0);
        if (open < 0)
            return MStringT<60>();
        text.Delete(0, open);
    }
    // After a leading "#" the rest is a key to the documentation, and the loaded text goes through
    // the same steps below as a directly written one.
    if (text.GetLength() > 0 && text[0] == u'#')
        text = MGlobalsInstance.LoadDocumentation(text.GetSubString(1, text.GetLength() - 1));
    // Text with both angle brackets is taken as markup and returned unchanged; in other text a
    // paragraph tag replaces each line break.
    if (text.SearchT(MStringT<60>("<"), 0) >= 0 && text.SearchT(MStringT<60>(">"), 0) >= 0)
        return text;
    text.ReplaceAllT(MChar(u'\n'), MStringT<60>("<p>"));
    return text;
}

MStringT<60> MAudioPlugin::MMultiParameter::MParameterMultiParameter::GetHelpMessage()
{
    return owner != nullptr ? owner->GetHelpMessage() : MStringT<60>();
}

bool MAudioPlugin::MMultiParameter::MParameterMultiParameter::HasParameterIDForHost()
{
    return owner != nullptr && !owner->name.IsEmpty();
}

// Name "Cutoff" in group "Filter" gives "Filter -> Cutoff" for the host and "Cutoff (Filter)"
// otherwise. A name starting with "*" has no identifier in the second form but keeps the first.
// Renaming or regrouping changes the identifier.
MStringT<60> MAudioPlugin::MMultiParameter::MParameterMultiParameter::GetParameterIDForHost(char forHost)
{
    if (owner == nullptr || owner->name.IsEmpty())
        return MStringT<60>();
    MStringT<60> const& n = owner->name;
    MStringT<60> const& g = owner->group;
    MStringT<60> text;
    if (!forHost)
    {
        if (n[0] == u'*')
            return MStringT<60>();
        text << n;
        if (!g.IsEmpty())
            text << " (" << g << ")";
        return text;
    }
    if (!g.IsEmpty())
        text << g << " -> ";
    text << n;
    return text;
}

int MAudioPlugin::MMultiParameter::GetValueCount()
{
    if (mode == MMultiParameterMode::Switch || mode == MMultiParameterMode::Trigger)
        return 2;
    // Banks shown as a choice are that many values; so are banks shown by
    // their names alone whose links all jump from bank to bank: no value
    // between two banks shows or does anything of its own.
    if (mode == MMultiParameterMode::Banks)
    {
        // Relies on the order of the enumeration: any editor mode placed between these two counts
        // as a choice.
        bool discrete =
            editorMode >= MMultiParameterEditorMode::CheckBoxes && editorMode <= MMultiParameterEditorMode::SelectorBig;
        if (!discrete && valueMode == MMultiParameterValueMode::ByBankName)
        {
            discrete = true;
            for (int i = 0; i < GetCount() && discrete; ++i)
                discrete = GetItem(i).interpolate == 0;
        }
        // Cyclic mode adds the return to the first bank as a value of its own, so 4 banks give 5
        // values.
        if (discrete)
            return bankCount + (cyclic ? 1 : 0);
    }
    int const s = stepCount.GetInt();
    // Fewer than 3 steps are reported as 0, which stands for a continuous value; SaveValue and
    // LoadValue round from 3 upwards.
    return s >= 3 ? s : 0;
}

int MAudioPlugin::MMultiParameter::MParameterMultiParameter::GetParameterValueCount()
{
    return owner != nullptr ? owner->GetValueCount() : 0;
}

// ---------------------------------------------------------------------------
// automation layout

void MAudioPlugin::MMultiParameter::AddAutomation()
{
    if (owner == nullptr)
        return;
    MAudioPlugin& p = *owner;
    int const m = index;
    // The plugin's version applies from the given first index on: with version 40 and first index
    // 8, multiparameter 7 gets 0 and 8 gets 40.
    int const v = p.multiParameterAutomationVersion > 0 && m >= p.multiParameterAutomationFirstIndex
                      ? p.multiParameterAutomationVersion
                      : 0;
    // The two floors differ when not raised: with v = 0 the value itself gets 0, while w becomes
    // 3. Raised, both are 30.
    int const floor = p.multiParameterRaisedFloor ? 30 : 3;
    int const hostFloor = p.multiParameterRaisedFloor ? 30 : 0;
    SetValueParameterName();
    if (m < p.leadingMultiParameterCount)
        parameter.SetHostNumber(p.parent != nullptr ? -1 : -2);
    else
        parameter.SetHostNumber(v > hostFloor ? v : hostFloor);
    p.AddParameter(parameter, MStringT<60>());

    MStringT<60> const section =
        MParameter::AppendSectionName(MStringT<60>("MultiParameters"), MStringT<60>(parameter.GetIdentifier()));
    int const w = v > floor ? v : floor;
    auto larger = [](int a, int b)
    {
        return a > b ? a : b;
    };
    p.AddParameter(enabled, section, larger(w, 100500), 0, 1);
    p.AddParameter(visible, section, 0, -1, 1);
    if (!p.extendedMultiParameterAutomation)
        return;
    auto addSlot = [&](int row, int version)
    {
        // A cell without a proxy is skipped and leaves no placeholder.
        for (int c = 0; c < Columns; ++c)
            if (MParameterAccessSetProxy* proxy = GetProxyParameter(row, c))
                p.AddParameter(*proxy, section, version, 0, 1);
    };
    // Row 0 is registered before the three settings and the other rows after them, with a lower
    // limit of their own, so merging the rows into one loop would change the order.
    addSlot(0, w);
    p.AddParameter(switchTime, section, w, 0, 1);
    p.AddParameter(speed, section, larger(v, 80501), 0, 1);
    p.AddParameter(stepCount, section, larger(v, 100400), 0, 1);
    for (int row = 1; row < Rows; ++row)
        addSlot(row, larger(v, 71));
}

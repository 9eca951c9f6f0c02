// The user's style configuration record ("StyleSettingsV13.cfg", root
// "StyleConfiguration") as the base style reads, writes and compares it,
// and the folding of a colour scheme into it.
#include "styles/MBaseStyle.h"

#include "resources/MResourceLibrary.h"
#include "runtime/MException.h"
#include "stylesettings/MBaseStylePresetManager.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <cmath>

namespace MBaseStyleRecord
{

constexpr MStringKey ResizeKey("Resize");
constexpr MStringKey ColorSchemeKey("ColorScheme");
constexpr MStringKey SetDefaultColorsKey("SetDefaultColors");
constexpr MStringKey InvertColorsKey("InvertColors");
constexpr MStringKey EnableUpperCaseKey("EnableUpperCase");
constexpr MStringKey StyleKey("Style");
// The position in this array is the colour's index in the main colour arrays, so the order must
// not change.
constexpr MStringKey MainColorKeys[5] = {MStringKey("MainColor0"), MStringKey("MainColor1"), MStringKey("MainColor2"),
                                         MStringKey("MainColor3"), MStringKey("MainColor4")};

// A truth value as the record keeps it: the low byte of its integer.
bool TruthOf(MXmlItem const& item, MStringAndHashT<24> const& key)
{
    // GetAttribute without a key reads the attribute that the preceding HasAttribute found, so the
    // two calls must stay together and in this order. Only the low byte counts: 256 is false, 257
    // is true.
    return item.HasAttribute(key) && (item.GetAttribute().GetInt32() & 0xFF) != 0;
}

// An optional minus sign and decimal digits, up to the first other
// character; nothing readable gives 0.
std::int32_t ParseLeadingInteger(MStringT<60> const& text)
{
    // For example "-12px" gives -12 and "abc" gives 0.
    int i = 0;
    bool negative = false;
    if (text.GetLength() > 0 && text[0] == MChar(u'-'))
    {
        negative = true;
        i = 1;
    }
    long long value = 0;
    for (; i < text.GetLength(); ++i)
    {
        char16_t const c = text[i];
        if (c < u'0' || c > u'9')
            break;
        // Wraps in 32 bits, like every integer text of the settings.
        value = (value * 10 + (c - u'0')) & 0xFFFFFFFFll;
    }
    // The sign is applied in unsigned arithmetic, where wrapping is defined, so "-2147483648"
    // comes out correctly. "4294967297" has already wrapped to 1 in the loop.
    auto const magnitude = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

} // namespace MBaseStyleRecord

void MBaseStyle::LoadMainColors(MXmlItem& item, MArray<MColor, 5, 0>& colors)
{
    for (int i = 0; i < 5; ++i)
    {
        if (item.HasAttribute(MBaseStyleRecord::MainColorKeys[i]))
            colors[i].ParseString(item.GetAttribute().GetString());
        else if (i < 4)
            colors[i] = MColor(127, 127, 127, 255);
        else
        {
            // Colour 4 falls back to colour 3 made fully transparent. This relies on the ascending
            // loop, which has settled colour 3, read or defaulted, by now.
            colors[4] = colors[3];
            colors[4].A = 0;
        }
    }
}

// Replaces the record's colours with those of its numbered scheme, in place, but only when
// SetDefaultColors is nonzero and a scheme number is present. The flag itself stays, so a later
// call folds the scheme in again.
void MBaseStyle::PreProcessConfiguration(MXmlItem& configuration)
{
    namespace R = MBaseStyleRecord;
    if (!configuration.HasAttribute(R::SetDefaultColorsKey) || configuration.GetAttribute().GetInt32() == 0 ||
        !configuration.HasAttribute(R::ColorSchemeKey))
        return;
    // Reads ColorScheme, because that was the last key tested above; reordering the conditions
    // would make this read another attribute.
    int const number = configuration.GetAttribute().GetInt32();
    MStringT<60> style = configuration.GetAttribute(R::StyleKey, MStringT<60>());
    if (style.IsEmpty())
        style = "Neon";
    try
    {
        MBaseStylePresetManager manager;
        manager.SetStyleName(style);
        MXmlItem scheme;
        manager.ExtractScheme(number, scheme);
        configuration += scheme;
    }
    catch (MException const&)
    {
        // No such scheme: the style's own colours, not inverted.
        configuration.DeleteAttribute(R::InvertColorsKey);
        // With the keys gone, readers of the record see no colours at all instead of leftovers
        // from an earlier scheme.
        for (MStringKey const& key : R::MainColorKeys)
            configuration.DeleteAttribute(key);
    }
}

void MBaseStyle::ResolveColorScheme(MXmlItem& configuration)
{
    PreProcessConfiguration(configuration);
    // Without the flag PreProcessConfiguration returns at once, so the colours now in the record
    // are final and no scheme is looked up again.
    configuration.DeleteAttribute(MBaseStyleRecord::SetDefaultColorsKey);
}

// Writes the record into the root of the style's resources; of the style's own members only
// ColorScheme is assigned here. The caller's record is changed too when a scheme is folded into
// it.
void MBaseStyle::LoadConfiguration(MXmlItem& configuration)
{
    namespace R = MBaseStyleRecord;
    MXmlItem& root = GetResources();
    if (configuration.HasAttribute(R::ResizeKey))
        root.SetAttribute(R::ResizeKey, configuration.GetAttribute());
    else
        root.SetAttribute(R::ResizeKey, MVariant("1"));
    ColorScheme = R::ParseLeadingInteger(configuration.GetAttribute(R::ColorSchemeKey, MStringT<60>()));
    PreProcessConfiguration(configuration);
    // A missing flag is written as 0 and so clears an earlier setting, while a missing colour
    // below leaves the root's attribute untouched.
    for (MStringKey const& key : {R::InvertColorsKey, R::EnableUpperCaseKey})
        root.SetAttribute(key, MVariant(configuration.HasAttribute(key) ? configuration.GetAttribute().GetInt32() : 0));
    for (MStringKey const& key : R::MainColorKeys)
        if (configuration.HasAttribute(key))
            root.SetAttribute(key, configuration.GetAttribute());
}

void MBaseStyle::SaveConfiguration(MXmlItem& configuration)
{
    namespace R = MBaseStyleRecord;
    GetResources();
    for (int i = 0; i < 5; ++i)
        configuration.SetAttribute(R::MainColorKeys[i], MVariant(ConfiguredMainColors[i].GetString()));
    configuration.SetAttribute(R::InvertColorsKey, MVariant(InvertColors));
    configuration.SetAttribute(R::EnableUpperCaseKey, MVariant(UpperCase));
    configuration.SetAttribute(R::ResizeKey, MVariant(Resize));
    // A negative number is not written, and a ColorScheme attribute already in the record then
    // stays as it was.
    if (ColorScheme >= 0)
        configuration.SetAttribute(R::ColorSchemeKey, MVariant(static_cast<int>(ColorScheme)));
}

// Compares effective settings: the scheme number itself is not compared, only the colours and
// inversion it leads to.
bool MBaseStyle::IsSameConfiguration(MXmlItem& configuration)
{
    namespace R = MBaseStyleRecord;
    double const resize = configuration.HasAttribute(R::ResizeKey) ? configuration.GetAttribute().GetDouble() : 1.0;
    // Written as a negated "less than" so that a NaN counts as different.
    if (!(std::fabs(Resize - resize) < 1e-10))
        return false;
    // The scheme is folded into a copy: the caller's record stays as it was
    // (a resolved record needs no reading here, ResolveColorScheme).
    MXmlItem record(configuration);
    PreProcessConfiguration(record);
    if (InvertColors != R::TruthOf(record, R::InvertColorsKey) ||
        UpperCase != R::TruthOf(record, R::EnableUpperCaseKey))
        return false;
    // A colour missing from the record counts as equal, whereas a missing flag above counts as
    // false and must match.
    for (int i = 0; i < 5; ++i)
        if (record.HasAttribute(R::MainColorKeys[i]))
        {
            MColor color;
            color.ParseString(record.GetAttribute().GetString());
            if (!(color == ConfiguredMainColors[i]))
                return false;
        }
    return true;
}

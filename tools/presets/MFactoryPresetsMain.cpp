// The factory presets' writer: builds the product in process, sets its
// published controls from the texts of a table, as a musician would type
// them into the controls' value windows, and saves each setting with the
// product's own preset writer, one ".preset" file per entry.
//
//   drift_factory_presets TABLE OUTPUT_FOLDER
//   drift_factory_presets --list
//
// TABLE holds one block per preset: a line "[Folder/Name]", then lines
// "Control = value text" naming a published control by its name; controls
// a block leaves out keep their defaults. "#" starts a comment line. Every
// text is read back through the control's own display: a text the control
// does not take as given (a value out of range, a mistyped unit) fails the
// run, so that no preset silently holds another sound than its table says.
// --list prints every published control with its default and range.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MCustomPluginData.h"
#include "custom/MCustomPlugin.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "modulation/MMultiParameter.h"
#include "runtime/MException.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"

namespace
{

struct Preset
{
    std::string path; // "Folder/Name"
    int line = 0;
    std::vector<std::pair<std::string, std::string>> values;
};

std::string Trimmed(std::string const& text)
{
    size_t const first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    size_t const last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Utf8(MStringT<60> const& text)
{
    return MPathText::Encode(text);
}

MStringT<60> Text(std::string const& utf8)
{
    return MPathText::Decode(utf8);
}

bool ReadTable(char const* file, std::vector<Preset>& presets)
{
    std::ifstream in(file);
    if (!in)
    {
        std::fprintf(stderr, "drift_factory_presets: cannot read %s\n", file);
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        line = Trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']')
        {
            presets.push_back(Preset{Trimmed(line.substr(1, line.size() - 2)), number, {}});
            continue;
        }
        size_t const equals = line.find('=');
        if (presets.empty() || equals == std::string::npos)
        {
            std::fprintf(stderr, "%s:%d: expected \"[Folder/Name]\" or \"Control = value\"\n", file, number);
            return false;
        }
        presets.back().values.emplace_back(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
    }
    return true;
}

// The product, as a host's creation road leaves it, without a host.
class Product
{
public:
    Product()
    {
        MEventSynchronizer::AttachEventLock(&eventLock);
        plugin = std::make_unique<MCustomPlugin>(params);
        plugin->InitializePlugin();
    }
    ~Product() { plugin->DestroyPlugin(); }

    MAudioPlugin& Plugin() { return *plugin; }
    int Published() const { return plugin->customPluginData->GetPublicMulti(); }
    MAudioPlugin::MMultiParameter& Control(int i) { return *plugin->multiParameters[i]; }

    MAudioPlugin::MMultiParameter* Find(std::string const& name)
    {
        for (int i = 0; i < Published(); ++i)
            if (Utf8(Control(i).name) == name)
                return &Control(i);
        return nullptr;
    }

private:
    MLock eventLock;
    MPluginCreateParams params{nullptr, MStringT<60>("Driftchamber"), MStringT<60>("Fx")};
    std::unique_ptr<MCustomPlugin> plugin;
};

int List()
{
    Product product;
    for (int i = 0; i < product.Published(); ++i)
    {
        MAudioPlugin::MMultiParameter& control = product.Control(i);
        double const byDefault = control.GetParameter().GetParameterDefaultValue();
        std::printf("%2d %-12s default %-12s from %-12s to %-12s values %d\n", i + 1, Utf8(control.name).c_str(),
                    Utf8(control.GetRatioText(byDefault)).c_str(), Utf8(control.GetRatioText(0.0)).c_str(),
                    Utf8(control.GetRatioText(1.0)).c_str(), control.GetValueCount());
    }
    return 0;
}

int Write(char const* table, std::string const& output)
{
    std::vector<Preset> presets;
    if (!ReadTable(table, presets))
        return 1;
    Product product;
    for (Preset const& preset : presets)
    {
        // Every preset starts from the defaults, so that a block holds the
        // whole difference of its sound.
        for (int i = 0; i < product.Published(); ++i)
        {
            auto& parameter = product.Control(i).GetParameter();
            parameter.SetBoth(parameter.GetParameterDefaultValue());
        }
        for (auto const& [name, text] : preset.values)
        {
            MAudioPlugin::MMultiParameter* const control = product.Find(name);
            if (control == nullptr)
            {
                std::fprintf(stderr, "%s:%d: no published control \"%s\"\n", table, preset.line, name.c_str());
                return 1;
            }
            double const ratio = control->ParseRatioText(Text(text));
            control->GetParameter().SetBoth(ratio);
            std::string const shown = Utf8(control->GetRatioText(control->GetParameter().GetParameterEdited()));
            if (shown != text)
            {
                std::fprintf(stderr, "%s:%d: \"%s\" takes \"%s\" as \"%s\"\n", table, preset.line, name.c_str(),
                             text.c_str(), shown.c_str());
                return 1;
            }
        }
        MStringT<60> const file = MPathFormat<0>::AppendPath(Text(output), Text(preset.path + ".preset"));
        MFile::CreatePath(MPathFormat<0>::ExtractPath(file));
        MXmlItem doc("preset");
        doc.SetPresetMark(true);
        product.Plugin().CustomSavePreset(doc, MStringT<60>());
        doc.SaveXML(file, 0);
    }
    std::printf("drift_factory_presets: %zu presets in %s\n", presets.size(), output.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 2 && std::string(argv[1]) == "--list")
            return List();
        if (argc != 3)
        {
            std::fprintf(stderr, "usage: drift_factory_presets TABLE OUTPUT_FOLDER | --list\n");
            return 2;
        }
        return Write(argv[1], argv[2]);
    }
    catch (MException const& e)
    {
        std::fprintf(stderr, "drift_factory_presets: %s\n", Utf8(e.GetMessage()).c_str());
    }
    catch (std::exception const& e)
    {
        std::fprintf(stderr, "drift_factory_presets: %s\n", e.what());
    }
    return 1;
}

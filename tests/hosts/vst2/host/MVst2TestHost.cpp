/*
 * Plays a small VST2 host for the tests: it loads a module, creates one effect, forwards calls to
 * it and records what the effect asks in return. Calls from the effect arrive at the static
 * Callback, which finds the right host object and passes them to Answer. The order is Load,
 * Create, any dispatches, then Close and Unload. The second half writes JSON and runs a fixed
 * session whose text is compared with a golden file.
 */
#include "MVst2TestHost.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// The host whose Create is running. An effect may call back from inside the entry function, before
// its record carries a user pointer, and Callback then falls back to this. It is shared by all
// hosts, so two of them must not create effects at the same time.
MVst2TestHost* Constructing = nullptr;
constexpr int TextBufferSize = 256;
// Fill value for text buffers. A byte that no longer holds it was written by the effect.
constexpr unsigned char Guard = 0xA5;
} // namespace

MVst2TestHost::~MVst2TestHost()
{
    Unload();
}

// Returns false and sets error on failure. When only the entry point is missing, the library
// handle is kept, so Unload still has to release it.
bool MVst2TestHost::Load(std::string const& path)
{
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        // dlerror can return null, and building a std::string from null is not allowed.
        char const* message = dlerror();
        error = message != nullptr ? message : "dlopen failed";
        return false;
    }
    entry = reinterpret_cast<Vst2::AEffect* (*)(Vst2::HostCallback)>(dlsym(library, "VSTPluginMain"));
    // Older Linux modules export the same entry as "main" only, and hosts
    // look for it there too.
    if (entry == nullptr)
        entry = reinterpret_cast<Vst2::AEffect* (*)(Vst2::HostCallback)>(dlsym(library, "main"));
    if (entry == nullptr)
    {
        error = "no VSTPluginMain";
        return false;
    }
    return true;
}

// Runs the module's entry function. A null result is passed on, as happens when a module refuses
// the host's version.
Vst2::AEffect* MVst2TestHost::Create()
{
    if (entry == nullptr)
        return nullptr;
    Constructing = this;
    effect = entry(&Callback);
    Constructing = nullptr;
    // From here on Callback finds this host through the record, even when several hosts are in
    // use.
    if (effect != nullptr)
        effect->user = this;
    return effect;
}

void MVst2TestHost::Close()
{
    if (effect == nullptr)
        return;
    // Closing makes the effect delete itself, so the pointer must not be used afterwards. Clearing
    // it also makes a second Close harmless.
    effect->dispatcher(effect, Vst2::Eff::Close, 0, 0, nullptr, 0.0f);
    effect = nullptr;
}

void MVst2TestHost::Unload()
{
    // The effect's code lives in the library, so it has to be closed before dlclose can unmap that
    // code.
    Close();
    if (library != nullptr)
        dlclose(library);
    library = nullptr;
    entry = nullptr;
}

// Sends one opcode to the effect. Without an effect the answer is 0, the same value an effect
// gives for an opcode it does not handle, so tests check Create first.
std::intptr_t MVst2TestHost::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                      float opt)
{
    if (effect == nullptr)
        return 0;
    std::intptr_t result = effect->dispatcher(effect, opcode, index, value, ptr, opt);
    // The effect is gone after this opcode, whichever way it was sent.
    if (opcode == Vst2::Eff::Close)
        effect = nullptr;
    return result;
}

// Reads a text from the effect and notices when it writes too much. The buffer is larger than the
// allowed size, so an overrun lands in guard bytes and can be counted. For "Gain" with 8 allowed,
// five bytes are written including the terminator, so lastTextBytesWritten is 5 and the result has
// 4 characters.
std::string MVst2TestHost::DispatchText(std::int32_t opcode, std::int32_t index, int allowed)
{
    unsigned char buffer[TextBufferSize];
    std::memset(buffer, Guard, sizeof(buffer));
    Dispatch(opcode, index, 0, buffer, 0.0f);
    lastTextBytesWritten = 0;
    // The search runs from the end, because the last changed byte marks how far the effect wrote,
    // even if it left gaps before it. A trailing byte equal to Guard cannot be told from an
    // untouched one.
    for (int i = TextBufferSize - 1; i >= 0; --i)
        if (buffer[i] != Guard)
        {
            lastTextBytesWritten = i + 1;
            break;
        }
    if (lastTextBytesWritten > allowed)
        ++guardViolations;
    // The text ends at the terminator, at the last written byte or at the allowed size, whichever
    // comes first. An effect that writes nothing therefore gives an empty string.
    int end = 0;
    while (end < allowed && end < lastTextBytesWritten && buffer[end] != 0)
        ++end;
    return std::string(reinterpret_cast<char const*>(buffer), static_cast<std::size_t>(end));
}

void MVst2TestHost::ProcessReplacing(float** inputs, float** outputs, std::int32_t frames)
{
    if (effect != nullptr)
        effect->processReplacing(effect, inputs, outputs, frames);
}

void MVst2TestHost::SetParameter(std::int32_t index, float value)
{
    if (effect != nullptr)
        effect->setParameter(effect, index, value);
}

float MVst2TestHost::GetParameter(std::int32_t index)
{
    return effect != nullptr ? effect->getParameter(effect, index) : 0.0f;
}

// Lists the recorded opcodes in call order, joined by commas, so a test can compare the whole
// sequence with one string.
std::string MVst2TestHost::CallOpcodes() const
{
    std::string text;
    for (HostCall const& call : calls)
    {
        if (!text.empty())
            text += ',';
        text += std::to_string(call.opcode);
    }
    return text;
}

int MVst2TestHost::CountCalls(std::int32_t opcode) const
{
    int count = 0;
    for (HostCall const& call : calls)
        count += call.opcode == opcode ? 1 : 0;
    return count;
}

// The plain function that the effect calls. It has no object of its own, so the host is looked up
// in the record's user field, or in Constructing while the entry function is still running. If
// neither is set, the answer is 0.
std::intptr_t MVst2TestHost::Callback(Vst2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                      std::intptr_t value, void* ptr, float opt)
{
    MVst2TestHost* host =
        effect != nullptr && effect->user != nullptr ? static_cast<MVst2TestHost*>(effect->user) : Constructing;
    if (host == nullptr)
        return 0;
    return host->Answer(opcode, index, value, ptr, opt);
}

// Copies under the lock, so a test can look at the calls while another thread is still adding to
// them.
std::vector<MVst2TestHost::HostCall> MVst2TestHost::CopyCalls() const
{
    std::lock_guard<std::mutex> const lock(recordLock);
    return calls;
}

// Answers one question from the effect. Opcodes without a case are recorded like the others and
// then answered with 0.
std::intptr_t MVst2TestHost::Answer(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt)
{
    // With recording off, this step takes no lock and allocates nothing, which matters when the
    // effect calls from its audio thread.
    if (recordCalls)
    {
        std::lock_guard<std::mutex> const lock(recordLock);
        calls.push_back(HostCall{opcode, index, value, opt});
    }
    switch (opcode)
    {
    case Vst2::Host::Version:
        return version;
    case Vst2::Host::GetProductString:
    case Vst2::Host::GetVendorString:
    {
        std::string const& text = opcode == Vst2::Host::GetProductString ? productString : vendorString;
        if (ptr == nullptr)
            return 0;
        // At most 63 characters plus the terminator are written, so the effect must supply 64
        // bytes.
        std::size_t n = text.size() < 63 ? text.size() : 63;
        std::memcpy(ptr, text.data(), n);
        static_cast<char*>(ptr)[n] = 0;
        return 1;
    }
    case Vst2::Host::GetCurrentProcessLevel:
        return processLevel.load(std::memory_order_acquire);
    case Vst2::Host::GetTime:
        if (recordCalls)
        {
            // The lock taken above has already been released at the end of its block. Holding it
            // until here would deadlock, because std::mutex cannot be locked twice by one thread.
            std::lock_guard<std::mutex> const lock(recordLock);
            timeMasks.push_back(static_cast<std::int32_t>(value));
        }
        // The effect gets a pointer to the host's own record, so a test can change timeInfo
        // between blocks. A 0 tells it that no time is known.
        return hasTimeInfo ? reinterpret_cast<std::intptr_t>(&timeInfo) : 0;
    case Vst2::Host::Automate:
        if (onAutomate)
            onAutomate(index, opt);
        return 1;
    case Vst2::Host::ProcessEvents:
    {
        auto* events = static_cast<Vst2::VstEvents*>(ptr);
        if (events == nullptr)
            return 0;
        if (!recordCalls)
            return 1;
        ++receivedBlocks;
        // The record declares room for two pointers; senders allocate more.
        Vst2::VstEvent* const* list = events->events;
        for (int i = 0; i < events->numEvents; ++i)
        {
            Vst2::VstMidiEvent copy;
            // The events belong to the sender and may be reused after this call, so they are
            // copied instead of keeping the pointers.
            std::memcpy(&copy, list[i], sizeof(copy));
            receivedEvents.push_back(copy);
        }
        return 1;
    }
    case Vst2::Host::SizeWindow:
        if (onSizeWindow)
            onSizeWindow(index, static_cast<std::int32_t>(value));
        return 1;
    case Vst2::Host::BeginEdit:
    case Vst2::Host::EndEdit:
    case Vst2::Host::IOChanged:
    case Vst2::Host::UpdateDisplay:
    case Vst2::Host::WantMidi:
        return 1;
    default:
        return 0;
    }
}

// ---- MJsonWriter -------------------------------------------------------------

namespace
{
std::string Quote(std::string const& s)
{
    std::string out = "\"";
    for (unsigned char c : s)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            char buf[8];
            // The escape has six characters, and with its terminator it needs seven of the eight
            // bytes.
            std::snprintf(buf, sizeof(buf), "\\u%04x", c);
            out += buf;
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
} // namespace

// Prepares the place for the next value: comma, line break, indent and name. The top of first
// tells whether the innermost object or array is still empty, which decides on the comma. A null
// key means an array element or the root, which have no name.
void MJsonWriter::Key(char const* key)
{
    if (!first.back())
        text += ",";
    first.back() = false;
    if (depth > 0)
    {
        text += "\n";
        text.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    if (key != nullptr)
        text += Quote(key) + ": ";
}

MJsonWriter& MJsonWriter::BeginObject(char const* key)
{
    Key(key);
    text += "{";
    // Each open object or array has its own entry here, and EndObject or EndArray removes it.
    // Begin and End calls must therefore pair up.
    first.push_back(true);
    ++depth;
    return *this;
}

MJsonWriter& MJsonWriter::EndObject()
{
    --depth;
    bool empty = first.back();
    first.pop_back();
    // An empty object stays on one line as {}, while a filled one gets its closing brace on a new
    // line at the outer indent.
    if (!empty)
    {
        text += "\n";
        text.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    text += "}";
    // Closing the root ends the text with a line break.
    if (depth == 0)
        text += "\n";
    return *this;
}

MJsonWriter& MJsonWriter::BeginArray(char const* key)
{
    Key(key);
    text += "[";
    first.push_back(true);
    ++depth;
    return *this;
}

MJsonWriter& MJsonWriter::EndArray()
{
    --depth;
    bool empty = first.back();
    first.pop_back();
    if (!empty)
    {
        text += "\n";
        text.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    text += "]";
    return *this;
}

MJsonWriter& MJsonWriter::String(char const* key, std::string const& value)
{
    Key(key);
    text += Quote(value);
    return *this;
}

MJsonWriter& MJsonWriter::Int(char const* key, long long value)
{
    Key(key);
    text += std::to_string(value);
    return *this;
}

MJsonWriter& MJsonWriter::Number(char const* key, double value)
{
    Key(key);
    char buf[64];
    // Without a format, to_chars gives the shortest text that reads back as the same number,
    // independent of the locale, so 1.0 is written as 1. It adds no terminator, which is why the
    // end pointer is used.
    auto result = std::to_chars(buf, buf + sizeof(buf), value);
    text.append(buf, result.ptr);
    return *this;
}

MJsonWriter& MJsonWriter::Bool(char const* key, bool value)
{
    Key(key);
    text += value ? "true" : "false";
    return *this;
}

// Returns an empty string on success and a message otherwise, so a test can expect "" and print
// the reason. A mismatch includes the whole new text.
std::string MCompareGolden(std::string const& goldenFolder, std::string const& name, std::string const& text)
{
    std::string path = goldenFolder + "/" + name;
    // In update mode the file is rewritten and nothing is compared, so a test passes as long as
    // writing works.
    if (std::getenv("DRIFT_UPDATE_GOLDEN") != nullptr)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
        return out ? "" : "cannot write " + path;
    }
    // Binary mode keeps line ends as they are, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "no golden file " + path + " (run with DRIFT_UPDATE_GOLDEN=1)";
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (buffer.str() == text)
        return "";
    return "differs from " + path + ":\n" + text;
}

// Runs one fixed session and returns everything observed as JSON. The effect must already have
// been created, and it is closed on the way. The order of dispatches is part of the result,
// because the effect's calls to the host are listed at the end; moving a step can change the
// golden files.
std::string MVst2SessionDump(MVst2TestHost& host)
{
    MJsonWriter json;
    Vst2::AEffect* e = host.GetEffect();
    json.BeginObject();
    if (e == nullptr)
    {
        json.Bool("created", false).EndObject();
        return json.GetText();
    }
    json.Bool("created", true);
    json.BeginObject("record")
        .Int("magic", e->magic)
        .Int("numPrograms", e->numPrograms)
        .Int("numParams", e->numParams)
        .Int("numInputs", e->numInputs)
        .Int("numOutputs", e->numOutputs)
        .Int("flags", e->flags)
        .Int("initialDelay", e->initialDelay)
        .Number("ioRatio", e->ioRatio)
        .Int("uniqueID", e->uniqueID)
        .Int("version", e->version)
        .EndObject();
    host.Dispatch(Vst2::Eff::Open);
    // The sample rate and block size are set before the effect is resumed, so it starts processing
    // with both known.
    host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
    host.Dispatch(Vst2::Eff::SetBlockSize, 0, 512);
    host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);

    for (int side = 0; side < 2; ++side)
    {
        json.BeginArray(side == 0 ? "inputPins" : "outputPins");
        // The pins are read until the effect answers 0. The limit of 64 ends the loop for an
        // effect that accepts every index.
        for (int i = 0; i < 64; ++i)
        {
            Vst2::VstPinProperties pin;
            std::memset(&pin, 0, sizeof(pin));
            if (host.Dispatch(side == 0 ? Vst2::Eff::GetInputProperties : Vst2::Eff::GetOutputProperties, i, 0, &pin) ==
                0)
                break;
            // The label comes from the effect and may fill the whole field, so the last byte is
            // forced to zero before it is read as a string.
            pin.label[sizeof(pin.label) - 1] = 0;
            json.BeginObject()
                .String("label", pin.label)
                .Int("flags", pin.flags)
                .Int("arrangementType", pin.arrangementType)
                .EndObject();
        }
        json.EndArray();
    }

    // From C++17 on, each call in such a chain is finished before the arguments of the next are
    // evaluated, so these dispatches run in the order written.
    json.BeginObject("identity")
        .String("effectName", host.DispatchText(Vst2::Eff::GetEffectName, 0, 32))
        .String("vendorString", host.DispatchText(Vst2::Eff::GetVendorString, 0, 64))
        .String("productString", host.DispatchText(Vst2::Eff::GetProductString, 0, 64))
        .Int("vendorVersion", host.Dispatch(Vst2::Eff::GetVendorVersion))
        .Int("vstVersion", host.Dispatch(Vst2::Eff::GetVstVersion))
        .Int("category", host.Dispatch(Vst2::Eff::GetPlugCategory))
        .Int("tailSize", host.Dispatch(Vst2::Eff::GetTailSize))
        .Int("program", host.Dispatch(Vst2::Eff::GetProgram))
        .String("programName", host.DispatchText(Vst2::Eff::GetProgramName, 0, 24))
        .Int("setBypass", host.Dispatch(Vst2::Eff::SetBypass, 0, 1))
        .EndObject();

    // Both spellings of bypass are asked, so the dump shows whether the effect compares case.
    static char const* const Capabilities[] = {"receiveVstEvents",
                                               "receiveVstMidiEvent",
                                               "sendVstEvents",
                                               "sendVstMidiEvent",
                                               "midiProgramNames",
                                               "plugAsChannelInsert",
                                               "canMono",
                                               "plugAsSend",
                                               "receiveVstTimeInfo",
                                               "bypass",
                                               "Bypass",
                                               "offline"};
    json.BeginObject("canDo");
    for (char const* c : Capabilities)
        json.Int(c, host.Dispatch(Vst2::Eff::CanDo, 0, 0, const_cast<char*>(c)));
    json.EndObject();

    json.BeginArray("parameters");
    for (int i = 0; i < e->numParams; ++i)
    {
        char value[32];
        // Four fixed decimals keep small float noise out of the golden file: 0.5 becomes 0.5000.
        // One byte is held back for the terminator, which to_chars does not write.
        auto written = std::to_chars(value, value + sizeof(value) - 1, static_cast<double>(host.GetParameter(i)),
                                     std::chars_format::fixed, 4);
        *written.ptr = 0;
        json.BeginObject()
            .String("name", host.DispatchText(Vst2::Eff::GetParamName, i, 25))
            .String("display", host.DispatchText(Vst2::Eff::GetParamDisplay, i, 25))
            .String("label", host.DispatchText(Vst2::Eff::GetParamLabel, i, 25))
            .String("value", value)
            .EndObject();
    }
    json.EndArray();

    void* data = nullptr;
    auto size = host.Dispatch(Vst2::Eff::GetChunk, 0, 0, &data);
    std::vector<unsigned char> chunk;
    // The data belongs to the effect, and the next GetChunk may replace it, so the bytes are
    // copied first.
    if (size > 0 && data != nullptr)
        chunk.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    void* presetData = nullptr;
    auto presetSize = host.Dispatch(Vst2::Eff::GetChunk, 1, 0, &presetData);
    // Two empty chunks count as the same. The size check comes first, so memcmp runs only when
    // both have the same positive length.
    bool same = presetSize == size && (size <= 0 || std::memcmp(presetData, chunk.data(), chunk.size()) == 0);
    json.BeginObject("chunk")
        .Bool("nonEmpty", size > 0)
        .Bool("presetChunkIsTheSame", same)
        .Int("setChunk", chunk.empty() ? -1 : host.Dispatch(Vst2::Eff::SetChunk, 0, size, chunk.data()))
        .EndObject();

    float silence[2][64] = {};
    float out[2][64];
    // Eight channel pointers share two buffers, so an effect with up to eight inputs and eight
    // outputs finds a valid pointer for each. Inputs and outputs never overlap.
    float* inputs[8] = {silence[0], silence[1], silence[0], silence[1], silence[0], silence[1], silence[0], silence[1]};
    float* outputs[8] = {out[0], out[1], out[0], out[1], out[0], out[1], out[0], out[1]};
    host.ProcessReplacing(inputs, outputs, 64);
    bool silent = true;
    for (auto& channel : out)
        for (float s : channel)
            silent = silent && s == 0.0f;
    json.Bool("silenceStaysSilent", silent);

    host.Dispatch(Vst2::Eff::MainsChanged, 0, 0);
    // Closing comes before the calls are listed, so calls made during shutdown are included. The
    // record pointer e must not be used after this.
    host.Close();
    json.String("hostCalls", host.CallOpcodes());
    json.Int("guardViolations", host.guardViolations);
    json.EndObject();
    return json.GetText();
}

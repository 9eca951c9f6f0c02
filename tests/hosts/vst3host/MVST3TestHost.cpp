/*
 * Loads a plug-in module into the process and turns what its factory and one component instance
 * answer into JSON text. The module class owns the library handle and one factory reference; the
 * two dump functions take that factory by reference, so the module has to stay open while they
 * run, because the code they call lives inside it. Interface results are mostly written out as
 * numbers instead of being checked, so a refused call shows up in the text and the sequence
 * carries on. The order of calls in the session dump matters, since later answers depend on the
 * state left by earlier ones. Small text helpers bound, convert and escape plug-in strings before
 * they reach the output.
 */
#include "MVST3TestHost.h"

#include <dlfcn.h>

#include "MVST3HostObjects.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdio>
#include <sstream>

using namespace Steinberg;

namespace
{
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();

// Two uppercase digits per byte in memory order, so the text is 32 characters long. The cast to
// unsigned char matters where char is signed: byte 0x80 would otherwise widen to FFFFFF80 and be
// cut to "FF" by the three-byte buffer.
std::string Hex(TUID const cid)
{
    std::string text;
    char digits[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(cid[i]));
        text += digits;
    }
    return text;
}

// The 16 identifier bytes as text where they are printable, else ".".
std::string Ascii(TUID const cid)
{
    // One character per byte keeps positions aligned with the identifier. Bytes from 0x80 up
    // become "." whether char is signed (they are negative, below 32) or unsigned (they are above
    // 126).
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += (cid[i] >= 32 && cid[i] < 127) ? cid[i] : '.';
    return text;
}

// Copies a fixed-size field that may be filled to its last byte with no terminator. The length
// test comes before the read, so nothing at or past max is touched; a full field gives exactly max
// characters.
std::string Bounded(char const* text, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && text[n] != 0)
        ++n;
    return std::string(text, n);
}
} // namespace

// Adds the surrounding quotes itself, so callers insert the result as it is. Bytes from 0x80 up
// pass through unchanged, which keeps UTF-8 sequences whole.
std::string MVST3JsonString(std::string const& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 32)
            {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned char>(c));
                out += escape;
            }
            else
                out += c;
        }
    }
    return out + "\"";
}

// Stops at the first zero unit or after max units, whichever comes first, so a field without a
// terminator can be passed with its size.
std::string MVST3Utf8(char16 const* units, int max)
{
    std::string out;
    for (int i = 0; i < max && units[i] != 0; ++i)
    {
        unsigned code = static_cast<unsigned short>(units[i]);
        // A high surrogate followed by a low one forms a single code point, and the extra step of
        // i skips the second unit. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // test of i + 1 against max keeps the look-ahead inside the field.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < max && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<unsigned short>(units[i + 1]) - 0xDC00);
            ++i;
        }
        // The size of the code point picks one to four bytes; the first byte carries the length
        // mark and each following byte six bits. 0xE9 takes two bytes, C3 A9; 0x20AC takes three,
        // E2 82 AC; 0x1F600 takes four, F0 9F 98 80.
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Works on the text alone and does not look at the disk. "/x/Gain.vst3/" loses its trailing slash,
// the name becomes "Gain", and the answer is "/x/Gain.vst3/Contents/x86_64-linux/Gain.so". A
// folder without the suffix keeps its full name for the .so file.
std::string MVST3TestModule::SharedObjectOf(std::string const& bundle)
{
    std::string folder = bundle;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    std::size_t const slash = folder.find_last_of('/');
    std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    // Strictly more than five characters, so a folder called just ".vst3" is not cut down to an
    // empty name.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        name.resize(name.size() - 5);
    return folder + "/Contents/x86_64-linux/" + name + ".so";
}

// After a failure the handle is null and the object can be opened again. The error text is written
// only on failure, so on success the caller's string keeps its old content.
bool MVST3TestModule::Open(std::string const& bundle, std::string& error)
{
    // Opening again first unloads the previous module; otherwise its handle and factory reference
    // would be overwritten and lost. The ModuleExit result of that earlier module is dropped here,
    // so call Close directly when it matters.
    Close();
    std::string const file = SharedObjectOf(bundle);
    // RTLD_NOW makes unresolved symbols fail here, with a reason, instead of at some later call.
    // RTLD_LOCAL keeps the module's symbols from resolving references in libraries loaded
    // afterwards.
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        // dlerror may answer null, and appending a null pointer to a string is undefined, hence
        // the "?" fallback.
        char const* reason = dlerror();
        error = "cannot load " + file + ": " + (reason != nullptr ? reason : "?");
        return false;
    }
    auto entry = reinterpret_cast<ModuleEntryProc>(Find("ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryProc>(Find("GetPluginFactory"));
    // ModuleExit is only checked for presence at this point, before any module code has been
    // entered through ModuleEntry; Close looks it up again when it needs it.
    if (entry == nullptr || getFactory == nullptr || Find("ModuleExit") == nullptr)
    {
        error = "missing entry point";
        // Unloads directly instead of through Close, which would call ModuleExit although
        // ModuleEntry has not run. The branch for a false ModuleEntry below does the same, so
        // ModuleExit is paired only with an entry that succeeded.
        dlclose(handle);
        handle = nullptr;
        return false;
    }
    if (!entry(handle))
    {
        error = "ModuleEntry answered false";
        dlclose(handle);
        handle = nullptr;
        return false;
    }
    factory = getFactory();
    if (factory == nullptr)
    {
        error = "no factory";
        // ModuleEntry has succeeded by now, so the full Close is needed to run ModuleExit; it
        // skips the release because the factory is null.
        Close();
        return false;
    }
    return true;
}

// The steps run from the inside out: the factory's code lives in the library, so its reference
// goes first, then ModuleExit, and dlclose last. Any other interface obtained from the module must
// be released before this call. A second call finds the handle null and does nothing, which lets
// the destructor call it unconditionally.
bool MVST3TestModule::Close()
{
    if (handle == nullptr)
        return true;
    if (factory != nullptr)
        factory->release();
    factory = nullptr;
    auto exit = reinterpret_cast<ModuleExitProc>(Find("ModuleExit"));
    bool const result = exit != nullptr && exit();
    dlclose(handle);
    handle = nullptr;
    return result;
}

// Clearing the pointer keeps Close from releasing the same reference twice. GetFactory answers
// null from here until the next successful Open.
void MVST3TestModule::ReleaseFactory()
{
    if (factory != nullptr)
        factory->release();
    factory = nullptr;
}

// Null covers both a closed module and an unknown symbol. The pointer is valid only while the
// module stays loaded.
void* MVST3TestModule::Find(char const* name) const
{
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

std::string MVST3DumpFactory(IPluginFactory& factory)
{
    std::ostringstream out;
    PFactoryInfo info;
    tresult const infoResult = factory.getFactoryInfo(&info);
    out << "{\n  \"factory\": {\"result\": " << infoResult
        << ", \"vendor\": " << MVST3JsonString(Bounded(info.vendor, PFactoryInfo::kNameSize))
        << ", \"url\": " << MVST3JsonString(Bounded(info.url, PFactoryInfo::kURLSize))
        << ", \"email\": " << MVST3JsonString(Bounded(info.email, PFactoryInfo::kEmailSize))
        << ", \"flags\": " << info.flags << "},\n";

    // These smart pointers query the factory and hold a reference until the function returns. They
    // are null when the interface is not offered, and then the matching "info2" or "unicode" block
    // is left out of every class entry.
    FUnknownPtr<IPluginFactory2> factory2(&factory);
    FUnknownPtr<IPluginFactory3> factory3(&factory);
    int32 const count = factory.countClasses();
    out << "  \"interfaces\": {\"IPluginFactory2\": " << (factory2 ? "true" : "false")
        << ", \"IPluginFactory3\": " << (factory3 ? "true" : "false") << "},\n";
    out << "  \"classes\": [";
    for (int32 i = 0; i < count; ++i)
    {
        // A fresh structure on each turn, so a class whose query fails cannot show the values of
        // the one before it.
        PClassInfo basic;
        tresult const basicResult = factory.getClassInfo(i, &basic);
        out << (i > 0 ? ",\n" : "\n") << "    {\"result\": " << basicResult << ", \"cid\": \"" << Hex(basic.cid)
            << "\", \"cidText\": " << MVST3JsonString(Ascii(basic.cid)) << ", \"cardinality\": " << basic.cardinality
            << ", \"category\": " << MVST3JsonString(Bounded(basic.category, PClassInfo::kCategorySize))
            << ", \"name\": " << MVST3JsonString(Bounded(basic.name, PClassInfo::kNameSize));
        if (factory2)
        {
            PClassInfo2 info2;
            tresult const result = factory2->getClassInfo2(i, &info2);
            out << ",\n     \"info2\": {\"result\": " << result << ", \"classFlags\": " << info2.classFlags
                << ", \"subCategories\": "
                << MVST3JsonString(Bounded(info2.subCategories, PClassInfo2::kSubCategoriesSize))
                << ", \"vendor\": " << MVST3JsonString(Bounded(info2.vendor, PClassInfo2::kVendorSize))
                << ", \"version\": " << MVST3JsonString(Bounded(info2.version, PClassInfo2::kVersionSize))
                << ", \"sdkVersion\": " << MVST3JsonString(Bounded(info2.sdkVersion, PClassInfo2::kVersionSize)) << "}";
        }
        if (factory3)
        {
            PClassInfoW infoW;
            tresult const result = factory3->getClassInfoUnicode(i, &infoW);
            out << ",\n     \"unicode\": {\"result\": " << result
                << ", \"name\": " << MVST3JsonString(MVST3Utf8(infoW.name, PClassInfo::kNameSize))
                << ", \"vendor\": " << MVST3JsonString(MVST3Utf8(infoW.vendor, PClassInfo2::kVendorSize))
                << ", \"version\": " << MVST3JsonString(MVST3Utf8(infoW.version, PClassInfo2::kVersionSize))
                << ", \"sdkVersion\": " << MVST3JsonString(MVST3Utf8(infoW.sdkVersion, PClassInfo2::kVersionSize))
                << "}";
        }
        out << "}";
    }
    out << "\n  ]\n}\n";
    return out.str();
}

namespace
{
using namespace Steinberg::Vst;

char const* Bool(bool on)
{
    return on ? "true" : "false";
}

// Walks audio inputs, audio outputs, event inputs, then event outputs. The comma depends on a flag
// that spans all four groups, because i starts again at 0 in each of them. The info is zeroed per
// bus, so a query that fills nothing prints an empty name and zeros.
std::string BusesJson(IComponent& component)
{
    std::ostringstream out;
    out << "[";
    bool first = true;
    for (MediaType media : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
        {
            int32 const count = component.getBusCount(media, dir);
            for (int32 i = 0; i < count; ++i)
            {
                BusInfo info = {};
                tresult const result = component.getBusInfo(media, dir, i, info);
                out << (first ? "\n" : ",\n") << "    {\"media\": " << media << ", \"direction\": " << dir
                    << ", \"index\": " << i << ", \"result\": " << result
                    << ", \"name\": " << MVST3JsonString(MVST3Utf8(info.name, 128))
                    << ", \"channels\": " << info.channelCount << ", \"busType\": " << info.busType
                    << ", \"flags\": " << info.flags << "}";
                first = false;
            }
        }
    out << "\n  ]";
    return out.str();
}
} // namespace

std::string MVST3DumpSession(IPluginFactory& factory)
{
    std::ostringstream out;
    PClassInfo info;
    factory.getClassInfo(0, &info);
    IComponent* component = nullptr;
    tresult const created = factory.createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component));
    out << "{\n  \"create\": " << created;
    // With no instance there is nothing more to ask, so the object is closed here and still
    // parses, holding only the creation result.
    if (component == nullptr)
        return out.str() + "\n}\n";

    // Queries one interface, then asks the object it got for FUnknown, and gives back both
    // references. The pointer stored in same is therefore not owned; it serves only for comparison
    // while the component's own reference keeps the object alive. When the query yields no object,
    // same is left as the caller set it.
    auto answers = [&](TUID const iid, FUnknown** same)
    {
        void* obj = nullptr;
        tresult const result = component->queryInterface(iid, &obj);
        if (obj != nullptr)
        {
            FUnknown* unknown = nullptr;
            static_cast<FUnknown*>(obj)->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&unknown));
            if (same != nullptr)
                *same = unknown;
            if (unknown != nullptr)
                unknown->release();
            static_cast<FUnknown*>(obj)->release();
        }
        return result;
    };
    // COM rules demand the same FUnknown pointer from every interface of one object. This is the
    // reference value that the second entry of each pair below is compared with.
    FUnknown* identity = nullptr;
    answers(FUnknown::iid, &identity);
    out << ",\n  \"interfaces\": {";
    struct Named
    {
        char const* name;
        TUID const& iid;
    };
    Named const named[] = {{"IComponent", IComponent::iid},
                           {"IAudioProcessor", IAudioProcessor::iid},
                           {"IEditController", IEditController::iid},
                           {"IEditController2", IEditController2::iid},
                           {"IUnitInfo", IUnitInfo::iid},
                           {"IMidiMapping", IMidiMapping::iid},
                           {"IInfoListener", ChannelContext::IInfoListener::iid},
                           {"IPluginBase", IPluginBase::iid},
                           {"IConnectionPoint", IConnectionPoint::iid}};
    for (std::size_t i = 0; i < sizeof(named) / sizeof(named[0]); ++i)
    {
        FUnknown* same = nullptr;
        tresult const result = answers(named[i].iid, &same);
        out << (i > 0 ? ", " : "") << "\"" << named[i].name << "\": [" << result << ", " << Bool(same == identity)
            << "]";
    }
    out << "}";

    // The processor is used without a test further down, so the factory's first class must
    // implement IAudioProcessor. The controller is optional: without it the "parameters" section
    // is missing. Both hold references that have to be dropped before the final release.
    FUnknownPtr<IAudioProcessor> processor(component);
    FUnknownPtr<IEditController> controller(component);
    HostApplication host;
    // Stream operands are evaluated left to right since C++17, so the first number belongs to the
    // first call and the second to the repeated one. The host object is a local that outlives the
    // component's release below.
    out << ",\n  \"initialize\": [" << component->initialize(&host) << ", " << component->initialize(&host) << "]";
    TUID controllerID = {};
    out << ",\n  \"getControllerClassId\": " << component->getControllerClassId(controllerID);
    out << ",\n  \"setIoMode\": " << component->setIoMode(kSimple);
    out << ",\n  \"buses\": " << BusesJson(*component);
    if (controller)
    {
        // Every parameter the host sees: how many, and the title, step
        // count and flags of each one below the MIDI controller range.
        int32 const count = controller->getParameterCount();
        // The count is the controller's full number, while the list may be shorter, since
        // parameters that fail the query or have ids from 10000 up are skipped. That is also why
        // the comma follows a flag and not i.
        out << ",\n  \"parameters\": {\"count\": " << count << ", \"list\": [";
        bool first = true;
        for (int32 i = 0; i < count; ++i)
        {
            ParameterInfo p = {};
            if (controller->getParameterInfo(i, p) != kResultOk || p.id >= 10000)
                continue;
            out << (first ? "\n" : ",\n") << "    {\"id\": " << p.id
                << ", \"title\": " << MVST3JsonString(MVST3Utf8(p.title, 128)) << ", \"steps\": " << p.stepCount
                << ", \"flags\": " << p.flags << "}";
            first = false;
        }
        out << "\n  ]}";
    }

    out << ",\n  \"arrangements\": [";
    struct Case
    {
        std::vector<SpeakerArrangement> in, out;
    };
    // The requests run one after another with no reset between them. The "now" list after a
    // refused request thus shows what earlier ones left behind, and reordering the cases can
    // change the output.
    Case const cases[] = {{{SpeakerArr::kMono}, {SpeakerArr::kStereo}},
                          {{SpeakerArr::kStereo, SpeakerArr::kMono}, {SpeakerArr::kStereo}},
                          {{SpeakerArr::kStereo}, {SpeakerArr::kEmpty}},
                          {{SpeakerArr::kEmpty}, {SpeakerArr::kStereo}},
                          {{SpeakerArr::k51}, {SpeakerArr::k51}},
                          {{}, {SpeakerArr::kMono}},
                          {{SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}}};
    bool firstCase = true;
    // Each case is copied because setBusArrangements takes non-const pointers. An empty input list
    // is passed as a null pointer with count 0.
    for (Case c : cases)
    {
        tresult const result =
            processor->setBusArrangements(c.in.empty() ? nullptr : c.in.data(), static_cast<int32>(c.in.size()),
                                          c.out.data(), static_cast<int32>(c.out.size()));
        out << (firstCase ? "\n" : ",\n") << "    {\"in\": [";
        for (std::size_t i = 0; i < c.in.size(); ++i)
            out << (i > 0 ? ", " : "") << c.in[i];
        out << "], \"out\": [";
        for (std::size_t i = 0; i < c.out.size(); ++i)
            out << (i > 0 ? ", " : "") << c.out[i];
        out << "], \"result\": " << result << ", \"now\": [";
        for (BusDirection dir : {kInput, kOutput})
        {
            for (int32 i = 0; i < component->getBusCount(kAudio, dir); ++i)
            {
                SpeakerArrangement arrangement = 0;
                processor->getBusArrangement(dir, i, arrangement);
                out << (dir == kInput && i == 0 ? "" : ", ") << arrangement;
            }
        }
        out << "]}";
        firstCase = false;
    }
    out << "\n  ]";

    out << ",\n  \"canProcessSampleSize\": [" << processor->canProcessSampleSize(kSample32) << ", "
        << processor->canProcessSampleSize(kSample64) << "]";
    // Set-up is requested first with 64-bit samples and then with 32-bit ones, both while the
    // component is still inactive. The 32-bit request comes last because it is the format meant to
    // be in force for the block below, whose 64 samples stay under the maximum of 512.
    ProcessSetup setup = {kRealtime, kSample64, 512, 48000.0};
    out << ",\n  \"setupProcessing\": [" << processor->setupProcessing(setup);
    setup.symbolicSampleSize = kSample32;
    out << ", " << processor->setupProcessing(setup) << "]";
    out << ",\n  \"setActive\": " << component->setActive(true);
    out << ",\n  \"latency\": " << processor->getLatencySamples();
    out << ",\n  \"tail\": " << processor->getTailSamples();
    out << ",\n  \"setProcessing\": " << processor->setProcessing(true);

    // The bus counts are read after the arrangement requests, so the buffer lists have one entry
    // for each audio bus the component reports now.
    MVST3ProcessBuffers buffers;
    std::vector<int> inputs, outputs;
    for (int32 i = 0; i < component->getBusCount(kAudio, kInput); ++i)
        inputs.push_back(2);
    for (int32 i = 0; i < component->getBusCount(kAudio, kOutput); ++i)
        outputs.push_back(2);
    buffers.Prepare(inputs, outputs, 64);
    ProcessData data;
    buffers.Bind(data, 64);
    MVST3ParameterChanges changes;
    MVST3EventList events, outEvents;
    // Only raw pointers are stored in data, so the changes and both event lists must stay alive
    // until process returns.
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    data.outputEvents = &outEvents;
    // MIDI in: a note on and a controller parameter point; the test
    // plug-in sends what it receives straight back.
    Event note = {};
    note.type = Event::kNoteOnEvent;
    note.sampleOffset = 5;
    note.noteOn = {2, 60, 0.0f, 0.5f, 0, -1};
    events.addEvent(note);
    int32 index = 0;
    // Offset 63 is the last sample of the 64-sample block, and id 10007 lies in the range the
    // parameter list above leaves out. The index variable only receives positions here and is not
    // read afterwards.
    changes.addParameterData(10000 + 7, index)->addPoint(63, 1.0, index);
    out << ",\n  \"process\": " << processor->process(data);
    out << ",\n  \"midiOut\": [";
    for (std::size_t i = 0; i < outEvents.events.size(); ++i)
    {
        Event const& e = outEvents.events[i];
        out << (i > 0 ? ", " : "") << "{\"type\": " << e.type << ", \"offset\": " << e.sampleOffset;
        if (e.type == Event::kNoteOnEvent)
            out << ", \"channel\": " << e.noteOn.channel << ", \"pitch\": " << e.noteOn.pitch
                << ", \"velocity127\": " << static_cast<int>(e.noteOn.velocity * 127.0f + 0.5f)
                << ", \"noteId\": " << e.noteOn.noteId;
        else if (e.type == Event::kLegacyMIDICCOutEvent)
            out << ", \"control\": " << static_cast<int>(e.midiCCOut.controlNumber)
                << ", \"channel\": " << static_cast<int>(e.midiCCOut.channel)
                << ", \"value\": " << static_cast<int>(e.midiCCOut.value);
        out << "}";
    }
    out << "]";

    MemoryStream saved;
    tresult const got = component->getState(&saved);
    int64 size = 0;
    // After writing, the stream position stands at the end, so it serves as the size. The bytes
    // are copied into blob because the later streams need the same state again.
    saved.tell(&size);
    std::vector<char> blob(saved.getData(), saved.getData() + size);
    out << ",\n  \"getState\": {\"result\": " << got << ", \"nonEmpty\": " << Bool(size > 0) << "}";
    // Reading starts at the current position, so without this rewind setState would find the end
    // of the stream.
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    out << ",\n  \"setState\": {\"whole\": " << component->setState(&saved);
    MVST3PiecewiseStream pieces(blob, 1000);
    out << ", \"inPieces\": " << component->setState(&pieces);
    MVST3PiecewiseStream garbage(std::vector<char>{'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e'}, 4096);
    out << ", \"garbage\": " << component->setState(&garbage);
    MVST3ShortWriteStream shortWrites(7);
    tresult const shortResult = component->getState(&shortWrites);
    // Compares with the blob taken before the three setState calls, so true needs the state to
    // come out byte for byte the same after them, including after the garbage one.
    out << ", \"shortWritesComplete\": [" << shortResult << ", " << Bool(shortWrites.bytes == blob) << "]";
    MVST3ShortWriteStream refusing(0);
    out << ", \"refusingStream\": " << component->getState(&refusing) << "}";

    // Shuts down in the reverse order of the start: processing off, then inactive, then terminate.
    out << ",\n  \"setProcessingOff\": " << processor->setProcessing(false);
    out << ",\n  \"setActiveOff\": " << component->setActive(false);
    out << ",\n  \"terminate\": " << component->terminate();
    // Both smart pointers let go first; otherwise their references would still be counted in the
    // number that the final release prints.
    processor = nullptr;
    controller = nullptr;
    out << ",\n  \"finalRelease\": " << component->release() << "\n}\n";
    return out.str();
}

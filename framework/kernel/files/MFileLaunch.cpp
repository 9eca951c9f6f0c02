#include "files/MFile.h"
#include "files/MFileInternals.h"

#include "MPlatformProcess.h"
#include "runtime/MException.h"
#include "text/MStringList.h"

#include <cstring>
#include <string>
#include <vector>

using namespace MLibraryInternals::Files;

namespace
{

[[noreturn]] void FailExecute(MStringT<60> const& path)
{
    Fail("Could not execute file \"{0}\".", path);
}

// Hands a link or a folder to the desktop's opener; when none could be
// started, the user is told what could not be shown so that they can open
// it themselves. What the opener then does with it (no program for the
// link, a refusal) is its own to report.
void OpenOrFail(std::string const& target, char const* failure, MStringT<60> const& shown)
{
    if (!MPlatformProcess::Open(target.c_str()))
        Fail(failure, shown);
}

constexpr char const* NoFileManager = "No file manager could be started. The folder is:\n\n{0}";

// Percent-encoding of links. A whole link keeps the characters that have a
// meaning in links and "%" escapes already made; a part (a mail address, a
// subject, a file path) keeps only what cannot change the link's structure.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool IsHex(char c)
{
    return MChar(c).GetHexaValue() >= 0;
}

std::string PercentEncode(std::string const& bytes, char const* keep, bool keepEscapes)
{
    std::string result;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        unsigned char const c = static_cast<unsigned char>(bytes[i]);
        bool const escape =
            c == '%' && keepEscapes && i + 2 < bytes.size() && IsHex(bytes[i + 1]) && IsHex(bytes[i + 2]);
        if (IsUnreserved(c) || escape || (c != 0 && c != '%' && std::strchr(keep, c) != nullptr))
        {
            result += char(c);
            continue;
        }
        result += '%';
        result += MChar::HexaCharacters[c >> 4];
        result += MChar::HexaCharacters[c & 15];
    }
    return result;
}

} // namespace

// ---- Handing things to the system

int MFile::ExecuteFile(MStringT<60> file, MStringList const* arguments, MStringT<60> const& folder, char wait, char)
{
    if (file.IsEmpty())
        FailExecute(file);
    if (IsDirectory(file))
    {
        OpenOrFail(SystemBytes(file), NoFileManager, Path::GetCorrectPath(file));
        return 0;
    }
    // The program as the caller named it (looked up in PATH when it holds
    // no "/"), then the arguments, each one verbatim: no shell is involved.
    std::vector<std::string> texts;
    texts.push_back(MPathText::Encode(file));
    if (arguments != nullptr)
        for (int i = 0; i < arguments->GetCount(); ++i)
            texts.push_back(MPathText::Encode((*arguments)[i]));
    std::vector<char const*> argv;
    for (std::string const& text : texts)
        argv.push_back(text.c_str());
    argv.push_back(nullptr);
    // A working folder that does not exist is ignored, as a failed change of
    // folder would be.
    std::string const workingFolder = !folder.IsEmpty() && IsDirectory(folder) ? SystemBytes(folder) : std::string();
    int status = 0;
    if (!MPlatformProcess::Spawn(argv[0], argv.data(), workingFolder.empty() ? nullptr : workingFolder.c_str(),
                                 wait != 0, &status))
        FailExecute(file);
    return wait ? status : 0;
}

void MFile::ExecuteWWW(MStringT<60> const& url)
{
    if (url.IsEmpty())
        return;
    std::string link;
    if (url[0] == u'/')
        link = "file://" + PercentEncode(MPathText::Encode(url), "/!$&'()*+,;=:@", false);
    else
        link = PercentEncode(MPathText::Encode(url), ":/?#[]@!$&'()*+,;=", true);
    OpenOrFail(link, "No web browser could be started. The address is:\n\n{0}", url);
}

void MFile::ExecuteMail(MStringT<60> const& address, MStringT<60> const& subject)
{
    // The parts are encoded here, so that the link goes over as it is.
    std::string link = "mailto:" + PercentEncode(MPathText::Encode(address), "@", false);
    if (!subject.IsEmpty())
        link += "?subject=" + PercentEncode(MPathText::Encode(subject), "", false);
    OpenOrFail(link, "No mail program could be started. The address is:\n\n{0}", address);
}

void MFile::ExecuteBrowser(MStringT<60> const& path)
{
    MPlatformProcess::Open(SystemBytes(path).c_str());
}

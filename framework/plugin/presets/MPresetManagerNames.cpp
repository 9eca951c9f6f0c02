// Random preset names from the two word lists at the top of the user's data
// folder. The lists are product data outside the system, which holds no
// words of its own.
#include "presets/MPresetManager.h"

#include "common/MRand.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "streams/MFileStream.h"
#include "text/MStringFormatter.h"

MStringT<60> MPresetManager::ReadWordFromWordList(int number)
{
    MStringT<60> const path = MModule::GetDataPath_File_User_RootLevel(MStringFormatter("WORDLIST{0}.txt").arg(number));
    // Closed by its destructor on every path.
    MFileStream file(path, MOpenModes(MStream::OpenRead));
    long long const size = file.GetSize();
    if (size <= 0)
        throw MException(MStringFormatter("The word list \"{0}\" is empty.").arg(path));
    unsigned int const draw = MRandT<MRandBase, unsigned int>::Global.Get();
    long long const position = draw < static_cast<unsigned long long>(size) ? draw : draw % size;
    file.Seek(position, MStream::FromStart);
    // The rest of the line in which the position lies.
    MStringT<60> word;
    file.ReadLine(word);
    // A position inside the last line has no line after it: the list is a
    // ring, so the first line follows (reachable through the last line's
    // length, where otherwise it could never be drawn).
    if (!file.ReadLine(word))
    {
        file.Seek(0, MStream::FromStart);
        word = file.ReadLine();
    }
    word.CutOffFromBeginningT(MStringT<60>::CutOffClassificators::Whitespace());
    word.CutOffFromEndT(MStringT<60>::CutOffClassificators::Whitespace());
    return word;
}

MStringT<60> MPresetManager::GenerateRandomName()
{
    MStringT<60> name = ReadWordFromWordList(1);
    MStringT<60> const second = ReadWordFromWordList(2);
    name << MChar(u' ') << second;
    name.LowerCase();
    if (name[0] >= MChar(u'a') && name[0] <= MChar(u'z'))
        name.SetAt(0, MChar(static_cast<char16_t>(name[0] - (u'a' - u'A'))));
    return name;
}

// Fuzz target: the word parser with the XML reader's classes over arbitrary
// UTF-8 input; the first byte picks the reads to make. Every read must stay
// inside the current line and end once the input is exhausted.
#include "text/MEncoding.h"
#include "runtime/MException.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStreamReader.h"
#include "text/MWordParser.h"
#include "text/MEscapeConvertor.h"
#include "text/MStringCompare.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t plan = data[0];
    MMemoryStream stream;
    if (size > 1)
        stream.Write(data + 1, (long long)(size - 1));
    stream.Seek(0, MStream::FromStart);
    MStreamReader reader(stream, 7);
    MWordParser::Source source;
    source.reader = &reader;
    source.codec = MEncoding::GetCodec("utf-8");
    MWordParser parser;
    parser.source = &source;
    for (int c = 0; c <= 32; ++c)
        parser.classes[c] = MWordParser::Separator;
    for (char c : {'!', '"', '/', '<', '=', '>'})
        parser.classes[uint8_t(c)] = MWordParser::SpecialCharacter;

    MEscapeConvertor convertor;
    // Each step consumes at least one character unless the input has ended,
    // so this many steps always reach the end.
    size_t steps = 4 * size + 8;
    for (size_t i = 0; i < steps && !parser.endOfInput; ++i)
    {
        try
        {
            switch ((plan >> (2 * (i % 4))) & 3)
            {
            case 0:
            {
                MStringT<60> word = parser.Read();
                // A special character is handed out unread: it must come back.
                if (word.GetLength() == 1 && word[0] < 256 &&
                    parser.classes[word[0]] == MWordParser::SpecialCharacter && parser.ReadSpecChar() != word[0])
                    std::abort();
                break;
            }
            case 1:
                (void)parser.ReadSpecChar();
                break;
            case 2:
            {
                MStringT<60> text = parser.ReadToCharacterNoException(MChar(u'<'));
                MStringT<60> back = convertor.ConvertEscapeSequencies(MEscapeConvertor::ConvertToXML(text));
                if (!MSameUnits(back, text))
                    std::abort();
                break;
            }
            default:
                (void)parser.ReadToSequence("-->");
                break;
            }
        }
        catch (MException const&)
        {
            if (!parser.endOfInput)
                std::abort();
        }
        if (parser.position < 0)
            std::abort();
    }
    return 0;
}

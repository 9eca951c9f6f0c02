// The preprocessor's stored form against hand-written documents: keys in
// order, only values that differ from their defaults, flags only when set,
// "EnabledSideChain" always; missing keys load the defaults; the
// "SideChainEq" element survives a load and a save unchanged while no
// equalizer object exists.

#include "dynamics/MDynamicsProcessorPreprocessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"
#include "AudioTestSupport.h"

namespace
{
using Preprocessor = MDynamicsProcessorPreprocessor;

using AudioTest::ReadTextFile;

std::string Fixture(const char* name)
{
    return std::string("dynamics/fixtures/") + name;
}

using AudioTest::SavedText;

std::string Save(Preprocessor& p, char frequencies = 1)
{
    MXmlItem root("Preprocessor");
    MXmlStore store(root, true);
    p.Store(store, frequencies);
    return SavedText(root);
}

void LoadText(Preprocessor& p, const std::string& text, char frequencies = 1)
{
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    stream.Seek(0, MStream::FromStart);
    MXmlItem root;
    root.Load(stream);
    MXmlStore store(root, false);
    p.Store(store, frequencies);
}

void LoadFile(Preprocessor& p, const char* name, char frequencies = 1)
{
    MXmlItem root;
    root.Load(MStringT<60>(Fixture(name).c_str()));
    MXmlStore store(root, false);
    p.Store(store, frequencies);
}

std::string Document(const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Preprocessor" + attributes + "/>\n";
}

// Every setting away from its default.
void SetEverything(Preprocessor& p)
{
    p.sideChainEnabled = true;
    p.minimumFrequency = 120.0;
    p.maximumFrequency = 8500.0;
    p.lowPassQ = 1.25;
    p.highPassQ = 0.8;
    p.gain = 0.35;
    p.psychoAcousticPrefiltering = true;
    p.kWeighting = true;
    p.threePhaseFiltering = true;
    p.sideChainEqEnabled = true;
}

void ExpectDefaults(const Preprocessor& p)
{
    EXPECT_FALSE(p.sideChainEnabled);
    EXPECT_EQ(20.0, p.minimumFrequency);
    EXPECT_EQ(20000.0, p.maximumFrequency);
    EXPECT_EQ(0.7071067811865476, p.lowPassQ);
    EXPECT_EQ(0.5, p.highPassQ);
    EXPECT_EQ(1.0, p.gain);
    EXPECT_FALSE(p.psychoAcousticPrefiltering);
    EXPECT_FALSE(p.kWeighting);
    EXPECT_FALSE(p.threePhaseFiltering);
    EXPECT_FALSE(p.sideChainEqEnabled);
}
} // namespace

TEST(PreprocessorStore, DefaultsWriteOnlyTheSideChainSwitch)
{
    Preprocessor p;
    EXPECT_EQ(ReadTextFile(Fixture("preprocessor_store_defaults.xml")), Save(p));
    // Within 1e-10 of a default counts as the default.
    p.gain = 1.0 + 5e-11;
    p.minimumFrequency = 20.0 - 5e-11;
    EXPECT_EQ(ReadTextFile(Fixture("preprocessor_store_defaults.xml")), Save(p));
}

// The full document loads into every setting; saving it again gives the
// same bytes, the equalizer's band data included.
TEST(PreprocessorStore, FullDocumentLoadsAndSavesByteForByte)
{
    Preprocessor p;
    LoadFile(p, "preprocessor_store_full.xml");
    EXPECT_TRUE(p.sideChainEnabled);
    EXPECT_EQ(120.0, p.minimumFrequency);
    EXPECT_EQ(8500.0, p.maximumFrequency);
    EXPECT_EQ(1.25, p.lowPassQ);
    EXPECT_EQ(0.8, p.highPassQ);
    EXPECT_EQ(0.35, p.gain);
    EXPECT_TRUE(p.psychoAcousticPrefiltering);
    EXPECT_TRUE(p.kWeighting);
    EXPECT_TRUE(p.threePhaseFiltering);
    EXPECT_TRUE(p.sideChainEqEnabled);
    const std::string saved = Save(p);
    EXPECT_EQ(ReadTextFile(Fixture("preprocessor_store_full.xml")), saved);

    // Save, load, save.
    Preprocessor q;
    LoadText(q, saved);
    EXPECT_EQ(saved, Save(q));
}

TEST(PreprocessorStore, SettingsSavedFromMembersMatchTheHandWrittenOrder)
{
    // The same settings as preprocessor_store_full.xml, without the loaded equalizer
    // element: the equalizer element is written empty.
    Preprocessor p;
    SetEverything(p);
    std::string expected = ReadTextFile(Fixture("preprocessor_store_full.xml"));
    const size_t from = expected.find("\t<SideChainEq");
    const size_t to = expected.find("</SideChainEq>\n") + std::string("</SideChainEq>\n").size();
    ASSERT_NE(std::string::npos, from);
    expected.replace(from, to - from, "\t<SideChainEq/>\n");
    EXPECT_EQ(expected, Save(p));
}

TEST(PreprocessorStore, ANeverLoadedEqualizerWritesAnEmptyElement)
{
    Preprocessor p;
    p.sideChainEqEnabled = true;
    EXPECT_EQ(ReadTextFile(Fixture("preprocessor_store_empty_equalizer.xml")), Save(p));
}

// The five frequency and gain keys are neither written nor read when the
// owner keeps them in parameters.
TEST(PreprocessorStore, WithoutFrequenciesNeitherWritesNorReadsThem)
{
    Preprocessor p;
    p.sideChainEnabled = true;
    p.minimumFrequency = 300.0;
    p.maximumFrequency = 3000.0;
    p.lowPassQ = 2.0;
    p.highPassQ = 3.0;
    p.gain = 0.0;
    p.kWeighting = true;
    EXPECT_EQ(ReadTextFile(Fixture("preprocessor_store_without_frequencies.xml")), Save(p, 0));

    Preprocessor q;
    q.minimumFrequency = 55.0;
    q.maximumFrequency = 5500.0;
    q.lowPassQ = 0.55;
    q.highPassQ = 0.65;
    q.gain = 0.75;
    LoadFile(q, "preprocessor_store_full.xml", 0);
    EXPECT_EQ(55.0, q.minimumFrequency);
    EXPECT_EQ(5500.0, q.maximumFrequency);
    EXPECT_EQ(0.55, q.lowPassQ);
    EXPECT_EQ(0.65, q.highPassQ);
    EXPECT_EQ(0.75, q.gain);
    EXPECT_TRUE(q.sideChainEnabled);
    EXPECT_TRUE(q.threePhaseFiltering);
}

TEST(PreprocessorStore, MissingKeysLoadTheirDefaults)
{
    Preprocessor p;
    SetEverything(p);
    LoadText(p, Document(""));
    ExpectDefaults(p);

    Preprocessor q;
    SetEverything(q);
    LoadText(q, Document(" SideChainMaxF=\"5000\" ThreePhaseFiltering=\"1\""));
    EXPECT_FALSE(q.sideChainEnabled);
    EXPECT_EQ(20.0, q.minimumFrequency);
    EXPECT_EQ(5000.0, q.maximumFrequency);
    EXPECT_EQ(0.7071067811865476, q.lowPassQ);
    EXPECT_EQ(0.5, q.highPassQ);
    EXPECT_EQ(1.0, q.gain);
    EXPECT_FALSE(q.psychoAcousticPrefiltering);
    EXPECT_FALSE(q.kWeighting);
    EXPECT_TRUE(q.threePhaseFiltering);
    EXPECT_FALSE(q.sideChainEqEnabled);
}

// A damaged document must not give the detector an infinite or undefined
// gain or corner: numbers that are not finite load the defaults.
TEST(PreprocessorStore, NonFiniteNumbersLoadTheirDefaults)
{
    Preprocessor p;
    LoadText(p, Document(" EnabledSideChain=\"1\" SideChainMinF=\"nan\" SideChainMaxF=\"1e999\""
                         " SideChainResonance=\"-inf\" SideChainMaxQ=\"inf\" SideChainGain=\"1e400\""));
    EXPECT_TRUE(p.sideChainEnabled);
    EXPECT_EQ(20.0, p.minimumFrequency);
    EXPECT_EQ(20000.0, p.maximumFrequency);
    EXPECT_EQ(0.7071067811865476, p.lowPassQ);
    EXPECT_EQ(0.5, p.highPassQ);
    EXPECT_EQ(1.0, p.gain);
}

// The equalizer element belongs to the settings only while the equalizer is
// enabled: loading with it off keeps the element held so far, and saving
// with it off writes none.
TEST(PreprocessorStore, TheEqualizerElementIsStoredOnlyWhileEnabled)
{
    Preprocessor p;
    LoadFile(p, "preprocessor_store_full.xml");
    LoadText(p, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Preprocessor EnabledSideChain=\"0\">\n"
                "\t<SideChainEq Other=\"1\"/>\n</Preprocessor>\n");
    EXPECT_FALSE(p.sideChainEqEnabled);
    EXPECT_EQ(ReadTextFile(Fixture("preprocessor_store_defaults.xml")), Save(p));
    p.sideChainEqEnabled = true;
    SetEverything(p);
    EXPECT_EQ(ReadTextFile(Fixture("preprocessor_store_full.xml")), Save(p));
}

// In the binary form the kept element keeps the kinds of its values too.
TEST(PreprocessorStore, TheKeptEqualizerElementKeepsValueKindsInBinaryDocuments)
{
    MXmlItem source("Preprocessor");
    source.SetAttribute(MStringAndHashT<24>("EnabledSideChain"), MVariant((signed char)0));
    source.SetAttribute(MStringAndHashT<24>("SideChainEqEnabled"), MVariant((signed char)1));
    MXmlItem* eq = source.AddSubItem(MStringT<60>("SideChainEq"));
    eq->SetAttribute(MStringAndHashT<24>("AutoListenEnabled"), MVariant((signed char)1));
    MXmlItem* point = eq->AddSubItem(MStringT<60>("Graph"))->AddSubItem(MStringT<60>("point"));
    point->SetAttribute(MStringAndHashT<24>("X"), MVariant(3.0154));
    point->SetAttribute(MStringAndHashT<24>("Y"), MVariant(-6.5f));
    point->SetAttribute(MStringAndHashT<24>("Order"), MVariant(3));
    point->SetAttribute(MStringAndHashT<24>("type"), MVariant("Peak"));
    MMemoryStream before;
    source.SaveMBX(before, 0);

    Preprocessor p;
    {
        MXmlStore store(source, false);
        p.Store(store, 1);
    }
    MXmlItem saved("Preprocessor");
    {
        MXmlStore store(saved, true);
        p.Store(store, 1);
    }
    MMemoryStream after;
    saved.SaveMBX(after, 0);
    ASSERT_EQ(before.GetSize(), after.GetSize());
    EXPECT_EQ(0, std::memcmp(before.GetData(), after.GetData(), static_cast<size_t>(before.GetSize())));
}

/*
 * Checks what a plain number value gets from the common value interface: storing to and loading
 * from XML attributes, its storage key, its display contents and the defaults for optional calls.
 * The same Store call saves or loads depending on the flag given to MXmlStore, and the key names
 * the attribute. Keys start out shared and become a value's own once set, so several tests compare
 * addresses as well as texts. One test keys values on two threads at once.
 */
#include "values/MValue.h"

#include "kernel/text/MStringTestSupport.h"
#include "values/MValueNumber.h"
#include "values/MValueTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueTestFile
{

namespace
{

using Plain = MValueNumber<double, double, 0, 0>;

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}

} // namespace

TEST(Value, StoreWritesNothingAtTheDefaultAndLoadsTheDefaultWhenMissing)
{
    InEveryLocale(
        []
        {
            // A difference of 1e-11 from the default counts as none and writes nothing, while 1e-9
            // is written out.
            struct Case
            {
                double value;
                char const* stored; // null: no attribute
            } const cases[] = {{0.25, nullptr}, {0.25 + 1e-11, nullptr}, {0.25 + 1e-9, "0.250000001"}, {0.75, "0.75"}};
            for (auto const& c : cases)
            {
                Plain value(0.25, 0, 1);
                value.SetValue(c.value);
                value.SetKey("Mix");
                MXmlItem element("Settings");
                MXmlStore saving(element, true);
                value.Store(saving);
                if (c.stored == nullptr)
                {
                    EXPECT_EQ(element.GetAttributeCount(), 0) << c.value;
                    // With no attribute written there is nothing to load back; that case is
                    // covered after the locale runs.
                    continue;
                }
                ASSERT_TRUE(element.HasAttribute(Key("Mix"))) << c.value;
                EXPECT_EQ(element.GetAttribute().GetType(), MVariant::String);
                EXPECT_EQ(Text(element.GetAttribute().GetString()), c.stored);

                // The default differs from each stored value, so a match can only come from the
                // attribute, and the text must carry the number without loss.
                Plain loaded(0.5, 0, 1);
                loaded.SetKey("Mix");
                MXmlStore loading(element, false);
                loaded.Store(loading);
                EXPECT_EQ(loaded.GetValue(), c.value);
            }
        });

    Plain value(0.25, 0, 1);
    value.SetValue(0.9);
    MXmlItem empty("Settings");
    MXmlStore loading(empty, false);
    value.Store(loading);
    EXPECT_EQ(value.GetValue(), 0.25) << "a missing attribute restores the default, not the previous value";

    MXmlItem outside("Settings");
    // No key was set on this value, so it reads the attribute "value".
    outside.SetAttribute(Key("value"), MVariant("7"));
    MXmlStore loadingOutside(outside, false);
    value.Store(loadingOutside);
    EXPECT_EQ(value.GetValue(), 1) << "limited after loading";
}

TEST(Value, DefinitionIdBecomesTheStorageKey)
{
    Plain value(0.0, 0, 1);
    MXmlItem plain("value");
    value.LoadDefinition(plain);
    EXPECT_EQ(Text(value.GetKey()), "value");
    // Both items have the same name, so the second key can only come from the id.
    MXmlItem named("value");
    named.SetAttribute(Key("id"), MVariant("Decay"));
    value.LoadDefinition(named);
    EXPECT_EQ(Text(value.GetKey()), "Decay");
}

// Every value starts on the one shared "value" key; a key set on one value is
// its own, set again in place, and stays with it alone.
TEST(Value, AKeySetOnOneValueIsItsAlone)
{
    Plain first(0.0, 0, 1);
    Plain second(0.0, 0, 1);
    // This value never gets a key and stands for the shared one in the address check at the end.
    Plain third(0.0, 0, 1);
    EXPECT_EQ(&first.GetKey(), &second.GetKey());
    first.SetKey("Decay");
    // Keeps the address, to show that a second SetKey rewrites the same string instead of
    // replacing it.
    MStringT<4> const* const own = &first.GetKey();
    first.SetKey("Size");
    EXPECT_EQ(&first.GetKey(), own);
    EXPECT_EQ(Text(first.GetKey()), "Size");
    EXPECT_EQ(Text(second.GetKey()), "value");
    second.SetKey("value");
    // Setting the default text still gives the value a key of its own: equal text, different
    // address.
    EXPECT_NE(&second.GetKey(), &third.GetKey());
    EXPECT_EQ(Text(second.GetKey()), "value");
}

// The process keeps the keys set otherwise by their value: a value that goes
// takes its key with it (one made in its place starts on "value" again), and
// values keyed on two threads at once, some going as others come, each keep
// their own key.
TEST(Value, KeysKeptByTheProcessGoWithTheirValue)
{
    for (int round = 0; round < 3; ++round)
    {
        auto keyed = std::make_unique<Plain>(0.0, 0, 1);
        keyed->SetKey("Decay");
        // Freed before the next value is made, so that one may get the same address; a key left
        // behind for that address would then show up as "Decay".
        keyed.reset();
        auto next = std::make_unique<Plain>(0.0, 0, 1);
        EXPECT_EQ(Text(next->GetKey()), "value") << round;
        next->SetKey("Size");
        EXPECT_EQ(Text(next->GetKey()), "Size") << round;
    }

    constexpr int Count = 400;
    // Holds each thread until both have arrived, so that their SetKey calls overlap.
    std::latch start(2);
    auto keyAll = [&](char const* prefix, std::vector<std::string>& wrong)
    {
        std::vector<std::unique_ptr<Plain>> values;
        start.arrive_and_wait();
        for (int i = 0; i < Count; ++i)
        {
            values.push_back(std::make_unique<Plain>(0.0, 0, 1));
            std::string const digits = std::to_string(i);
            MStringT<60> key(prefix);
            key << digits.c_str();
            values.back()->SetKey(MStringT<4>(key));
            // Removes an earlier value on every third pass: i = 0 clears slot 0, 3 clears slot 1,
            // 6 clears slot 3. Cleared slots stay in the vector as null, so an index still matches
            // the number in its key.
            if (i % 3 == 0)
                values[static_cast<std::size_t>(i / 2)].reset();
        }
        for (int i = 0; i < Count; ++i)
            if (Plain const* value = values[static_cast<std::size_t>(i)].get())
                if (Text(value->GetKey()) != std::string(prefix) + std::to_string(i))
                    wrong.push_back(Text(value->GetKey()));
    };
    // Each thread collects mismatches in its own vector, which needs no lock, and the vector of
    // the other thread is read only after the join.
    std::vector<std::string> wrongA, wrongB;
    std::thread other([&] { keyAll("a", wrongA); });
    // The prefixes differ between the threads, so a key taken from the other thread cannot pass as
    // the right one.
    keyAll("b", wrongB);
    other.join();
    // The message is evaluated only on failure, when the vector has a first element.
    EXPECT_TRUE(wrongA.empty()) << wrongA.front();
    EXPECT_TRUE(wrongB.empty()) << wrongB.front();
}

TEST(Value, ContentsAreSingleLineTexts)
{
    Plain value(0.5, 0, 10);
    MContent const content = value.GetContent();
    EXPECT_EQ(Text(content.GetText()), "0.5000");
    EXPECT_EQ(content.GetTextFlags(), 0x18);
    // Ratio 0.25 on 0..10 stands for 2.5, and that value is shown, not the ratio.
    MContent const ratio = value.GetRatioContent(0.25);
    EXPECT_EQ(Text(ratio.GetText()), "2.5000");
    EXPECT_EQ(ratio.GetTextFlags(), 0x18);
}

TEST(Value, InterfaceDefaultsRefuseTimesAndLetTheMenuDecide)
{
    Plain value(0.5, 0, 1);
    EXPECT_FALSE(value.SetTime(0.25));
    EXPECT_EQ(value.GetValue(), 0.5);
    EXPECT_EQ(value.GetOptimalColumnCount(), 0);
    // Without a scale adaptor the shown ratio is the plain one and both conversions return their
    // input.
    EXPECT_EQ(value.GetRatioVisual(), value.GetRatio());
    EXPECT_EQ(value.ConvertRatio(0.3), 0.3);
    EXPECT_EQ(value.ConvertRatioBack(0.3), 0.3);
}

} // namespace MValueTestFile

/*
 * Exercises MParameterAccessSetT, a list of modulation links with an optional grid of proxy
 * parameters in front of it. A proxy stands for a row and a column rather than for a link, so the
 * grid stays while links are added, reloaded or cleared, and a call reaches whatever link is at
 * that row. The grid itself appears or goes in UpdateParameterSet, after parameterRangesEnabled
 * has been changed. StoreParameterList works in both directions, chosen by the flag given to
 * MXmlStore: true writes, false reads. The last test runs proxies and reloads on two threads at
 * once.
 */
#include "modulation/MParameterAccessSet.h"

#include "modulation/LinkTestSupport.h"

#include "MPluginCreateParams.h"
#include "events/MRealTimeScope.h"
#include "kernel/events/MEventTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "parameters/MParameterDouble.h"
#include "streams/MStream.h"
#include "threads/MSynchronizer.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterAccessSetTestFile
{

namespace
{

using XmlTest::Dump;
using XmlTest::Text;
using LockSet = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MParamLockParameter>;
using LFOSet = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MLFOParameter>;
using MultiSet = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MMultiParameterItem>;

using LinkTest::LinkPlugin;
using LinkTest::Parse;

class AccessSetTest : public EventLockTest
{
};

// Takes the link type from the set itself, so one helper serves different kinds of set; decltype
// does not evaluate GetItem(0), which is why this works on an empty set. The links are resolved
// before Add, and their pointers are handed over to the set.
template <class Set>
void AddLinks(Set& set, LinkPlugin& plugin, std::vector<char const*> const& targets)
{
    using Link = std::remove_reference_t<decltype(set.GetItem(0))>;
    for (char const* id : targets)
    {
        auto* link = new Link(&plugin);
        link->targetID = id;
        link->UpdateParameterAssociation();
        set.Add(link);
    }
}

TEST_F(AccessSetTest, TwentyFourProxiesRowByRow)
{
    LinkPlugin plugin;
    LockSet set(&plugin);
    EXPECT_EQ(set.GetProxyParameter(0, 0), nullptr) << "no proxies until the owner wants them";
    set.parameterRangesEnabled = 1;
    // Changing the flag alone builds nothing. UpdateParameterSet acts on it, and its result tells
    // whether proxies were built or dropped by this call.
    EXPECT_TRUE(set.UpdateParameterSet());
    EXPECT_FALSE(set.UpdateParameterSet()) << "already built";
    std::vector<std::string> names;
    // Names are collected row by row, so row r and column c land at r * 3 + c: index 5 is row 1,
    // column 2, which reads "Parameter 2 Range" because the names count rows from 1.
    char const* const columns[3] = {"Value", "MaxValue", "Range"};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c)
        {
            auto* proxy = set.GetProxyParameter(r, c);
            ASSERT_NE(proxy, nullptr);
            names.push_back(Text(proxy->GetParameterName(1)));
            EXPECT_EQ(names.back(), "Parameter " + std::to_string(r + 1) + " " + columns[c]) << r << " " << c;
            EXPECT_EQ(proxy->GetHostNumber(), r >= 4 ? 120000 : 0);
            EXPECT_EQ(proxy->HasFlag(MParameter::FlagShownToHost), r < 4);
        }
    EXPECT_EQ(names.front(), "Parameter 1 Value");
    EXPECT_EQ(names[1], "Parameter 1 MaxValue");
    EXPECT_EQ(names[5], "Parameter 2 Range");
    EXPECT_EQ(names.back(), "Parameter 8 Range");
    set.parameterRangesEnabled = 0;
    EXPECT_TRUE(set.UpdateParameterSet());
    EXPECT_EQ(set.GetProxyParameter(0, 0), nullptr);
    EXPECT_FALSE(set.UpdateParameterSet());
}

TEST_F(AccessSetTest, RowsStandForLinks)
{
    LinkPlugin plugin;
    LockSet set(&plugin);
    set.parameterRangesEnabled = 1;
    set.UpdateParameterSet();
    // Added after the proxies were built, to show that a proxy finds its link at the time of the
    // call. Rows count from 0, so range2 reaches the second link, whose target is Size.
    AddLinks(set, plugin, {"Mix", "Size", "Mix", "Size"});
    auto* range2 = set.GetProxyParameter(1, 2);
    EXPECT_TRUE(range2->SetParameterEdited(0.25));
    EXPECT_DOUBLE_EQ(set.GetItem(1).range.GetParameterEdited(), 0.25);
    auto* max3 = set.GetProxyParameter(2, 1);
    max3->SetParameterEdited(0.75);
    EXPECT_DOUBLE_EQ(set.GetItem(2).maxValue.GetParameterEdited(), 0.75);
    // There are four links, so these rows have none: they read 0, refuse a write by returning
    // false, and give an empty text.
    for (int r = 4; r < 8; ++r)
        for (int c = 0; c < 3; ++c)
        {
            auto* proxy = set.GetProxyParameter(r, c);
            EXPECT_EQ(proxy->GetParameterEdited(), 0.0);
            EXPECT_FALSE(proxy->SetParameterEdited(0.9));
            EXPECT_EQ(Text(proxy->GetParameterValueText()), "");
        }
    EXPECT_EQ(Text(set.GetProxyParameter(0, 0)->GetParameterValueTextFrom01(0.5)),
              Text(plugin.mix.GetParameterValueTextFrom01(0.5)))
        << "a link's Value shows its target's units";
}

TEST_F(AccessSetTest, TheStoredList)
{
    LinkPlugin plugin;
    LFOSet set(&plugin);
    MXmlItem empty("LFO");
    {
        MXmlStore store(empty, true);
        set.StoreParameterList(store);
    }
    EXPECT_EQ(Dump(empty), "LFO");
    AddLinks(set, plugin, {"Mix", "Size"});
    set.GetItem(0).value.SetParameterEdited(0.25);
    set.GetItem(0).invert = 1;
    set.GetItem(0).name = "Wet";
    set.GetItem(1).parameterEnabled = 0;
    // Fields at their stored default are left out: this backup of 0.25 is written, while the first
    // link's untouched -1 is not, nor is a MaxValue of 1.
    set.GetItem(1).valueBackup = 0.25;
    MXmlItem root("LFO");
    {
        MXmlStore store(root, true);
        set.StoreParameterList(store);
    }
    EXPECT_EQ(Dump(root), "LFO{Parameter[ParameterName=Mix,Name=Wet,Value=0.25,FullRange=4,Invert=1] "
                          "Parameter[ParameterEnabled=0,ParameterName=Size,Value=0,FullRange=4,ValueBackup=0.25]}")
        << "a new link's Value (0) differs from the stored default 0.5";
}

TEST_F(AccessSetTest, LoadingReplacesTheList)
{
    LinkPlugin plugin;
    LFOSet set(&plugin);
    AddLinks(set, plugin, {"Mix", "Mix", "Mix", "Mix", "Mix"});
    // The Other child is skipped, and the last Parameter has no target name yet still counts as a
    // link. Nothing of the five old links may show through: the second entry gives its target
    // alone and gets the stored defaults for the rest.
    std::unique_ptr<MXmlItem> element =
        Parse("<LFO><Parameter ParameterName=\"Size\" Value=\"0.1\" MaxValue=\"0.9\" Range=\"0.5\" FullRange=\"2\" "
              "Invert=\"1\" UseFirstRange=\"1\" ValueBackup=\"0.75\"/>"
              "<Parameter ParameterName=\"Mix\"/><Other/><Parameter/></LFO>");
    MXmlStore store(*element, false);
    set.StoreParameterList(store);
    ASSERT_EQ(set.GetCount(), 3) << "three children into five links leave three";
    auto& first = set.GetItem(0);
    EXPECT_EQ(first.targetIndex, 1);
    EXPECT_DOUBLE_EQ(first.value.GetParameterEdited(), 0.1);
    EXPECT_DOUBLE_EQ(first.maxValue.GetParameterEdited(), 0.9);
    EXPECT_DOUBLE_EQ(first.range.GetParameterEdited(), 0.5);
    EXPECT_EQ(first.fullRange, 2);
    EXPECT_EQ(first.invert, 1);
    EXPECT_EQ(first.useFirstRange, 1);
    EXPECT_EQ(first.valueBackup, 0.75);
    auto& second = set.GetItem(1);
    EXPECT_DOUBLE_EQ(second.value.GetParameterEdited(), 0.5) << "a missing Value loads 0.5";
    EXPECT_DOUBLE_EQ(second.maxValue.GetParameterEdited(), 1.0);
    EXPECT_EQ(second.valueBackup, -1.0);
    EXPECT_EQ(second.parameterEnabled, 1);
    EXPECT_EQ(set.GetItem(2).parameterEnabled, 0) << "no target name: disabled";
    EXPECT_EQ(&second.value.GetCurrentProxyLock()[0], static_cast<MSynchronizer*>(&set.GetLock()));
    set.SetUndefined();
    EXPECT_EQ(set.GetCount(), 0);
}

// Short bank data reads as zeros past its end; longer data is read up to
// the bank count only.
TEST_F(AccessSetTest, AMultiParameterTableIsCheckedBeforeItIsRead)
{
    LinkPlugin plugin;
    MultiSet set(&plugin);
    // Kind and count decide whether tables are stored and how far, so they are set before links
    // are saved or loaded. The four entries become 0, 0.25, 0.5 and 0.75.
    set.multiParameterKind = 3;
    set.tableValueCount = 4;
    AddLinks(set, plugin, {"Mix"});
    for (int i = 0; i < 4; ++i)
        set.GetItem(0).table[i] = i / 4.0;
    MXmlItem root("Multi");
    {
        MXmlStore store(root, true);
        set.StoreParameterList(store);
    }
    MultiSet loaded(&plugin);
    loaded.multiParameterKind = 3;
    loaded.tableValueCount = 4;
    {
        MXmlStore store(root, false);
        loaded.StoreParameterList(store);
    }
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetItem(0).table[3], 0.75);
    EXPECT_EQ(loaded.GetItem(0).table[4], 0.5) << "entries beyond the count keep 0.5";

    // Four doubles need 32 bytes, so 24 is short and 1600 is long; four singles need 16, so 20 is
    // one value too many. The zero bytes of the doubles read as 0.0, which can be told from the
    // 0.5 of an unread table.
    struct Case
    {
        int bytes;
        bool singles;
        bool accepted;
    } const cases[] = {
        {4 * 8, false, true}, {3 * 8, false, true}, {200 * 8, false, true}, {4 * 4, true, true}, {5 * 4, true, true}};
    for (Case const& c : cases)
    {
        std::vector<unsigned char> bytes(c.bytes, 0);
        if (c.singles)
        {
            // 0.125 is exact in single precision, so the entry can be compared with EXPECT_EQ
            // after it has been widened to double.
            float const v = 0.125f;
            for (int i = 0; i + 4 <= c.bytes; i += 4)
                std::memcpy(&bytes[i], &v, 4);
        }
        MXmlItem element("Multi");
        MXmlItem* parameter = element.AddSubItem("Parameter");
        parameter->SetAttribute(MStringT<24>("ParameterName"), MVariant("Mix"));
        parameter->SetAttribute(MStringT<24>("ExtRes"), MVariant(char(c.singles ? 0 : 1)));
        parameter->SetValue(bytes.data(), c.bytes, 0);
        MultiSet target(&plugin);
        target.multiParameterKind = 3;
        target.tableValueCount = 4;
        MXmlStore store(element, false);
        target.StoreParameterList(store);
        ASSERT_EQ(target.GetCount(), 1);
        double const expected = c.accepted ? (c.singles ? 0.125 : 0.0) : 0.5;
        EXPECT_EQ(target.GetItem(0).table[0], expected) << c.bytes;
    }
}

// Host automation through the proxies while the main thread reloads and
// clears the list: no link is used after it was deleted (run under the
// thread sanitizer to see the races).
TEST_F(AccessSetTest, AutomationThroughProxiesWhileTheListChanges)
{
    LinkPlugin plugin;
    LockSet set(&plugin);
    set.parameterRangesEnabled = 1;
    set.UpdateParameterSet();
    // Three links for the four rows that the thread visits, so row 3 is called without a link
    // throughout. The list and its saved copy are finished before the thread starts.
    AddLinks(set, plugin, {"Mix", "Size", "Mix"});
    MXmlItem saved("Lock");
    {
        MXmlStore store(saved, true);
        set.StoreParameterList(store);
    }
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            MRealTimeScope realTime;
            int step = 0;
            while (!stop)
            {
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 3; ++c)
                    {
                        // The proxy is used without a null check: reloading and clearing may
                        // replace the links but must leave the proxies in place.
                        auto* proxy = set.GetProxyParameter(r, c);
                        proxy->SetParameterEdited((step % 10) / 10.0);
                        proxy->GetParameterEdited();
                    }
                ++step;
            }
        });
    for (int i = 0; i < 300; ++i)
    {
        MXmlStore store(saved, false);
        set.StoreParameterList(store);
        if (i % 3 == 0)
            set.SetUndefined();
    }
    // The thread holds references to set and stop, so it has to end before they go out of scope;
    // without the flag, join would not return.
    stop = true;
    audio.join();
    EXPECT_LE(set.GetCount(), 3);
}

} // namespace

} // namespace MParameterAccessSetTestFile

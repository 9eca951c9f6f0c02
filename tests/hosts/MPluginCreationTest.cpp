#include "MPluginCreation.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/MAudioPlugin.h"
#include "runtime/MException.h"
#include "MPluginServices.h"
#include "HostTestSupport.h"
#include "testplugin/MHostTestPlugin.h"

namespace
{
std::vector<std::string> Shown;

void CaptureMessage(MStringT<60> const& text)
{
    Shown.push_back(HostText(text));
}

// The user's message box replaced by a recorder; the next plug-in settings
// back to the defaults afterwards.
class CreationRoad : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        Shown.clear();
        saved = MPluginMessages::Installed.Install(&messages);
    }
    void TearDown() override
    {
        MPluginMessages::Installed.Install(saved);
        MHostTestPlugin::Next = MHostTestPlugin::Settings();
        HostTest::TearDown();
    }
    struct : MPluginMessages
    {
        bool ShowFatalError(MStringT<60> const& text) override
        {
            CaptureMessage(text);
            return true;
        }
    } messages;
    MPluginMessages* saved = nullptr;
};

struct ThrowsOther : MHostTestPlugin
{
    explicit ThrowsOther(MPluginCreateParams& params) : MHostTestPlugin(params) { throw std::runtime_error("other"); }
};
} // namespace

// The entry unit's CreatePlugin makes the module's class whatever the name
// and category.
TEST_F(CreationRoad, AnyNameAndCategoryYieldTheProductClass)
{
    for (char const* name : {"Driftchamber", "Something else", ""})
    {
        MPluginCreateParams params(nullptr, MStringT<60>(name), MStringT<60>("Any"));
        std::unique_ptr<MAudioPlugin> plugin(MAudioPlugin::CreatePlugin(params));
        ASSERT_NE(nullptr, plugin);
        EXPECT_NE(nullptr, dynamic_cast<MHostTestPlugin*>(plugin.get()));
    }
    EXPECT_TRUE(Shown.empty());
}

// A constructor's MException is shown with the creation name and its own
// message, two line breaks between the sentences, and reaches the caller;
// the half-built object is freed (no destructor of the derived part runs).
TEST_F(CreationRoad, FailedConstructionIsShownAndRethrown)
{
    MHostTestPlugin::Next.refuseCreation = true;
    int const destroyed = MHostTestPlugin::Destroyed;
    MPluginCreateParams params(nullptr, MStringT<60>("Driftchamber"), MStringT<60>("Reverb"));
    try
    {
        MAudioPlugin::CreatePlugin(params);
        FAIL() << "the exception must reach the caller";
    }
    catch (MException const& failure)
    {
        EXPECT_EQ("Test plug-in refused.", HostText(failure.GetMessage()));
    }
    ASSERT_EQ(1u, Shown.size());
    EXPECT_EQ("Could not create plugin Driftchamber.\n\nError: Test plug-in refused.", Shown[0]);
    EXPECT_EQ(destroyed, MHostTestPlugin::Destroyed);
}

// Other exceptions pass through without a message.
TEST_F(CreationRoad, OtherExceptionsPassSilently)
{
    MPluginCreateParams params(nullptr, MStringT<60>("Driftchamber"), MStringT<60>("Reverb"));
    EXPECT_THROW(MCreatePluginT<ThrowsOther>(params), std::runtime_error);
    EXPECT_TRUE(Shown.empty());
}

// Without a GUI layer nothing is shown, and the failure still arrives.
TEST_F(CreationRoad, WithoutMessageBoxTheFailureStillArrives)
{
    MPluginMessages::Installed.Install(nullptr);
    MHostTestPlugin::Next.refuseCreation = true;
    MPluginCreateParams params(nullptr, MStringT<60>("Driftchamber"), MStringT<60>("Reverb"));
    EXPECT_THROW(MAudioPlugin::CreatePlugin(params), MException);
}

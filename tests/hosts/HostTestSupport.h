#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MAudioPlugin.h"
#include "kernel/events/MEventTestSupport.h"
#include "text/MString.h"

// The 8-bit form of a text (every unit's low byte), for comparisons.
inline std::string HostText(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// Host-side tests run with a data home of their own (HOME in a fresh
// temporary folder, no XDG data home), the event lock attached and the
// plug-in configuration statics as a process without configuration files
// leaves them, so no test reads or writes the user's folders.
class HostTest : public EventLockTest
{
protected:
    void SetUp() override
    {
        EventLockTest::SetUp();
        for (char const* name : {"HOME", "XDG_DATA_HOME"})
        {
            char const* value = std::getenv(name);
            saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        char pattern[] = "/tmp/drift-hosts-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        home = pattern;
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        if (MAudioPluginBase::AutomationCompatibilityMode == -1)
        {
            MAudioPluginBase::AutomationCompatibilityMode = 0;
            MAudioPlugin::SurroundActivated = 0;
            MAudioPlugin::AmbisonicsActivated = 0;
            MAudioPlugin::ConfirmationEnabled = 1;
            MAudioPlugin::DefaultColorsByType = 1;
            MAudioPlugin::AllowStyleChangeToFit = 1;
        }
    }
    void TearDown() override
    {
        for (Saved const& s : saved)
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    struct Saved
    {
        char const* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    std::string home;
};

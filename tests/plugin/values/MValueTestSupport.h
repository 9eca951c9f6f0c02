#pragma once

#include "text/MString.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The editor's text dialog is the GUI's: the value tests only make one to hand
// to the editor hooks.
class MEditTextDialog
{
};

// The UTF-8 form of a text, for comparing with the fixtures.
inline std::string Utf8(MStringBase const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        unsigned const u = static_cast<char16_t>(text[i]);
        if (u < 0x80)
            out.push_back(static_cast<char>(u));
        else if (u < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// A number written by the fixture script (repr), read without the C locale.
inline double Number(std::string const& text)
{
    double value = 0;
    auto const result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << "not a number: " << text;
    return value;
}

// The rows of a fixture written by gen_value_expectations.py, tab-separated,
// grouped by their first field.
using FixtureRows = std::map<std::string, std::vector<std::vector<std::string>>>;

inline FixtureRows const& Fixture(char const* name)
{
    static std::map<std::string, FixtureRows> cache;
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    FixtureRows& rows = cache[name];
    std::ifstream in(std::string("values/fixtures/") + name);
    EXPECT_TRUE(in) << "values/fixtures/" << name << " is missing (the tests run from tests/plugin)";
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;)
        {
            std::size_t const tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        rows[fields[0]].push_back(fields);
    }
    return rows;
}

// The rows of one kind; fails the test when there are none.
inline std::vector<std::vector<std::string>> const& FixtureKind(char const* name, std::string const& kind)
{
    static std::vector<std::vector<std::string>> const none;
    FixtureRows const& rows = Fixture(name);
    auto found = rows.find(kind);
    EXPECT_TRUE(found != rows.end()) << "no rows of " << kind << " in " << name;
    return found != rows.end() ? found->second : none;
}

// Distance in units in the last place.
inline std::int64_t Ulps(double a, double b)
{
    if (a == b)
        return 0;
    if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b))
        return INT64_MAX;
    std::int64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? x - y : y - x;
}

inline std::int64_t Ulps(float a, float b)
{
    if (a == b)
        return 0;
    if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b))
        return INT64_MAX;
    std::int32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? std::int64_t(x) - y : std::int64_t(y) - x;
}

// Runs body in the C locale and again in a locale with a decimal comma:
// number texts must not follow the C locale.
inline void InEveryLocale(std::function<void()> const& body)
{
    for (char const* locale : {"C", "de_DE.UTF-8"})
    {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale << " is missing (scripts/setup)";
        body();
    }
    std::setlocale(LC_ALL, "C");
}

// Every row of a text kind of value_texts.txt: the text that show(input)
// gives must be the expected one, in every locale.
template <class Show>
void ExpectFixtureTexts(char const* kind, Show show)
{
    InEveryLocale(
        [&]
        {
            for (auto const& row : FixtureKind("value_texts.txt", kind))
                EXPECT_EQ(Utf8(show(Number(row[1]))), row[2]) << kind << " of " << row[1];
        });
}

// One shown text and what it should read.
struct TextCase
{
    double value;
    char const* text;
};

template <class Show>
void ExpectTexts(char const* kind, std::initializer_list<TextCase> cases, Show show)
{
    InEveryLocale(
        [&]
        {
            for (TextCase const& c : cases)
                EXPECT_EQ(Utf8(show(c.value)), c.text) << kind << " of " << c.value;
        });
}

// One typed text and the value it should set.
struct TypedCase
{
    char const* text;
    double value;
};

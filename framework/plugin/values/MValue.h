#pragma once

#include "content/MContent.h"
#include "text/MString.h"
#include "text/MCharFilter.h"
#include "text/MStringList.h"

class MEditTextDialog;
class MXmlItem;
class MXmlStore;

// The base of anything stored as one attribute of a settings element. The
// storage key names the attribute; it starts as "value" (one text for
// every value: only a key set otherwise takes a text of its own, which the
// process keeps by the value, so that the thousands of values that keep
// "value" take no word for it). Store saves and
// loads sparsely: a value at its default writes nothing, and a missing
// attribute restores the default. One thread at a time (the main thread or
// the thread of a state store or load).
class MStorable
{
public:
    MStorable() = default;
    MStorable(MStorable const&) = delete;
    MStorable& operator=(MStorable const&) = delete;
    virtual ~MStorable();

    // The text that stores the value, and its reading.
    virtual MStringT<60> GetString() const;
    virtual void ParseString(MStringT<60> const& text);
    // Sets the default; true when the stored value changed.
    virtual bool SetDefault() = 0;
    virtual bool IsDefault() const;
    // Two-way: saving writes GetString() under the key unless IsDefault();
    // loading parses the attribute, or sets the default when it is missing.
    virtual void Store(MXmlStore& store);
    // Reads the value's definition from a GUI definition element.
    virtual void LoadDefinition(MXmlItem& element) = 0;

    MStringT<4> const& GetKey() const { return ownKey ? OwnKey() : DefaultKey(); }
    void SetKey(MStringT<4> const& text);

private:
    // "value", the key of nearly every value.
    static MStringT<4> const& DefaultKey() noexcept;
    // The key set for this value (ownKey). Takes the keys' lock.
    MStringT<4> const& OwnKey() const;

    // A key was set: the process keeps its text by the value until the value
    // goes. The small fields of the kinds follow in the same word.
    bool ownKey = false;
};

// A value object: one setting in its own units (a frequency in Hz, a gain in
// dB, an index, a flag) translated to and from the ratio 0..1 of knobs and
// host automation, to and from display text, and to one stored attribute.
// Display texts (GetText, SetText_) and stored texts (GetString,
// ParseString) are separate pairs. Every setter returns whether the stored
// value really changed. The conversions are const and take no lock; texts
// and setters are for one thread at a time (the main thread as a rule). The
// owner (a parameter, or a control handed the value with an ownership flag)
// destroys it.
class MValue : public MStorable
{
public:
    // The text flags of every content a value makes: one vertically centred
    // line.
    static constexpr unsigned char ContentFlags = MContent::SingleLineCentred;

    MValue() = default;

    MStringT<60> GetString() const override;
    // SetText_ of the text, then EnsureRange().
    void ParseString(MStringT<60> const& text) override;
    // MStorable::Store, then EnsureRange(), in both directions.
    void Store(MXmlStore& store) override;
    // The "id" attribute becomes the storage key; the kinds read the rest.
    void LoadDefinition(MXmlItem& element) override;

    virtual MCharFilter::Interface const& GetCharFilter();
    virtual MStringT<60> GetText() const;
    virtual MStringT<60> GetText_() const = 0;
    virtual MContent GetContent();
    virtual bool SetText_(MStringT<60> const& text) = 0;
    // A hook for kinds that add controls to the text-entry window; nothing
    // here.
    virtual void CustomizeTextEditor(MEditTextDialog& dialog);
    virtual void EnsureRange() = 0;
    virtual bool UpDown(int delta, int shift) = 0;
    virtual bool Increase(int amount) = 0;
    // Sets a time-like value from a time span in seconds (a tapped tempo);
    // true when the kind accepts times. Here: false, value unchanged.
    virtual bool SetTime(double time);
    // Linear position (0..1 between minimum and maximum) to ratio and back;
    // the identity here.
    virtual double ConvertRatio(double fraction) const;
    virtual double ConvertRatioBack(double ratio) const;
    // ConvertRatioBack in place; the identity here. Audio thread: allocates
    // nothing.
    virtual void ConvertRatioBackArray(float* ratios, int count) const;
    virtual void ConvertRatioBackArray(double* ratios, int count) const;
    virtual double ValueToRatio(double value) const;
    virtual double GetRatio() const = 0;
    virtual double GetRatioVisual();
    virtual bool SetRatio(double ratio) = 0;
    virtual MStringT<60> GetRatioText(double ratio) const = 0;
    virtual MContent GetRatioContent(double ratio) const;
    virtual double ParseRatioText(MStringT<60> const& text) const = 0;
    // The ratio from which a bipolar control draws; 0 here.
    virtual double GetOrigin() const;
    // Number of distinct values; 0 for a continuous value.
    virtual int GetAvailableValueCount() = 0;
    // The index-th available value at the ratio index / (n - 1) (0 when
    // there are fewer than two).
    virtual MContent GetAvailableValueContent(int index);
    virtual bool SetAvailableValue(int index);
    virtual int GetOptimalColumnCount();

    // The most entries a value menu lists: a wide integer range would make a
    // menu of millions of entries, so such a value is offered as a
    // continuous one.
    static constexpr int MaxMenuValueCount = 1000;
    // The entries of the value's menu: GetAvailableValueCount() when that is
    // 1..MaxMenuValueCount, otherwise 0 (no list).
    int GetMenuValueCount();

    bool IsDiscrete() const { return discrete; }

protected:
    // The ratio of the index-th of count available values.
    static double AvailableRatio(int index, int count);

    bool discrete = false;
};

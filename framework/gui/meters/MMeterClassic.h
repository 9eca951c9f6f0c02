#pragma once

#include <vector>

#include "meters/MBarMeter.h"
#include "meters/MMeterBase.h"

class MButton;
struct MOnClickParams;

// The classic meter of the meter panel: one bar per channel showing the
// channel's level from 0 and its top value as a one-segment marker, with
// an optional name label and either one value text for the whole meter or
// one per channel. Its arrangement comes from the panel's settings. GUI
// thread.
class MMeters::MMeterClassic : public MMeter
{
public:
    explicit MMeterClassic(MStringT<60> const& name);
    ~MMeterClassic() override;

    void InitializeGUI() override;
    // An empty container named like the meter, holding the meter's controls.
    MControl* CreateMeter(MControl& parent) override;
    virtual void CreateMeterControls(MStringT<60> const& name);
    void Update() override;
    double ConvertMeterValue(double value) override { return value; }
    void UpdateMeter(int index, double level, double top) override;

    // The top marker's span: more than the bar's smallest span, so that it
    // lights exactly the segment at the top value.
    static constexpr double TopSpan = 1e-5;

    MControl* container = nullptr;
    // One per channel position; the container owns the controls.
    std::vector<MBarMeter*> barMeters;
    char useTwoColors = 1;
    std::vector<MBarMeter::Range2Colors> levelRanges2;
    std::vector<MBarMeter::Range2Colors> topRanges2;
    char useThreeColors = 0;
    std::vector<MBarMeter::Range3Colors> levelRanges3;
    std::vector<MBarMeter::Range3Colors> topRanges3;
    MButton* valueButton = nullptr;
    double lowerThreshold = 0.5;
    double upperThreshold = 8.0 / 9.0;

private:
    void OnValueClick(MOnClickParams& params);
    void OnShowMenuClick(MOnClickParams& params);
    void OnChannelTextClick(MOnNotifyParams& params);
    // The panel's settings, or the defaults without a panel.
    unsigned char DisplayFlags() const;
};

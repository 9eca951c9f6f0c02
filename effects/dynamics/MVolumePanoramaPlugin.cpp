#include "dynamics/MVolumePanoramaPlugin.h"

#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"

namespace
{

char const* const VolumeHelp = "<name>Volume</name> controls the output level.";
char const* const GainHelp = "<name>Output gain</name> defines the output gain.";
char const* const PanoramaHelp = "<name>Panorama</name> defines the output panorama.";
char const* const GainLeftHelp = "<name>Gain left</name> defines the output volume adjustment for the left channel.";
char const* const GainRightHelp = "<name>Gain right</name> defines the output volume adjustment for the right channel.";

} // namespace

MVolumePanoramaPlugin::MVolumePanoramaPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
{
    InitializePluginID("MQVVolumePanorama", "Filter");
}

MVolumePanoramaPlugin::~MVolumePanoramaPlugin() = default;

MVolumePanoramaPluginBasic::~MVolumePanoramaPluginBasic() = default;

MAudioPlugin& MVolumePanoramaPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MVolumePanoramaPluginBasic>(params);
}

void MVolumePanoramaPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    MDeclareModuleParameter(volume, *this, "Volume", "", VolumeHelp, 0.0, 1.0, 1.0);
    MDeclareModuleParameter(gain, *this, "Gain", "", GainHelp, -24.0, 24.0, 0.0);
    gain.SetAlternativeName("Output");
    MDeclareModuleParameter(panorama, *this, "Panorama", "", PanoramaHelp, -1.0, 1.0, 0.0);
    MDeclareModuleParameter(panoramaLaw, *this, "Panorama law", "PanoramaLaw", MDocumentationHelp("P_PanLaw"), -12.0,
                            12.0, 6.0);
    MDeclareModuleParameter(gainLeft, *this, "Gain left", "GainLeft", GainLeftHelp, -24.0, 24.0, 0.0);
    MDeclareModuleParameter(gainRight, *this, "Gain right", "GainRight", GainRightHelp, -24.0, 24.0, 0.0);
    MDeclareModuleParameter(widening, *this, "Widening", "", MDocumentationHelp("P_Widening"),
                            MValueWidening::DefaultMinimum, MValueWidening::DefaultMaximum, 0.0);
    // Drawn from where 0 lies on -1..2.
    widening.value.SetOriginPosition(1.0 / 3.0);
    // The values the usual block's test reads ("Panorama law" acts only off
    // the centre).
    for (MParameterDoubleBase* const parameter :
         {static_cast<MParameterDoubleBase*>(&volume), static_cast<MParameterDoubleBase*>(&gain),
          static_cast<MParameterDoubleBase*>(&panorama), static_cast<MParameterDoubleBase*>(&gainLeft),
          static_cast<MParameterDoubleBase*>(&gainRight), static_cast<MParameterDoubleBase*>(&widening)})
        parameter->SetProcessingRevision(neutral.Revision());
}

void MVolumePanoramaPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    // The usual block: every level steady at unity and a neutral pan and
    // width. The stages below would then copy the input once (the gain's
    // stage) and leave the rest as it is, so the copy alone stands for them.
    // The answer stands until one of those values is written.
    if (dspChannels >= 2 && neutral.Holds(GetPreviousCopies(), IsFullPathForced(),
                                          [&]
                                          {
                                              return KeepsUnityGain(gain, count, 1.0) &&
                                                     KeepsUnityGain(volume, count, 1.0) &&
                                                     KeepsUnityGain(gainLeft, count, 1.0) &&
                                                     KeepsUnityGain(gainRight, count, 1.0) &&
                                                     PanAndWideningChangeNothing(panorama, widening);
                                          }))
    {
        CopySourceToDestination(in, out, count);
        return;
    }
    ProcessGain(gain, in, out, count, 1.0, 0);
    ProcessGain(volume, out, count, 1.0);
    ProcessGainSingleChannel(gainLeft, out[0], out[0], count, 1.0, 0);
    // A steady, centred pan and width (the usual ones) leave the pair as it
    // is, whatever the law: both stages are left out then.
    bool const neutral = dspChannels >= 2 && PanAndWideningChangeNothing(panorama, widening);
    if (dspChannels >= 2)
    {
        ProcessGainSingleChannel(gainRight, out[1], out[1], count, 1.0, 0);
        if (!neutral)
            ProcessPan(panorama, panoramaLaw, out[0], out[1], out[0], out[1], count, 0);
    }
    // The plain width matrix: the mid stays as it is, so "Widening" at its
    // minimum gives both channels the mono sum (left + right) / 2.
    if (!neutral)
        ProcessWidening(widening, out, count, 0);
}

int MVolumePanoramaPlugin::GetTailSamples()
{
    return 0;
}

void MVolumePanoramaPlugin::ProcessVoicesBefore(int)
{
    if (TakeUpdateNeeded())
        AnyChangeNotify();
    // The core's own step before a block's voices: the voiced ramps of
    // modulated parameters.
    PrepareVoicedValues();
}

int MVolumePanoramaPlugin::ProcessVoice(MVoiceInfo const& voice, MVoiceData*, float** in, float** out, int count, char)
{
    ProcessVoiceGain(voice, gain, in, out, count, 1.0f, dspChannels);
    ProcessVoiceVolume(voice, volume, out, out, count, 0);
    ProcessVoicePanorama(voice, panorama, panoramaLaw, out, out, count, 0);
    // The trims in their per-voice form too, so that every voice gets the
    // same gain (a block helper would ramp for the first voice only).
    ProcessVoiceGain(voice, gainLeft, out, out, count, 1.0f, 1);
    if (dspChannels >= 2)
    {
        float* right[1] = {out[1]};
        ProcessVoiceGain(voice, gainRight, right, right, count, 1.0f, 1);
    }
    ProcessVoiceWidening(voice, widening, out, count);
    return 0;
}

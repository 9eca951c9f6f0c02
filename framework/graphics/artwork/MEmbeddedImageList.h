#pragma once

// The names of the images embedded in the graphics artwork library, drawn
// at build time by the artwork tool (tools/skinart), which writes one MIMG
// record per name; the library's build reads these lists (one X(name) per
// line) to embed the records, and its tables are made from them. The skin
// images are registered under their names in the global bitmap repository;
// the file icons are the MFileIcon_<name> records of MFile::GetFileIcon.
//
// X(name, width, height) for each; keep one entry per line.

// clang-format off
#define MSKIN_IMAGES(X) \
    X(ArrowBack, 64, 128) \
    X(ArrowForward, 64, 128) \
    X(BoxToolbar, 128, 64) \
    X(CrossPinkL, 800, 800) \
    X(DiceFive, 64, 128) \
    X(DiceOne, 64, 128) \
    X(DiceThree, 64, 128) \
    X(KnobBlueArcM, 224, 224) \
    X(KnobBlueArcS, 160, 160) \
    X(KnobBlueBackgroundM, 224, 224) \
    X(KnobBlueBackgroundS, 160, 160) \
    X(KnobGreenArcM, 224, 224) \
    X(KnobGreenBackgroundM, 224, 224) \
    X(KnobOrangeArcM, 224, 224) \
    X(KnobOrangeBackgroundM, 224, 224) \
    X(plugin, 2048, 768) \
    X(SliderBlueHorizontalBackgroundL, 288, 32) \
    X(SliderBlueHorizontalHighlightL, 288, 32) \
    X(SliderBlueVerticalBackgroundM, 32, 224) \
    X(SliderBlueVerticalHighlightM, 32, 224) \
    X(SwitchA, 64, 128) \
    X(SwitchActivate, 64, 128) \
    X(SwitchB, 64, 128) \
    X(SwitchBypass, 64, 128) \
    X(SwitchCopy, 64, 128) \
    X(SwitchLimiter, 64, 128) \
    X(SwitchLink, 64, 128) \
    X(SwitchPanic, 64, 128) \
    X(SwitchUpgrade, 528, 48) \
    X(ValueBackground, 96, 32)

#define MFILE_ICONS(X) \
    X(file, 32, 32) \
    X(fileaudio, 32, 32) \
    X(fileimage, 32, 32) \
    X(filetext, 32, 32) \
    X(folder, 32, 32) \
    X(home, 32, 32) \
    X(documents, 32, 32) \
    X(downloads, 32, 32) \
    X(desktop, 32, 32)
// clang-format on

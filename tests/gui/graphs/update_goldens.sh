#!/bin/sh
# Writes the graph editor's, the name tags', the envelope preset picture's,
# the curvature icons' and the bar graphs' reference pictures
# (golden/*.png) again from a Release build tree (default build/): review
# every changed picture before it is committed.
set -e
tree=${1:-build}
DRIFT_UPDATE_GOLDENS=1 "$tree/tests/gui/gui_tests" --gtest_filter='GraphEditorGolden.*:LineGraphTag.*:EnvelopeGraphGolden.*:EnvelopePresets.ThePicture*:MEnvelopeCurvatureIconsTest.TheIconsMatch*:BarGraphGolden.*'

#!/bin/sh
# Writes the product editor's reference picture (golden/ProductEditor.png)
# again from a Release build tree (default build/): review the changed
# picture before it is committed.
set -e
tree=${1:-build}
DRIFT_UPDATE_GOLDENS=1 "$tree/tests/product/product_tests" --gtest_filter='ProductEditorLayout.TheEditorAtTheDefaultsPaintsAsReviewed'

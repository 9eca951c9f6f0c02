#pragma once

// Registers the product's editor images, the skin images embedded in the
// program (artwork/MEmbeddedImageList.h, all 30 of them), by name in the
// global bitmap repository, in list order, through
// MBitmapRepository::LoadBitmapMIMG. Called before an editor is built.
//
// Once per life of the globals: the mark is set before the first image is
// registered, so a corrupt record (whose exception is passed on) is not
// tried again by later editors. Globals rebuilt after the last module went
// register again, skipping the names the repository (which outlives the
// globals) already holds, so that no name is ever held twice. Main thread
// (where editors are made); no lock.
void LoadCustomPluginBitmaps();

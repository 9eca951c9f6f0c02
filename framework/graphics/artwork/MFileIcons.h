#pragma once

// The built-in file and folder icons: constant images of 32 by 32 pixels in
// the MIMG format (drawn at build time by the artwork tool), each with its
// size in bytes. MFile::GetFileIcon (artwork/MFileIcon.cpp) decodes each
// once into its cache and marks it with a pixel density of 2
// (ScaleDivisor), so it shows 16 by 16 points large. Read-only data; any
// thread.
extern unsigned char const MFileIcon_file[];
extern unsigned char const MFileIcon_fileaudio[];
extern unsigned char const MFileIcon_fileimage[];
extern unsigned char const MFileIcon_filetext[];
extern unsigned char const MFileIcon_folder[];
extern unsigned char const MFileIcon_home[];
extern unsigned char const MFileIcon_documents[];
extern unsigned char const MFileIcon_downloads[];
extern unsigned char const MFileIcon_desktop[];

extern int const MFileIcon_fileSize;
extern int const MFileIcon_fileaudioSize;
extern int const MFileIcon_fileimageSize;
extern int const MFileIcon_filetextSize;
extern int const MFileIcon_folderSize;
extern int const MFileIcon_homeSize;
extern int const MFileIcon_documentsSize;
extern int const MFileIcon_downloadsSize;
extern int const MFileIcon_desktopSize;

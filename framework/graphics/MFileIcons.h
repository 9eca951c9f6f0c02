#pragma once

// The built-in file and folder icons: constant images of 32 by 32 pixels in
// the MIMG format, each with its size in bytes. MFile::GetFileIcon (defined
// with the bitmap class) decodes each once into its cache and marks it with a
// pixel density of 2, so it shows 16 by 16 points large. Read-only data; any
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

extern int const MFileIcon_file_Size;
extern int const MFileIcon_fileaudio_Size;
extern int const MFileIcon_fileimage_Size;
extern int const MFileIcon_filetext_Size;
extern int const MFileIcon_folder_Size;
extern int const MFileIcon_home_Size;
extern int const MFileIcon_documents_Size;
extern int const MFileIcon_downloads_Size;
extern int const MFileIcon_desktop_Size;

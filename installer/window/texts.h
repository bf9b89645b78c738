#pragma once
// The installer's three texts. They are written on the UI thread only; an
// install run takes its own copies when it starts.
#include <string>

namespace installer {

extern std::string installFolder;    // drive letter + ":\tolv"
extern std::string programFileName;  // "Tolvane.exe"
extern std::string shortcutName;     // "Tolvane"

// The install folder on a drive given by its letter: "D" gives D:\tolv.
std::string InstallFolderOn(const std::string& drive);
// Sets the program file name and the shortcut name.
void NameInstalledFiles();

// Releases the three texts; registered as the exit routine.
void ReleaseTexts();

}  // namespace installer

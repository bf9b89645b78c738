#pragma once
// The product's names: what the installer installs, where, under which names
// it shows itself and what it leaves on the machine. A leaf: every room and
// the payload tool may include it; it includes none of them. Texts are in
// UTF-8, as the program's sources are.
#include <string>

// The product's name as a literal, so that texts can be joined with it when
// the program is built (installer/texts.h).
#define TOLVANE_PRODUCT_NAME "Tolvane"

namespace product {

// The product as the list of installed programs and the messages name it.
constexpr char kName[] = TOLVANE_PRODUCT_NAME;
constexpr char kPublisher[] = "Corvessa";
// The title of every message box of the installer and the uninstaller.
constexpr char kBoxTitle[] = TOLVANE_PRODUCT_NAME "安装程序";
// The installer's own file, as its usage text names it.
constexpr char kSetupFile[] = TOLVANE_PRODUCT_NAME "Setup.exe";

// The program at the top of the install folder, which the installer starts
// and the desktop shortcut (named kShortcutName) points to.
constexpr char kProgramFile[] = TOLVANE_PRODUCT_NAME ".exe";
constexpr char kShortcutName[] = TOLVANE_PRODUCT_NAME;

// The install folder's name at the root of the chosen drive.
constexpr char kInstallFolderName[] = "tolv";
// The payload beside an installer that does not carry it.
constexpr char kPayloadBeside[] = "qzr.dat";
// The uninstaller's file name in the install folder.
constexpr char kUninstallerFile[] = "uninstall.exe";
// The hidden folder of the installer's own bookkeeping inside the install folder.
constexpr char kDataFolderName[] = ".tolvane";
// The entry in the list of installed programs, under HKEY_CURRENT_USER.
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" TOLVANE_PRODUCT_NAME;

// The install folder on a drive given by its letter: "D" gives D:\tolv.
inline std::string InstallFolderOn(const std::string& drive) { return drive + ":\\" + kInstallFolderName; }

}  // namespace product

/*
 * Builds the usage boxes of the installer and the uninstaller. Each one names its own file, lists
 * its switches and gives the exit codes of /S.
 */
#include "installer/texts.h"

namespace texts {

std::string InstallerUsage() {
    std::string text = "用法：";
    text += product::kSetupFile;
    text += " [/S] [/D=文件夹] [/LOG=文件] [/RUN] [/?]\n\n"
            "/S\t不显示窗口和消息框，直接安装\n"
            "/D=文件夹\t安装到这个文件夹（带驱动器号的完整路径，可加引号）\n"
            "/LOG=文件\t把安装过程追加记录到这个文件\n"
            "/RUN\t与 /S 同用：安装后启动 ";
    // The product's name is joined in here and ends the /RUN line.
    text += product::kName;
    text += "\n/?\t显示本说明\n\n"
            "/S 的退出代码：0 安装成功，1 安装失败，2 参数有误。";
    return text;
}

std::string UninstallerUsage() {
    std::string text = "用法：";
    text += product::kUninstallerFile;
    text += " [/S] [/LOG=文件] [/?]\n\n"
            "/S\t不显示窗口和消息框，直接卸载\n"
            "/LOG=文件\t把卸载过程追加记录到这个文件\n"
            "/?\t显示本说明\n\n"
            "/S 的退出代码：0 卸载成功，1 卸载失败，2 参数有误。";
    return text;
}

}  // namespace texts

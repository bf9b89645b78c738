#pragma once
// Every text the installer and the uninstaller show or log: the window's
// labels, the message boxes, the reasons of failures, the usage and the log's
// lines. A leaf, as installer/product.h: every room may include it. Texts are
// in UTF-8; a text that ends in "：" is followed by the path or value
// concerned.
#include <string>

#include "installer/product.h"

namespace texts {

// The window.
constexpr char kFolderCaption[] = "安装路径:";
constexpr char kInstallButton[] = "立即安装";
constexpr char kCloseTip[] = "关闭";
constexpr char kMinimiseTip[] = "最小化";
// What a screen reader calls the progress bar.
constexpr char kProgressName[] = "安装进度";
constexpr char kChecking[] = "正在校验安装包…";

// Why an install failed: one line, for the error box and the log.
constexpr char kPayloadDamaged[] = "安装包已损坏，请重新下载。";
constexpr char kFolderNotLocked[] = "无法锁定安装文件夹：";
constexpr char kFolderBusy[] = "另一个安装正在进行，请稍后重试。";
constexpr char kPayloadMissing[] = "找不到安装包：";
constexpr char kFolderNotMade[] = "无法创建文件夹：";
constexpr char kArchiveDamaged[] = "安装包已损坏：";
constexpr char kUnsafeName[] = "安装包中的文件名不安全：";
constexpr char kFileNotWritten[] = "无法写入文件：";
constexpr char kFileInUse[] = "文件正在使用中：";
constexpr char kDataCorrupt[] = "文件数据已损坏：";
constexpr char kNoMemory[] = "内存不足，无法解压安装包。";
constexpr char kNoSpaceNeeded[] = "磁盘空间不足：需要 ";  // then the megabytes needed,
constexpr char kNoSpaceAvailable[] = " MB，可用 ";       // those available,
constexpr char kNoSpaceEnd[] = " MB。";                    // and this
constexpr char kCancelled[] = "安装已取消。";
constexpr char kFolderNotSecured[] = "无法设置安装文件夹的权限：";
constexpr char kBookkeepingDamaged[] = "安装数据已损坏，未做任何更改：";
constexpr char kLinkInFolder[] = "安装文件夹中有链接，未做任何更改：";
constexpr char kUnpackNotStarted[] = "无法开始解压。";
constexpr char kShortcutNotMade[] = "无法创建快捷方式：";
constexpr char kProgramNotStarted[] = "无法启动程序：";
constexpr char kUninstallerNotWritten[] = "无法写入卸载程序：";
constexpr char kRegistryNotWritten[] = "无法写入注册表：HKEY_CURRENT_USER\\";

// The install's error box: the head, the reason, then one of the two advices.
constexpr char kInstallFailedHead[] = "安装失败。\n\n";
constexpr char kAdviceProgramRuns[] =
    TOLVANE_PRODUCT_NAME "可能正在运行，请先关闭" TOLVANE_PRODUCT_NAME "，然后重试。";
constexpr char kAdviceRetry[] = "请检查后重试，或选择其他驱动器。";

// The uninstaller's boxes and reasons.
constexpr char kConfirmUninstall[] = "确定要卸载" TOLVANE_PRODUCT_NAME "吗？";
constexpr char kAnsweredNo[] = "没有卸载：用户选择了“否”。";
constexpr char kProgramRuns[] = TOLVANE_PRODUCT_NAME "正在运行：";
constexpr char kCloseProgramFirst[] = TOLVANE_PRODUCT_NAME "正在运行，请先关闭" TOLVANE_PRODUCT_NAME "，然后重试。";
constexpr char kRecordDamaged[] = "安装记录已损坏：";
constexpr char kRecordMissing[] = "找不到安装记录：";
constexpr char kJournalNotSettled[] = "无法还原中断的安装：";
constexpr char kNotRemoved[] = "无法删除：";
constexpr char kRegistryNotRemoved[] = "无法删除注册表项：HKEY_CURRENT_USER\\";
constexpr char kCannotUninstallHead[] = "无法卸载。\n\n";
constexpr char kUninstallIncompleteHead[] = "卸载未完成。\n\n";
constexpr char kCloseUsersOfFiles[] = "\n\n请关闭使用这些文件的程序，然后重试。";
constexpr char kUninstalled[] = TOLVANE_PRODUCT_NAME "已成功卸载。";

// The command line's faults; the argument follows.
constexpr char kFolderTwice[] = "安装文件夹给了两次：";
constexpr char kFolderNotFull[] = "安装文件夹须是带驱动器号的完整路径，且不是根目录：";
constexpr char kLogTwice[] = "日志文件给了两次：";
constexpr char kLogNameInvalid[] = "日志文件的名字无效：";
constexpr char kUnknownArgument[] = "未知的参数：";

// The usage box of /? and of a usage error.
std::string InstallerUsage();
std::string UninstallerUsage();

// The log of /LOG=.
constexpr char kLogInstallStart[] = "开始安装。安装程序：";
constexpr char kLogVersion[] = "，版本 ";
constexpr char kLogPayload[] = "；安装包：";
constexpr char kLogSizeAfter[] = "，";
constexpr char kLogInstallFolder[] = "；安装文件夹：";
constexpr char kLogNoFile[] = "不存在";
constexpr char kLogBytes[] = " 字节";
constexpr char kLogUninstallStart[] = "开始卸载。卸载程序：";
constexpr char kLogUntrusted[] = "安装数据不属于管理员或本用户，已忽略并删除：";
constexpr char kLogWaiting[] = "另一个安装程序正在安装到这个文件夹，等它结束。";
constexpr char kLogUnpacked[] = "已解压：";
constexpr char kLogRemoved[] = "已删除：";
constexpr char kLogInstalled[] = "安装成功。";
constexpr char kLogInstallFailed[] = "安装失败。";
constexpr char kLogUninstalled[] = "卸载成功。";
constexpr char kLogUninstallFailed[] = "卸载失败。";
constexpr char kLogInterrupted[] = "安装中断：解压时窗口被关闭。";
// How the program was started, then its path: by the desktop's shell, as the user at the desktop
// (the installer runs elevated); directly, as the installer runs; directly, for want of a shell.
constexpr char kLogStartThroughShell[] = "经桌面外壳以当前登录用户启动程序：";
constexpr char kLogStartDirect[] = "直接启动程序：";
constexpr char kLogStartWithoutShell[] = "找不到桌面外壳，直接启动程序：";
// After a failure's reason, what Windows answered: "（Windows 错误 5：" then the system's text and "）".
constexpr char kLogSystemErrorOpen[] = "（Windows 错误 ";
constexpr char kLogSystemErrorText[] = "：";
constexpr char kLogSystemErrorClose[] = "）";

}  // namespace texts

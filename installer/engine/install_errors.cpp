/*
 * Turns a run's integer result and the unpacker's failure into the text the user sees.
 * InstallFailureReason gives one line naming what failed and the path concerned, and
 * InstallErrorText wraps that line with a heading and advice. The results -2 and -3 are checked
 * before the failure kind.
 */
#include "installer/engine/install_errors.h"

namespace installer {

namespace {
constexpr const char* kDamagedText = "安装包已损坏，请重新下载。";

// Needed space is rounded up and free space down, so that a shortfall never reads as enough.
uint64_t InMegabytes(uint64_t bytes, bool up) {
    // 1 << 20 is 1048576, which still fits in an int before it is widened.
    constexpr uint64_t kMegabyte = 1 << 20;
    // For 1572864 bytes, needed space gives 1 + 1 = 2 MB and free space gives 1 MB. Exactly
    // 2097152 bytes gives 2 MB either way.
    return bytes / kMegabyte + (up && bytes % kMegabyte ? 1 : 0);
}
}  // namespace

std::string InstallFailureReason(int result, const unpack::FailureInfo& failure) {
    if (result == kFolderNotLocked) return "无法锁定安装文件夹：" + failure.path;
    if (result == kPayloadDamaged) return kDamagedText;
    std::string reason;
    // A result of -1 is reported as a missing archive whatever failure.kind says; any other result
    // goes by the kind.
    switch (result == -1 ? unpack::Failure::ArchiveMissing : failure.kind) {
    case unpack::Failure::ArchiveMissing: reason = "找不到安装包：" + failure.path; break;
    case unpack::Failure::FolderNotMade: reason = "无法创建文件夹：" + failure.path; break;
    case unpack::Failure::NotAnArchive:
    case unpack::Failure::EntryUnreadable: reason = "安装包已损坏：" + failure.path; break;
    case unpack::Failure::UnsafeName: reason = "安装包中的文件名不安全：" + failure.path; break;
    case unpack::Failure::FileNotWritten: reason = "无法写入文件：" + failure.path; break;
    case unpack::Failure::FileInUse: reason = "文件正在使用中：" + failure.path; break;
    case unpack::Failure::DataCorrupt: reason = "文件数据已损坏：" + failure.path; break;
    case unpack::Failure::NoSpace:
        reason = "磁盘空间不足：需要 " + std::to_string(InMegabytes(failure.needed, true)) + " MB，可用 " +
                 std::to_string(InMegabytes(failure.available, false)) + " MB。";
        break;
    case unpack::Failure::Stopped: reason = "安装已取消。"; break;
    // None means no step failed that could name a path, so the line has no path.
    case unpack::Failure::None: reason = "无法开始解压。"; break;
    }
    return reason;
}

std::string InstallErrorText(int result, const unpack::FailureInfo& failure) {
    // Neither another drive nor another try helps: only another download.
    if (result == kPayloadDamaged) return kDamagedText;
    // A reinstall while the program runs: another drive would not help.
    const bool inUse = result == 0 && failure.kind == unpack::Failure::FileInUse;
    return "安装失败。\n\n" + InstallFailureReason(result, failure) + "\n\n" +
           (inUse ? "Tolvane可能正在运行，请先关闭Tolvane，然后重试。" : "请检查后重试，或选择其他驱动器。");
}

std::string ShortcutFailureReason(const std::string& linkPath) { return "无法创建快捷方式：" + linkPath; }

std::string ProgramStartFailureReason(const std::string& program) { return "无法启动程序：" + program; }

}  // namespace installer

/*
 * Turns the unpacker's result and failure record into the install's error box text: a head, a
 * reason naming the path concerned, then advice, which is to retry or choose another drive unless
 * a file is in use.
 */
#include "installer/install_errors.h"

namespace installer {

std::string InstallErrorText(int result, const unpack::FailureInfo& failure) {
    std::string reason;
    std::string advice = "请检查后重试，或选择其他驱动器。";
    // A result of -1 is always reported as a missing archive, whatever failure.kind holds; any
    // other result goes by the kind.
    switch (result == -1 ? unpack::Failure::ArchiveMissing : failure.kind) {
    case unpack::Failure::ArchiveMissing: reason = "找不到安装包：" + failure.path; break;
    case unpack::Failure::FolderNotMade: reason = "无法创建文件夹：" + failure.path; break;
    case unpack::Failure::NotAnArchive:
    case unpack::Failure::EntryUnreadable: reason = "安装包已损坏：" + failure.path; break;
    case unpack::Failure::UnsafeName: reason = "安装包中的文件名不安全：" + failure.path; break;
    case unpack::Failure::FileNotWritten: reason = "无法写入文件：" + failure.path; break;
    case unpack::Failure::FileInUse:
        // A reinstall while the program runs: another drive would not help.
        reason = "文件正在使用中：" + failure.path;
        advice = "Tolvane可能正在运行，请先关闭Tolvane，然后重试。";
        break;
    case unpack::Failure::DataCorrupt: reason = "文件数据已损坏：" + failure.path; break;
    case unpack::Failure::None: reason = "无法开始解压。"; break;
    }
    return "安装失败。\n\n" + reason + "\n\n" + advice;
}

}  // namespace installer

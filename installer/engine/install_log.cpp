#include "installer/engine/install_log.h"
#include "installer/engine/version_resource.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include <cstdio>
#include <mutex>

namespace installer {

namespace {

struct Log {
    std::mutex lock;
    UniqueFileHandle file;
    bool inRun = false;  // between a start line and its result: the unpacking thread may add entries
};

Log& TheLog() {
    static Log log;
    return log;
}

// One write per line: writers of other processes appending to the same file
// do not split it.
void WriteLine(Log& log, const std::string& line) {
    const std::string text = line + "\r\n";
    DWORD written = 0;
    (void)WriteFile(log.file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void WriteRunLine(const std::string& line, bool ends) {
    Log& log = TheLog();
    const std::lock_guard<std::mutex> guard(log.lock);
    if (!log.file || !log.inRun) return;
    WriteLine(log, line);
    if (ends) log.inRun = false;
}

std::string SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return "不存在";
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return std::to_string(size) + " 字节";
}

// The first line of a run: the date and time, then what runs.
void StartRun(const std::string& what) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    (void)std::snprintf(stamp, sizeof(stamp), "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay,
                        now.wHour, now.wMinute, now.wSecond);
    Log& log = TheLog();
    const std::lock_guard<std::mutex> guard(log.lock);
    if (!log.file) return;
    WriteLine(log, stamp + what);
    log.inRun = true;
}

void WriteResult(const char* success, const char* failure, const std::string& failureReason) {
    WriteRunLine(failureReason.empty() ? std::string(success) : failure + ("\r\n" + failureReason), true);
}

}  // namespace

bool OpenInstallLog(const std::string& path) {
    Log& log = TheLog();
    const std::lock_guard<std::mutex> guard(log.lock);
    // Append access alone: every write goes to the end, also with other
    // installers writing to the same log.
    log.file.reset(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(log.file);
}

void LogStart(const std::string& payload, const std::string& folder) {
    StartRun("开始安装。安装程序：" + shell::OwnPath() + "，版本 " + ModuleVersion(nullptr).value_or("?") + "；安装包：" +
             payload + "，" + SizeOf(payload) + "；安装文件夹：" + folder);
}

void LogUninstallStart(const std::string& folder) {
    StartRun("开始卸载。卸载程序：" + shell::OwnPath() + "；安装文件夹：" + folder);
}

void LogWaiting() { WriteRunLine("另一个安装程序正在安装到这个文件夹，等它结束。", false); }

void LogEntry(const std::string& path) { WriteRunLine("已解压：" + path, false); }

void LogResult(const std::string& failureReason) { WriteResult("安装成功。", "安装失败。", failureReason); }

void LogRemoved(const std::string& path) { WriteRunLine("已删除：" + path, false); }

void LogUninstallResult(const std::string& failureReason) { WriteResult("卸载成功。", "卸载失败。", failureReason); }

void LogInterrupted() { WriteRunLine("安装中断：解压时窗口被关闭。", true); }

}  // namespace installer

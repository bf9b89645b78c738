#include "installer/install_log.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include <cstdio>
#include <cstring>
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

// The file version from the program's own version resource.
std::string OwnVersion() {
    const LPCSTR versionType = MAKEINTRESOURCEA(16);  // RT_VERSION
    const HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(VS_VERSION_INFO), versionType);
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    // VS_VERSIONINFO: three WORDs and the key "VS_VERSION_INFO" in UTF-16,
    // padded to 40 bytes, then the fixed part.
    constexpr DWORD kFixedAt = 40;
    if (!bytes || SizeofResource(nullptr, found) < kFixedAt + sizeof(VS_FIXEDFILEINFO)) return "?";
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, bytes + kFixedAt, sizeof(fixed));
    if (fixed.dwSignature != 0xFEEF04BD) return "?";
    char text[48];
    (void)std::snprintf(text, sizeof(text), "%u.%u.%u.%u", unsigned{HIWORD(fixed.dwFileVersionMS)},
                        unsigned{LOWORD(fixed.dwFileVersionMS)}, unsigned{HIWORD(fixed.dwFileVersionLS)},
                        unsigned{LOWORD(fixed.dwFileVersionLS)});
    return text;
}

std::string SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return "不存在";
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return std::to_string(size) + " 字节";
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
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    (void)std::snprintf(stamp, sizeof(stamp), "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay,
                        now.wHour, now.wMinute, now.wSecond);
    const std::string line = std::string(stamp) + " 开始安装。安装程序：" + shell::OwnPath() + "，版本 " + OwnVersion() +
                             "；安装包：" + payload + "，" + SizeOf(payload) + "；安装文件夹：" + folder;
    Log& log = TheLog();
    const std::lock_guard<std::mutex> guard(log.lock);
    if (!log.file) return;
    WriteLine(log, line);
    log.inRun = true;
}

void LogWaiting() { WriteRunLine("另一个安装程序正在安装到这个文件夹，等它结束。", false); }

void LogEntry(const std::string& path) { WriteRunLine("已解压：" + path, false); }

void LogResult(const std::string& failureReason) {
    WriteRunLine(failureReason.empty() ? "安装成功。" : "安装失败。\r\n" + failureReason, true);
}

void LogInterrupted() { WriteRunLine("安装中断：解压时窗口被关闭。", true); }

}  // namespace installer

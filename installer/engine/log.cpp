#include "installer/engine/log.h"
#include "installer/engine/system/version_resource.h"
#include "installer/texts.h"
#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"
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

// The log is GBK (code page 936), whatever the system's code page. A
// character GBK lacks (a Korean folder name, say) is written as "?".
std::string InLogCodePage(const std::string& utf8) {
    const std::wstring wide = shell::Utf16(utf8);
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?", nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        (void)WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), length, "?", nullptr);
    return text;
}

// One write per line: writers of other processes appending to the same file
// do not split it.
void WriteLine(Log& log, const std::string& line) {
    const std::string text = InLogCodePage(line) + "\r\n";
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
    if (!GetFileAttributesExW(shell::Utf16(path).c_str(), GetFileExInfoStandard, &data)) return texts::kLogNoFile;
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return std::to_string(size) + texts::kLogBytes;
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
    log.file.reset(CreateFileW(shell::Utf16(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(log.file);
}

void LogStart(const std::string& payload, const std::string& folder) {
    StartRun(texts::kLogInstallStart + shell::OwnPath() + texts::kLogVersion + ModuleVersion(nullptr).value_or("?") +
             texts::kLogPayload + payload + texts::kLogSizeAfter + SizeOf(payload) + texts::kLogInstallFolder + folder);
}

void LogUninstallStart(const std::string& folder) {
    StartRun(texts::kLogUninstallStart + shell::OwnPath() + texts::kLogInstallFolder + folder);
}

void LogWaiting() { WriteRunLine(texts::kLogWaiting, false); }

void LogEntry(const std::string& path) { WriteRunLine(texts::kLogUnpacked + path, false); }

void LogStepLine(const std::string& line) { WriteRunLine(line, false); }
void LogUntrusted(const std::string& path) { WriteRunLine(texts::kLogUntrusted + path, false); }

void LogResult(const std::string& failureReason) { WriteResult(texts::kLogInstalled, texts::kLogInstallFailed, failureReason); }

void LogRemoved(const std::string& path) { WriteRunLine(texts::kLogRemoved + path, false); }

void LogUninstallResult(const std::string& failureReason) { WriteResult(texts::kLogUninstalled, texts::kLogUninstallFailed, failureReason); }

void LogInterrupted() { WriteRunLine(texts::kLogInterrupted, true); }

}  // namespace installer

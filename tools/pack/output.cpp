/*
 * Turns stored entry names into text a person can read, prints findings on standard output, and
 * draws a progress line on standard error. Readable takes a name as UTF-8 when it is, reads an
 * unflagged name in code page 936 otherwise, and falls back to \xNN escapes. Progress is fed one
 * entry at a time through Add, redraws a single line in place, and Finish ends that line.
 */
#include "tools/pack/output.h"

#include <algorithm>
#include <cstdio>

#include "services/unpack/code_page.h"
#include "tools/pack/files.h"
#include "tools/pack/names.h"

namespace pack {

namespace {

// Keeps printable ASCII except the backslash, so every backslash in the result starts an escape;
// byte 0xE9 becomes "\xE9" and a backslash "\x5C".
std::string Escaped(const std::string& name) {
    std::string out;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

// Bytes below 0x20 and DEL would move the cursor or break the "<entry> <problem>" line.
bool HasControl(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

std::string Readable(const std::string& name, bool utf8) {
    // An empty name would otherwise print as nothing and shift the finding's columns.
    if (name.empty()) return "(no name)";
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::optional<std::string> text;
    // An unflagged name that is UTF-8 was most likely meant as UTF-8.
    if (ascii || IsNonAsciiUtf8(name)) text = name;
    else if (!utf8) text = unpack::CodePage936ToUtf8(name);
    // A UTF-8-flagged name that is not valid UTF-8 leaves text empty and is escaped; when the
    // decoded text has a control byte, the original bytes are escaped, not the decoded text.
    return text && !HasControl(*text) ? *text : Escaped(name);
}

void PrintFinding(const std::string& entry, const std::string& problem) {
    std::printf("%s %s\n", entry.c_str(), problem.c_str());
}

Progress::Progress(std::size_t files, uint64_t bytes) : shown_(IsTerminal(stderr)), files_(files), bytes_(bytes) {}

// Each call counts as one entry done; drawing is limited to once per 100 ms, while the counts
// always advance.
void Progress::Add(uint64_t bytes) {
    ++filesDone_;
    bytesDone_ += bytes;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ >= std::chrono::milliseconds(100)) {
        last_ = now;
        Show();
    }
}

void Progress::Show() {
    // "\r" returns to the line's start so each draw overwrites the one before.
    std::fprintf(stderr, "\rpacking: %zu of %zu entries, %.1f of %.1f MB ", filesDone_, files_, bytesDone_ / 1e6,
                 bytes_ / 1e6);
    std::fflush(stderr);
}

void Progress::Finish() {
    // last_ still at its default means Show never ran, so there is no line to finish; otherwise
    // the final counts are drawn and the line ended.
    if (!shown_ || last_ == std::chrono::steady_clock::time_point{}) return;
    Show();
    std::fputc('\n', stderr);
}

}  // namespace pack

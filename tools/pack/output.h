#pragma once
// What the tool prints: entry names for a person, findings, progress.
#include <chrono>
#include <cstdint>
#include <string>

namespace pack {

// A stored name in UTF-8 for a person: a UTF-8 name as it is (flagged or not),
// others read in code page 936; bytes that are neither are shown as \xNN.
std::string Readable(const std::string& name, bool utf8);

// One finding: "<entry> <problem>" on standard output.
void PrintFinding(const std::string& entry, const std::string& problem);

// "entries and bytes done" on standard error, only when it is a terminal, at most ten times a second.
class Progress {
public:
    Progress(std::size_t files, uint64_t bytes);
    void Add(uint64_t bytes);
    void Finish();

private:
    bool shown_;
    std::size_t files_;
    uint64_t bytes_;
    std::size_t filesDone_ = 0;
    uint64_t bytesDone_ = 0;
    std::chrono::steady_clock::time_point last_{};
    void Show();
};

}  // namespace pack

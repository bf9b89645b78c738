#pragma once
// Archives, folders and a recording unpacker for the unpacking tests.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/unpack/unpack.h"
#include "tests/unpack/archives.h"

namespace fixtures {

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);

// A fresh folder under the temporary folder, removed with all it holds.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    const std::string& root() const { return root_; }  // ends without "\"
    std::string operator/(const std::string& name) const { return root_ + "\\" + name; }

private:
    std::string root_;
};

void RemoveTree(const std::string& path);
// Names below folder, relative, "\"-separated, folders with a trailing "\", sorted.
std::vector<std::string> ListTree(const std::string& folder);
std::optional<std::string> ReadText(const std::string& path);
bool Exists(const std::string& path);

struct Report {
    int32_t percent;
    std::string entry;
};

// An unpacker with a live hidden window that records every report; answer
// decides the handler's value at each report (by its number, from 0).
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::function<std::optional<int32_t>(std::size_t report)> answer;
    std::vector<Report> reports;
    HWND window() const { return window_; }
    const unpack::Unpacker& unpacker() const { return unpacker_; }
    std::vector<int32_t> percents() const;
    int Run(const std::string& archive, const std::string& destination, unpack::FailureInfo* failure = nullptr);

private:
    HWND window_;
    unpack::Unpacker unpacker_;
};

}  // namespace fixtures

// The uninstaller made from the program's own image: a payload appended after
// the sections and a certificate table after that are cut off, the header
// fields that named them are cleared, the role is marked; a malformed image
// gives none. The image is this test program's own, which carries the role
// section as the installer does.
#include "installer/engine/system/uninstaller_image.h"
#include "services/shell/shell.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using installer::ImageEnd;
using installer::UninstallerImageOf;

namespace {

std::string OwnFile() {
    std::ifstream in(shell::OwnPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t Get(const std::string& bytes, std::size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
void Put(std::string& bytes, std::size_t at, int size, uint32_t value) {
    for (int i = 0; i < size; ++i, value >>= 8) bytes[at + i] = static_cast<char>(value & 0xFF);
}

// Where the fields are in this program's headers.
struct Fields {
    std::size_t pe, optional, sections;
    uint32_t sectionCount;
    std::size_t checksum() const { return optional + 64; }
    std::size_t headersSize() const { return optional + 60; }
    std::size_t security(const std::string& image) const {
        return optional + (Get(image, optional, 2) == 0x20B ? 112 : 96) + 4 * 8;
    }
    std::size_t symbols() const { return pe + 12; }
};
Fields FieldsOf(const std::string& image) {
    const std::size_t pe = Get(image, 0x3C, 4), optional = pe + 24;
    return {pe, optional, optional + Get(image, pe + 20, 2), Get(image, pe + 6, 2)};
}
std::size_t RoleSection(const std::string& image, const Fields& fields) {
    for (uint32_t i = 0; i < fields.sectionCount; ++i)
        if (image.compare(fields.sections + i * 40, 8, ".tolvrol") == 0) return fields.sections + i * 40;
    return 0;
}

class UninstallerImage : public testing::Test {
protected:
    void SetUp() override {
        file_ = OwnFile();
        ASSERT_GT(file_.size(), 4096u);
        fields_ = FieldsOf(file_);
        const std::optional<uint64_t> end = ImageEnd(file_, file_.size());
        ASSERT_TRUE(end);
        end_ = *end;
        ASSERT_NE(RoleSection(file_, fields_), 0u);
    }
    std::string file_;
    Fields fields_{};
    uint64_t end_ = 0;
};

TEST_F(UninstallerImage, DropsAppendedPayloadAndSignature) {
    // The download: the image, a payload after its sections, and a signature's
    // certificate table at the end, named in the header, with a checksum.
    std::string signedFile = file_.substr(0, end_) + std::string(100000, 'P') + std::string(8, '\0');
    const uint32_t table = static_cast<uint32_t>(signedFile.size());
    signedFile += std::string(2048, 'C');
    Put(signedFile, fields_.security(signedFile), 4, table);
    Put(signedFile, fields_.security(signedFile) + 4, 4, 2048);
    Put(signedFile, fields_.checksum(), 4, 0x12345678);

    const std::optional<std::string> made = UninstallerImageOf(signedFile);
    ASSERT_TRUE(made);
    std::string expected = file_.substr(0, end_);
    Put(expected, fields_.checksum(), 4, 0);
    Put(expected, fields_.security(expected), 4, 0);
    Put(expected, fields_.security(expected) + 4, 4, 0);
    if (Get(expected, fields_.symbols(), 4) >= end_) {  // a symbol table after the sections went too
        Put(expected, fields_.symbols(), 4, 0);
        Put(expected, fields_.symbols() + 4, 4, 0);
    }
    const std::size_t role = Get(expected, RoleSection(expected, fields_) + 20, 4) + 12;
    ASSERT_EQ(expected[role], 'I');
    expected[role] = 'U';
    EXPECT_TRUE(*made == expected) << "the uninstaller differs from the image in more than the cleared fields";
    // Made again from itself, it stays the same: the copy an uninstaller makes of itself is the uninstaller.
    EXPECT_EQ(UninstallerImageOf(*made), made);
    // The headers alone tell where the image ends.
    EXPECT_EQ(ImageEnd(signedFile.substr(0, 4096), signedFile.size()), end_);
    EXPECT_FALSE(installer::RunsAsUninstaller());
}

TEST_F(UninstallerImage, MalformedHeadersGiveNone) {
    const Fields f = fields_;
    const uint64_t end = end_;
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"cut inside the headers", [](std::string& b) { b.resize(0x30); }},
        {"no MZ", [](std::string& b) { b[0] = 'X'; }},
        {"PE header past the end", [](std::string& b) { Put(b, 0x3C, 4, static_cast<uint32_t>(b.size() - 8)); }},
        {"PE header offset that overflows", [](std::string& b) { Put(b, 0x3C, 4, 0xFFFFFFF0u); }},
        {"no PE signature", [&f](std::string& b) { b[f.pe + 1] = 'X'; }},
        {"unknown optional header", [&f](std::string& b) { Put(b, f.optional, 2, 0x107); }},
        {"optional header past the end", [&f](std::string& b) { Put(b, f.pe + 20, 2, 0xFFFF); b.resize(4096); }},
        {"no sections", [&f](std::string& b) { Put(b, f.pe + 6, 2, 0); }},
        {"section table past the headers", [&f](std::string& b) { Put(b, f.headersSize(), 4, 64); }},
        {"a section past the end of the file",
         [&f](std::string& b) { Put(b, f.sections + 20, 4, static_cast<uint32_t>(b.size())); }},
        {"a section cut short", [end](std::string& b) { b.resize(end - 1); }},
        {"no role section", [&f](std::string& b) { b[RoleSection(b, f) + 1] = 'X'; }},
        {"a role section without its tag",
         [&f](std::string& b) { b[Get(b, RoleSection(b, f) + 20, 4)] = 'X'; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = file_;
        c.damage(damaged);
        EXPECT_EQ(UninstallerImageOf(damaged), std::nullopt);
    }
}

}  // namespace

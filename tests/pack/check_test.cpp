// tolvane-pack check over the unpacker tests' hostile archives and a few more:
// each archive's findings, line by line, and the exit code.
#include <gtest/gtest.h>

#include "services/shell/handle.h"
#include "tests/unpack/fixtures.h"

using namespace fixtures;

namespace {

// Reinterprets a u8 literal's bytes as a std::string, so non-ASCII names reach both the archive
// and the expected findings as their UTF-8 bytes, with no conversion.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// An exit code and standard output split into lines; both stay at their defaults (0 and no lines)
// when the tool cannot be started.
struct CheckResult {
    DWORD exitCode = 0;
    // Split on '\n' alone, so a '\r' before it would stay at the end of its line and the
    // whole-line comparisons would see it.
    std::vector<std::string> lines;  // standard output, UTF-8
};

// Runs the real tolvane-pack.exe (beside this test) with args, its output into a file.
CheckResult RunPack(const std::string& args, const Sandbox& box) {
    // The tool is looked up beside this test: the module path keeps everything up to its last
    // backslash, and the tool's name replaces the rest.
    char self[MAX_PATH];
    (void)GetModuleFileNameA(nullptr, self, sizeof self);
    std::string tool = self;
    // With no backslash, find_last_of gives npos, and npos + 1 wraps to 0, so only the bare tool
    // name remains.
    tool = tool.substr(0, tool.find_last_of('\\') + 1) + "tolvane-pack.exe";
    const std::string outPath = box / "check.out";
    // The handle is inheritable and CreateProcessA is called with inheritance on, so the child
    // writes its standard output straight into check.out.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // CREATE_ALWAYS truncates the output of an earlier run, since several calls share one sandbox
    // and the same check.out.
    UniqueFileHandle out(CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
    // EXPECT rather than ASSERT, since gtest's ASSERT_* macros only work in functions that return
    // void.
    EXPECT_TRUE(out);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // STARTF_USESTDHANDLES makes the three handles below the child's standard handles; error and
    // input are this process's own, so only standard output is captured.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out.get();
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // The tool path is quoted as one argument; args follow unchanged, so callers must quote their
    // own paths.
    std::string command = "\"" + tool + "\" " + args;
    PROCESS_INFORMATION pi{};
    CheckResult result;
    // CreateProcessA takes a writable command line (LPSTR), hence data() on a non-const string
    // rather than a literal.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        // ADD_FAILURE records the failure and lets the test go on with the default result.
        ADD_FAILURE() << "cannot start " << tool << " (" << GetLastError() << ")";
        return result;
    }
    // Both handles from CreateProcessA are owned here, so they close on every return path.
    UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    // Waits at most 60000 ms; after a timeout, GetExitCodeProcess would report STILL_ACTIVE rather
    // than the tool's code.
    EXPECT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    (void)GetExitCodeProcess(process.get(), &result.exitCode);
    // This process's write handle is closed before the file is read back.
    out.reset();
    const std::string text = ReadText(outPath).value_or("");
    // Each '\n' ends a line, and text after the last one becomes a final line. For example,
    // "a\nb\n" and "a\nb" both give {"a","b"}, "a\n\nb" gives {"a","","b"}, and empty output gives
    // no lines.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        result.lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

// Writes the archive to payload.dat and runs "check <options> <path>", with options placed before
// the quoted path.
CheckResult Check(const Sandbox& box, const Bytes& zip, const std::string& options = "") {
    WriteBytes(box / "payload.dat", zip);
    return RunPack("check " + options + " \"" + box / "payload.dat" + "\"", box);
}

// Builds the archive on disk with the fixture writer and reads it back, so a case can patch the
// bytes in memory before Check writes them out again; made.zip is overwritten on each call.
Bytes Zip(const Sandbox& box, const std::vector<Entry>& entries) {
    WriteZip(box / "made.zip", entries);
    return ReadBytes(box / "made.zip");
}

// Tails the tool puts after a finding's subject; each expected line is a name joined to one of
// them, and kNoProgram is a whole line.
const std::string kFails = ": the install fails";
const std::string kRefused = ": the installer refuses it and the install fails";
const std::string kNeverReached = " is never reached: the install stops at an earlier entry";
const std::string kNoProgram = "(archive) has no Tolvane.exe at the top: the installer cannot start the program";

// An empty findings list means a clean check with exit code 0, and any finding means exit code 1.
struct Case {
    const char* what;
    std::vector<Entry> entries;  // Tolvane.exe comes first
    std::vector<std::string> findings;
};

TEST(Check, NamesAndOrder) {
    // kUtf8Flag marks a name as UTF-8; utf8Unflagged keeps its UTF-8 bytes with nameAsGiven set
    // and no flag, which is the case named "UTF-8 name without the flag".
    Entry notAnsi = File(Utf8(u8"한.txt"), "x");
    notAnsi.flags = kUtf8Flag;
    // The flag sits over bytes the tool reports as invalid UTF-8, and its finding shows the first
    // byte escaped.
    Entry badUtf8 = File("\xC3\x28.txt", "x");
    badUtf8.flags = kUtf8Flag;
    Entry gbkFlagged = File(Utf8(u8"说明.txt"), "x");
    gbkFlagged.flags = kUtf8Flag;
    Entry utf8Unflagged = File(Utf8(u8"说明.txt"), "x");
    utf8Unflagged.nameAsGiven = true;
    // The finding expected for every name in the second loop below, appended to the name itself.
    const std::string outside = " reaches outside the install folder" + kRefused;
    // The length cases count 8 characters for X:\tolv\: a 260-byte name gives 260 + 8 = 268, and a
    // 252-byte name gives 260, both over 259. A 251-byte name gives exactly 259, so its entry adds
    // no line.
    const Case cases[] = {
        {"a clean payload", {Folder("data/"), Folder("data/deep/"), File("data/deep/a.txt", "a"), Folder("empty/"),
                             File("乗.txt", "gbk")}, {}},
        {"a flagged UTF-8 name that code page 936 holds", {gbkFlagged}, {}},
        {"file without its folder", {File("data/a.txt", "a")},
         {"data/a.txt comes without a folder entry for its folder before it" + kFails}},
        {"folder entry after its file", {File("data/a.txt", "a"), Folder("data/")},
         {"data/a.txt comes without a folder entry for its folder before it" + kFails}},
        {"a deeper folder entry makes the levels above it", {Folder("a/b/"), File("a/x.txt", "x")}, {}},
        {"folder entries compare without case", {Folder("Data/"), File("data/a.txt", "a")}, {}},
        {"a \\ separates like a /", {Folder("a\\"), Folder("a\\乗\\"), File("a/乗\\b.txt", "b")}, {}},
        {"name ending in / without folder attributes", {File("dir/", "")},
         {"dir/ ends in / but is not marked as a folder" + kFails}},
        {"folder with an impossible name", {Folder("bad*name/")},
         {"bad*name/ has the character *, which Windows does not allow in names" + kFails}},
        {"a device name", {File("con.txt", "x"), Folder("lpt1/")},
         {"con.txt is the name of a device on Windows" + kRefused, "lpt1/ is the name of a device on Windows" + kRefused}},
        {"a trailing dot", {File("a.", "x")},
         {"a. ends in a dot or a space, which Windows drops: it is installed under a wrong name"}},
        {"two names that differ in case", {File("readme.txt", "1"), File("README.TXT", "2")},
         {"README.TXT has the name of an earlier entry, as Windows compares names: it replaces that file"}},
        {"a file where a folder was made", {Folder("a/"), File("a", "x")},
         {"a has the name of a folder made before it" + kFails}},
        {"stored name of 260 bytes", {File(std::string(260, 'n'), "x")},
         {std::string(260, 'n') + " makes a path of 268 characters under X:\\tolv\\, where Windows allows 259" + kRefused}},
        {"path of 260 bytes under X:\\tolv", {File(std::string(252, 'n'), "x"), File(std::string(251, 'm'), "x")},
         {std::string(252, 'n') + " makes a path of 260 characters under X:\\tolv\\, where Windows allows 259" + kRefused}},
        {"flagged UTF-8 name with no code page 936 form", {notAnsi}, {}},
        {"invalid UTF-8 name", {badUtf8}, {"\\xC3(.txt has the UTF-8 flag but is not valid UTF-8" + kRefused}},
        {"UTF-8 name without the flag", {utf8Unflagged},
         {Utf8(u8"说明.txt is UTF-8 without the UTF-8 flag: it is installed as 璇存槑.txt")}},
        {"not valid in code page 936", {File("\x81\x20.txt", "x")},
         {std::string("\\x81 .txt is not a valid code page 936 name") + kRefused}},
    };
    // Each case gets a fresh sandbox, and Tolvane.exe is put first so no case triggers kNoProgram.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        std::vector<Entry> entries = {File("Tolvane.exe", "exe")};
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        const CheckResult result = Check(box, Zip(box, entries));
        EXPECT_EQ(result.lines, c.findings);
        EXPECT_EQ(result.exitCode, c.findings.empty() ? 0u : 1u);
    }
    // Names that leave the install folder: parent steps, rooted and drive paths, a UNC path, a
    // stream suffix, and dot-and-space variants. Each must give exactly one line and exit code 1.
    for (const char* name : {"../evil.txt", "a/../../evil.txt", "/evil.txt", "\\evil.txt", "C:evil.txt", "c:/evil.txt",
                             ".. /evil.txt", ".../evil.txt", "ok.txt:stream", "a/..", "\\\\server\\share\\evil.txt"}) {
        SCOPED_TRACE(name);
        Sandbox box;
        const CheckResult result = Check(box, Zip(box, {File("Tolvane.exe", "exe"), File(name, "evil")}));
        EXPECT_EQ(result.lines, std::vector<std::string>{name + outside});
        EXPECT_EQ(result.exitCode, 1u);
    }
}

TEST(Check, TheProgramAtTheTop) {
    Sandbox box;
    // Tolvane.exe inside a folder does not count as at the top, so kNoProgram is the only line.
    const Bytes noProgram = Zip(box, {Folder("bin/"), File("bin/Tolvane.exe", "exe")});
    EXPECT_EQ(Check(box, noProgram).lines, std::vector<std::string>{kNoProgram});
    // The installer starts only its own program: a payload for another is refused unread; the
    // installer's own name passes in any case, as Windows finds it.
    const Bytes other = Zip(box, {File("other.exe", "exe")});
    // A payload for another program prints nothing and exits with 64, the same code the malformed
    // command lines in NotAReadableZip get.
    const CheckResult named = Check(box, other, "--program other.exe");
    EXPECT_TRUE(named.lines.empty());
    EXPECT_EQ(named.exitCode, 64u);
    // The installer's own name in other letter case passes, with no findings and exit code 0.
    const CheckResult ownName = Check(box, Zip(box, {File("Tolvane.exe", "exe")}), "--program tolvane.EXE");
    EXPECT_TRUE(ownName.lines.empty());
    EXPECT_EQ(ownName.exitCode, 0u);
}

TEST(Check, DataAndRecords) {
    Sandbox box;
    Entry deflated = File("bad.txt", std::string(50000, 'q') + "tail");
    Entry stored = deflated;
    stored.deflate = false;
    const Bytes deflatedZip = Zip(box, {File("Tolvane.exe", "exe"), deflated});
    const Bytes storedZip = Zip(box, {File("Tolvane.exe", "exe"), stored});
    const Bytes threeZip = Zip(box, {File("Tolvane.exe", "exe"), File("b.txt", "b"), File("c.txt", "c")});
    // Entry offsets in the unpatched archives; the cases add ZIP field offsets to them.
    const Layout two = ReadLayout(deflatedZip), three = ReadLayout(threeZip);

    // Adds delta to the second entry's 32-bit field in both its headers.
    auto both = [](Bytes zip, std::size_t local, std::size_t central, uint32_t delta) {
        // Offsets are looked up again in the copy. 14 and 16 are the CRC-32 in the local header
        // and central record, and 22 and 24 the uncompressed size.
        const Layout layout = ReadLayout(zip);
        Put32(zip, layout.local[1] + local, Get32(zip, layout.local[1] + local) + delta);
        Put32(zip, layout.central[1] + central, Get32(zip, layout.central[1] + central) + delta);
        return zip;
    };
    auto patch16 = [](Bytes zip, std::vector<std::pair<std::size_t, uint16_t>> writes) {
        for (auto [at, value] : writes) Put16(zip, at, value);
        return zip;
    };
    // 50000 'q's plus "tail" is 50004 bytes; the cases add 100 to the recorded size, giving 50104.
    const std::string lengthWrong = "bad.txt unpacks to 50004 bytes where its record says 50104" + kFails;
    const std::string localHeader = " has a local header that cannot be read or disagrees with its directory record: the install fails here";
    const struct {
        const char* what;
        Bytes zip;
        std::vector<std::string> findings;
    } cases[] = {
        {"CRC-32 mismatch, deflated", both(deflatedZip, 14, 16, 1), {"bad.txt does not match its CRC-32" + kFails}},
        {"CRC-32 mismatch, stored", both(storedZip, 14, 16, 1), {"bad.txt does not match its CRC-32" + kFails}},
        {"declared size longer than the data, deflated", both(deflatedZip, 22, 24, 100), {lengthWrong}},
        {"declared size longer than the data, stored", both(storedZip, 22, 24, 100), {lengthWrong}},
        {"corrupt deflate stream", [&] {
             Bytes b = deflatedZip;
             // 37 and 38 bytes past the local header: beyond its 30 fixed bytes and the seven of
             // bad.txt, inside the compressed data.
             b[two.local[1] + 30 + 7] ^= 0xFF;
             b[two.local[1] + 30 + 8] ^= 0xFF;
             return b;
         }(), {"bad.txt has data that cannot be unpacked (damaged or cut short)" + kFails}},
        {"encrypted", patch16(deflatedZip, {{two.local[1] + 6, 1}, {two.central[1] + 8, 1}}),
         {"bad.txt is encrypted, which the installer does not undo" + kFails}},
        {"bad central record", patch16(threeZip, {{three.central[1], 0x4B51}}),
         {"(archive) lists 1 of the 3 entries its directory declares" + kFails}},
        {"method other than stored or deflated", patch16(threeZip, {{three.local[1] + 8, 12}, {three.central[1] + 10, 12}}),
         {"b.txt is packed with method 12, which the installer cannot unpack: the install fails here", "c.txt" + kNeverReached}},
        {"local header disagrees", patch16(threeZip, {{three.local[2] + 26, 6}}), {"c.txt" + localHeader}},
        {"local header signature", patch16(threeZip, {{three.local[1], 0x4B51}}),
         {"b.txt" + localHeader, "c.txt" + kNeverReached}},
        {"first entry unreadable", patch16(threeZip, {{three.local[0] + 8, 14}, {three.central[0] + 10, 14}}),
         {"Tolvane.exe is packed with method 14, which the installer cannot unpack: the install fails here",
          "b.txt" + kNeverReached, "c.txt" + kNeverReached, kNoProgram}},
        {"archive test fails: the first name is empty", Zip(box, {File("", "x"), File("Tolvane.exe", "exe")}),
         {"(archive) does not begin with a local header of an entry with a name, which the installer tests" + kFails,
          "(no name) has an empty name" + kFails}},
    };
    // Every damaged case here exits with 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckResult result = Check(box, c.zip);
        EXPECT_EQ(result.lines, c.findings);
        EXPECT_EQ(result.exitCode, 1u);
    }
}

TEST(Check, NotAReadableZip) {
    Sandbox box;
    const Bytes good = Zip(box, {File("Tolvane.exe", "exe")});
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"central directory lost", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(ReadLayout(good).central[0]))},
        {"shorter than 32 bytes", Bytes(good.begin(), good.begin() + 31)},
        {"empty", Bytes{}},
        {"not a ZIP at all", Bytes{'M', 'Z', 0, 0}},
    };
    // Bytes that are not a readable ZIP give no lines and exit code 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckResult result = Check(box, c.bytes);
        EXPECT_TRUE(result.lines.empty());
        EXPECT_EQ(result.exitCode, 2u);
    }
    // A missing file also gives 2, while a check with no path or an unknown command gives 64.
    EXPECT_EQ(RunPack("check \"" + box / "missing.dat" + "\"", box).exitCode, 2u);
    EXPECT_EQ(RunPack("check", box).exitCode, 64u);
    EXPECT_EQ(RunPack("lint x", box).exitCode, 64u);
}

}  // namespace

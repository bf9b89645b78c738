/*
 * Reads the whole tolvane-pack command line: the build forms (plain ZIP, bare solid, one-file
 * installer, installer beside its ZIP, installer carrying an uninstaller), the uninstaller command
 * and check. A single loop collects operands, the path options and the numeric solid options into
 * a SolidOptions. Checking --program comes first. Flags derived from which options were given then
 * pick the one command the mix allows, and every other mix prints the usage text and returns
 * kUsage.
 */
#include "tools/pack/run_pack.h"
#include "tools/pack/pack.h"
#include "tools/pack/carry_uninstaller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "services/unpack/solid_format.h"
#include "tools/pack/names.h"

namespace pack {

namespace {

constexpr const char* kUsageText =
    "usage: tolvane-pack build [--program NAME] SOURCE_DIR OUT.dat\n"
    "       tolvane-pack build [--program NAME] --solid [SOLID...] SOURCE_DIR OUT.dat\n"
    "       tolvane-pack build [--program NAME] SOURCE_DIR OUT.exe --installer SETUP.exe\n"
    "                          [SOLID...] [--zip]\n"
    "       tolvane-pack build [--program NAME] SOURCE_DIR qzr.dat --installer SETUP.exe --beside OUT.exe\n"
    "       tolvane-pack build [--program NAME] SOURCE_DIR OUT.exe --installer SETUP.exe --uninstaller SIGNED.exe\n"
    "       tolvane-pack uninstaller OUT.exe --installer SETUP.exe\n"
    "       tolvane-pack check [--program NAME] PAYLOAD.dat|INSTALLER.exe\n"
    "build packs SOURCE_DIR into a payload the installer takes; with --installer\n"
    "OUT.exe is SETUP.exe carrying it, or with --beside OUT.exe is SETUP.exe bound\n"
    "to the payload beside it by its length and SHA-256; with --uninstaller it also\n"
    "carries SIGNED.exe, which the install writes as uninstall.exe: the uninstaller\n"
    "that the uninstaller command makes of SETUP.exe, signed by you. check lists what the\n"
    "installer would do wrong with a payload, or with the payload of an installer.\n"
    "NAME: the program at the top of the payload, which must be the one the\n"
    "installer starts: %s (compiled into both, installer/product.h).\n"
    "OUT.exe carries one solid zstd stream; SOLID: --level 1..22 (19), --window-log\n"
    "20..26 (26: a 64 MB window), --threads (every core; the bytes are the same\n"
    "for any number); --zip carries a ZIP instead. qzr.dat is always a ZIP;\n"
    "--solid writes OUT.dat as the solid payload alone (to check or measure).\n";

// A pointer to a SolidOptions member names the field that an option writes, so one loop handles
// every numeric option.
struct NumberOption {
    const char* name;
    int least, most;
    int SolidOptions::*field;
};
// Ranges: --level 1 to kMostLevel, --window-log kSmallestWindowLog to the decoder's
// unpack::kSolidWindowLogMax, --threads 1 to 256.
constexpr NumberOption kNumberOptions[] = {
    {"--level", 1, kMostLevel, &SolidOptions::level},
    {"--window-log", kSmallestWindowLog, unpack::kSolidWindowLogMax, &SolidOptions::windowLog},
    {"--threads", 1, 256, &SolidOptions::threads},
};

// Returns nullptr when arg is not one of the numeric options, so the caller tries the remaining
// cases.
const NumberOption* FindNumberOption(const std::string& arg) {
    for (const NumberOption& option : kNumberOptions)
        if (arg == option.name) return &option;
    return nullptr;
}

// A whole number in [least, most] into value; false otherwise.
bool ReadNumber(const std::string& text, int least, int most, int& value) {
    // Base 10. *end must be the terminating zero, so "19x" fails, and a value out of range, such
    // as "--level 23" above 22, fails too; on failure value keeps its earlier content.
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || number < least || number > most) return false;
    value = static_cast<int>(number);
    return true;
}

// The installer starts only its own program: a payload packed for another name
// installs and then starts nothing. Windows' names ignore case.
bool IsInstallersProgram(const std::string& program) {
    // The same check as in pack.cpp: the names are compared under CaseKey, and a mismatch is
    // reported on standard error.
    if (CaseKey(program) == CaseKey(kProgramName)) return true;
    std::fprintf(stderr, "tolvane-pack: --program %s: the installer starts %s, never %s\n", program.c_str(),
                 kProgramName, program.c_str());
    return false;
}

}  // namespace

int RunPack(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    std::string program = kProgramName, installer, beside, uninstaller;
    SolidOptions solid;
    // hardware_concurrency may report 0 when it cannot tell, hence at least one thread.
    solid.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool unknownOption = false, solidOption = false, bareSolid = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An option takes the next argument only when it exists and is not empty; otherwise the
        // option falls through to the "-" test and counts as unknown.
        const bool valued = i + 1 < args.size() && !args[i + 1].empty();
        if (args[i] == "--program" && valued) program = args[++i];
        else if (args[i] == "--installer" && valued) installer = args[++i];
        else if (args[i] == "--beside" && valued) beside = args[++i];
        else if (args[i] == "--uninstaller" && valued) uninstaller = args[++i];
        else if (args[i] == "--zip") solid.zip = solidOption = true;
        else if (args[i] == "--solid") bareSolid = true;
        else if (const NumberOption* number = FindNumberOption(args[i]); number && valued) {
            solidOption = true;
            if (!ReadNumber(args[++i], number->least, number->most, solid.*number->field)) unknownOption = true;
        }
        else if (args[i].rfind("-", 0) == 0) unknownOption = true;
        else operands.push_back(args[i]);
    }
    // Checked before the command, so a wrong name returns kUsage with only its own message.
    if (!IsInstallersProgram(program)) return kUsage;
    const std::string command = args.empty() ? std::string() : args[0];
    const bool building = !unknownOption && command == "build" && operands.size() == 2;
    // The solid options are for the payload an installer carries, or a bare one (--solid).
    const bool carried = !installer.empty() && beside.empty();
    // plain: neither an installer, a beside file nor an uninstaller was named.
    const bool plain = installer.empty() && beside.empty() && uninstaller.empty();
    const bool solidAsked = solidOption || bareSolid;
    // A plain build with no solid options at all writes the ZIP payload.
    if (building && plain && !solidAsked) return Build(operands[0], operands[1], program);
    // --solid writes the solid payload alone; numeric options may come with it, but --zip may not.
    if (building && plain && bareSolid && !solid.zip) return BuildSolid(operands[0], operands[1], program, solid);
    // With --beside the payload is qzr.dat, always a ZIP, so any solid option (carried false,
    // solidOption true) makes the line fall through to the usage text, and --solid is never taken
    // with --installer.
    if (building && !installer.empty() && !bareSolid && (carried || !solidOption)) {
        // --uninstaller goes with either installer form; beside is passed on as given.
        if (!uninstaller.empty())
            return BuildCarryingUninstaller(operands[0], operands[1], program, installer, beside, uninstaller, solid);
        return BuildInstaller(operands[0], operands[1], program, installer, beside, solid);
    }
    // The uninstaller command takes one operand and --installer, with no --beside, no
    // --uninstaller and no solid option; --program was already checked above.
    if (!unknownOption && !solidAsked && command == "uninstaller" && operands.size() == 1 && carried && uninstaller.empty())
        return MakeUninstaller(operands[0], installer);
    // check accepts no installer, beside, uninstaller or solid option.
    if (!unknownOption && !solidAsked && command == "check" && operands.size() == 1 && plain)
        return Check(operands[0], program);
    std::fprintf(stderr, kUsageText, kProgramName);
    return kUsage;
}

}  // namespace pack

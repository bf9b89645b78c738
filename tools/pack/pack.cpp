/*
 * Reads the build and check command line: options may stand anywhere after the command, and the
 * rest are operands. The --program name is checked against the installer's own program first, then
 * the command, the operand count and the option mix choose Build, BuildInstaller or Check. Any
 * other combination prints the usage text to standard error and returns kUsage.
 */
#include "tools/pack/pack.h"

#include <cstdio>

#include "tools/pack/names.h"

namespace pack {

namespace {

// The %s is filled with kProgramName when the text is printed.
constexpr const char* kUsageText =
    "usage: tolvane-pack build [--program NAME] SOURCE_DIR OUT.dat\n"
    "       tolvane-pack build [--program NAME] SOURCE_DIR OUT.exe --installer SETUP.exe\n"
    "       tolvane-pack build [--program NAME] SOURCE_DIR qzr.dat --installer SETUP.exe --beside OUT.exe\n"
    "       tolvane-pack check [--program NAME] PAYLOAD.dat|INSTALLER.exe\n"
    "build packs SOURCE_DIR into a payload the installer takes; with --installer\n"
    "OUT.exe is SETUP.exe carrying it, or with --beside OUT.exe is SETUP.exe bound\n"
    "to the payload beside it by its length and SHA-256. check lists what the\n"
    "installer would do wrong with a payload, or with the payload of an installer.\n"
    "NAME: the program at the top of the payload, which must be the one the\n"
    "installer starts: %s (compiled into both, installer/product.h).\n";

// The installer starts only its own program: a payload packed for another name
// installs and then starts nothing. Windows' names ignore case.
bool IsInstallersProgram(const std::string& program) {
    // Both names go through CaseKey, so a name differing only in letter case, such as "APP.EXE"
    // against "app.exe", is accepted.
    if (CaseKey(program) == CaseKey(kProgramName)) return true;
    std::fprintf(stderr, "tolvane-pack: --program %s: the installer starts %s, never %s\n", program.c_str(),
                 kProgramName, program.c_str());
    return false;
}

}  // namespace

// args[0] is the command, and options are read from args[1] onward wherever they stand among the
// operands.
int RunPack(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    std::string program = kProgramName, installer, beside;
    bool unknownOption = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An option takes the next argument as its value only when one exists and is not empty;
        // the value itself may begin with "-". Without a value, "--installer" falls through to the
        // "-" test below and counts as unknown.
        const bool valued = i + 1 < args.size() && !args[i + 1].empty();
        if (args[i] == "--program" && valued) program = args[++i];
        else if (args[i] == "--installer" && valued) installer = args[++i];
        else if (args[i] == "--beside" && valued) beside = args[++i];
        else if (args[i].rfind("-", 0) == 0) unknownOption = true;
        else operands.push_back(args[i]);
    }
    // The program is checked before the command, so a wrong name returns kUsage with only its own
    // message and no usage text.
    if (!IsInstallersProgram(program)) return kUsage;
    // No arguments at all give an empty command, which matches nothing and ends in the usage text.
    const std::string command = args.empty() ? std::string() : args[0];
    // A build needs exactly two operands, SOURCE_DIR and OUT, and no unknown option.
    const bool building = !unknownOption && command == "build" && operands.size() == 2;
    if (building && installer.empty() && beside.empty()) return Build(operands[0], operands[1], program);
    // --beside without --installer matches neither build form and so ends in the usage text.
    if (building && !installer.empty()) return BuildInstaller(operands[0], operands[1], program, installer, beside);
    // check takes one operand and refuses --installer and --beside.
    if (!unknownOption && command == "check" && operands.size() == 1 && installer.empty() && beside.empty())
        return Check(operands[0], program);
    std::fprintf(stderr, kUsageText, kProgramName);
    return kUsage;
}

}  // namespace pack

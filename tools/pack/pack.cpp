#include "tools/pack/pack.h"

#include <cstdio>

namespace pack {

namespace {

constexpr const char* kUsageText =
    "usage: tolvane-pack build [--program NAME] SOURCE_DIR OUT.dat\n"
    "       tolvane-pack check [--program NAME] PAYLOAD.dat\n"
    "build packs SOURCE_DIR into a payload the installer takes; check lists what\n"
    "the installer would do wrong with a payload. NAME: the program at the top\n"
    "of the payload, Tolvane.exe unless given.\n";

}  // namespace

int RunPack(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    std::string program = kProgramName;
    bool unknownOption = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--program" && i + 1 < args.size() && !args[i + 1].empty()) program = args[++i];
        else if (args[i].rfind("-", 0) == 0) unknownOption = true;
        else operands.push_back(args[i]);
    }
    const std::string command = args.empty() ? std::string() : args[0];
    if (!unknownOption && command == "build" && operands.size() == 2) return Build(operands[0], operands[1], program);
    if (!unknownOption && command == "check" && operands.size() == 1) return Check(operands[0], program);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

}  // namespace pack

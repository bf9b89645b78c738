// Writes the fuzzers' first inputs into a folder: the unpacking tests' valid
// archives and the damaged ones their mutation test makes from them, and the
// record tests' small installer image with each kind of record, one carrying
// the first valid archive.
// seeds FOLDER COUNT: the valid archives and COUNT damaged ones (seeds 1..COUNT).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "tests/pack/image_fixture.h"
#include "tests/unpack/damage.h"

namespace {

fixtures::Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return fixtures::Bytes(std::istreambuf_iterator<char>(in), {});
}

bool WriteFile(const std::string& path, const fixtures::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: seeds FOLDER COUNT\n");
        return 64;
    }
    const std::string folder = argv[1];
    const unsigned count = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    std::vector<fixtures::Bytes> bases;
    for (const auto& entries : fixtures::BaseArchives()) {
        const std::string path = folder + "/valid-" + std::to_string(bases.size()) + ".zip";
        fixtures::WriteZip(path, entries);
        bases.push_back(ReadFile(path));
    }
    for (unsigned seed = 1; seed <= count; ++seed) {
        std::mt19937 random(seed);
        // The same choice of base archive as the mutation test's.
        if (!WriteFile(folder + "/damaged-" + std::to_string(seed) + ".zip", fixtures::Mutate(bases[seed % bases.size()], random))) {
            std::fprintf(stderr, "seeds: cannot write into %s\n", folder.c_str());
            return 2;
        }
    }
    const fixtures::Bytes& carried = bases[0];
    const unpack::PayloadRecord records[] = {
        {},
        {unpack::PayloadKind::Carried, 0x600, carried.size(), {}},
        {unpack::PayloadKind::Beside, 0, carried.size(), {}},
    };
    for (const unpack::PayloadRecord& record : records) {
        fixtures::Image image;
        const auto encoded = unpack::EncodePayloadRecord(record);
        std::copy(encoded.begin(), encoded.end(), image.bytes.begin() + 0x400);
        if (record.kind == unpack::PayloadKind::Carried) image.bytes.insert(image.bytes.end(), carried.begin(), carried.end());
        if (!WriteFile(folder + "/image-" + std::to_string(static_cast<int>(record.kind)) + ".exe", image.bytes)) return 2;
    }
    return 0;
}

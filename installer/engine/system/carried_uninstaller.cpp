/*
 * Reads the uninstaller that this installer carries inside its own file, and checks it before
 * anything uses it. The record is found through the headers of the image as the loader mapped it.
 * The file on disk is then opened, the record's range is checked to fit that file, and the range
 * is hashed and compared with the record's SHA-256. Only after that are the bytes read into
 * memory. No record, or a zero length, gives State::None, and any step that fails gives
 * State::Damaged with no bytes.
 */
#include "installer/engine/system/carried_uninstaller.h"

#include <windows.h>

#include "services/shell/handle.h"
#include "services/shell/shell.h"
#include "services/shell/wide.h"
#include "services/unpack/payload_hash.h"
#include "services/unpack/uninstaller_record.h"

namespace installer {

CarriedUninstaller ReadCarriedUninstaller() {
    using State = CarriedUninstaller::State;
    // The record as the loader mapped this program's image.
    const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // e_lfanew is the offset of the NT headers from the image's start. SizeOfImage then bounds
    // every read of the mapped image.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const std::size_t size = nt->OptionalHeader.SizeOfImage;
    const std::optional<unpack::ImageLayout> layout = unpack::ReadImageLayout(base, size, unpack::ImageForm::Mapped);
    const std::optional<unpack::UninstallerRecordPlace> place =
        layout ? unpack::FindUninstallerRecord(base, size, *layout, unpack::ImageForm::Mapped) : std::nullopt;
    // Without readable headers, or without a record place, the state stays None.
    if (!place) return {};
    const std::optional<unpack::UninstallerRecord> record =
        unpack::ParseUninstallerRecord(base + place->at, unpack::kUninstallerRecordSize);
    // A record that is there but does not parse is damaged, not absent.
    if (!record) return {State::Damaged, {}};
    // A zero length means the installer carries no uninstaller.
    if (record->length == 0) return {};
    // Read sharing only: the bytes read are the bytes checked.
    const UniqueFileHandle file(CreateFileW(shell::Utf16(shell::OwnPath()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER fileSize;
    // The record comes from the mapped image, but the hash covers the bytes on disk, the same
    // bytes that are read below.
    if (!file || !GetFileSizeEx(file.get(), &fileSize) ||
        !unpack::CarriedUninstallerFits(*record, *layout, static_cast<uint64_t>(fileSize.QuadPart)) ||
        unpack::PayloadDigest(file.get(), record->offset, record->length) != record->sha256)
        return {State::Damaged, {}};
    // An uninstaller is a few MB at most: a larger record is no uninstaller of ours.
    if (record->length > (64u << 20)) return {State::Damaged, {}};
    std::string image(static_cast<std::size_t>(record->length), '\0');
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(record->offset);
    DWORD read = 0;
    // A read that falls short of the record's length counts as damaged.
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) ||
        !ReadFile(file.get(), image.data(), static_cast<DWORD>(image.size()), &read, nullptr) || read != image.size())
        return {State::Damaged, {}};
    return {State::Intact, std::move(image)};
}

}  // namespace installer

/*
 * Opens a photo file by its long-path form and wraps the handle in a `PhotoBytes` reader for the
 * Exif date reader. The handle is closed once the reader is done, whether or not a date was found.
 */
#include "features/workbench/photo_date_win.h"

#include <windows.h>

#include "winfile/paths_win.h"
#include "features/workbench/exif_date.h"

namespace qv {

namespace {

// An open file's bytes, read at offsets (the handle keeps no position that
// matters: every read names its own).
class FileBytes : public PhotoBytes {
  public:
    FileBytes(HANDLE file, uint64_t size) : file_(file), size_(size) {}

    uint64_t size() const override { return size_; }

    // Large reads go in chunks of at most 1 MiB, each at its own offset. A failed read or a
    // zero-byte read (end of file) returns false, so a request that runs past the end fails
    // instead of coming back short. `out` may already be partly filled by then.
    bool read(uint64_t offset, uint8_t* out, size_t length) override {
        while (length > 0) {
            OVERLAPPED at = {};
            // The 64-bit offset is split into two 32-bit halves. For example, 0x100000010 gives
            // Offset 0x10 and OffsetHigh 1.
            at.Offset = static_cast<DWORD>(offset);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            const DWORD ask = length > 0x100000 ? 0x100000 : static_cast<DWORD>(length);
            DWORD got = 0;
            if (!ReadFile(file_, out, ask, &got, &at) || got == 0) return false;
            offset += got;
            out += got;
            length -= got;
        }
        return true;
    }

  private:
    HANDLE file_;
    uint64_t size_;
};

}  // namespace

std::optional<DateTimeParts> photoTakenDateOfFile(const std::string& file) {
    // The share flags let other programs keep reading, writing or deleting the file while it is
    // open here.
    HANDLE h = CreateFileW(longPathOf(file).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<DateTimeParts> date;
    LARGE_INTEGER size;
    // If the size cannot be read, the date stays empty, and the handle is still closed below.
    if (GetFileSizeEx(h, &size) && size.QuadPart >= 0) {
        FileBytes bytes(h, static_cast<uint64_t>(size.QuadPart));
        date = photoTakenDate(bytes);
    }
    CloseHandle(h);
    return date;
}

}  // namespace qv

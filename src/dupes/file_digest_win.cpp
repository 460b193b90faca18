#include "dupes/file_digest_win.h"

#include <windows.h>

#include <memory>
#include <new>
#include <string_view>

#include "dupes/digest_object.h"
#include "main/paths_win.h"

namespace qv {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (valid()) CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// The read buffer of the calling thread: one chunk, made on first use and kept
// for the thread's life. A fresh buffer per file would cost more than the
// reads themselves (under Wine, allocating and first touching 5 MiB takes
// longer than reading it from the cache).
char* chunkBuffer() {
    thread_local std::unique_ptr<char[]> buffer(new (std::nothrow) char[kDigestChunkSize]);
    return buffer.get();
}

}  // namespace

DigestOutcome digestFile(const std::string& path, const DigestProgress& progress) {
    DigestOutcome outcome;
    const std::wstring wide = toWide936(path);
    if (wide.empty()) return outcome;
    FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return outcome;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return outcome;
    const std::uint64_t expected = static_cast<std::uint64_t>(size.QuadPart);

    char* buffer = chunkBuffer();
    if (buffer == nullptr) return outcome;

    DigestObject digest;
    digest.init();
    std::uint64_t total = 0;
    int reads = 0;
    while (total < expected) {
        const std::uint64_t left = expected - total;
        const DWORD want = static_cast<DWORD>(left < kDigestChunkSize ? left : kDigestChunkSize);
        DWORD got = 0;
        const BOOL ok = ReadFile(file.get(), buffer, want, &got, nullptr);
        ++reads;
        if (!ok || got == 0) break;  // a read error, or the file ended before its size
        total += got;
        digest.update(std::string_view(buffer, got), got);
        if (progress) progress(progressPercent(total, expected));
    }
    if (reads > 1) trimWorkingSet();
    outcome.size = total;
    if (total != expected) return outcome;
    if (expected == 0 && progress) progress(progressPercent(0, 0));
    digest.finish();
    outcome.ok = true;
    outcome.digest = digest.text();
    return outcome;
}

std::uint64_t fileSize64(const std::string& path) {
    const std::wstring wide = toWide936(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

void trimWorkingSet() {
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1),
                             static_cast<SIZE_T>(-1));
}

}  // namespace qv

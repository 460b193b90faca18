// The planner's path key folds letter case exactly as the file system does:
// two names are one key when, and only when, the system takes them for one
// name. The system's own table (RtlUpcaseUnicodeChar, which the file system
// compares names by) is the reference for every character of the BMP; real
// files check a few pairs of every kind.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "winfile/paths_win.h"
#include "support/tempdir_win.h"
#include "fileops/move_plan.h"

namespace {

using SystemUpcase = WCHAR(WINAPI*)(WCHAR);

SystemUpcase systemUpcase() {
    return reinterpret_cast<SystemUpcase>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlUpcaseUnicodeChar")));
}

}  // namespace

TEST(PathKey, FoldsEveryCharacterOfTheBmpAsTheSystemDoes) {
    const SystemUpcase upcase = systemUpcase();
    ASSERT_NE(upcase, nullptr);
    // The key of each character, and the name the system compares it as.
    std::map<std::string, wchar_t> systemNameOfKey;
    int wrong = 0;
    for (unsigned c = 1; c < 0x10000; ++c) {
        if ((c >= 0xD800 && c < 0xE000) || c == '/') continue;  // "/" is read as "\"
        const wchar_t unit = static_cast<wchar_t>(c);
        std::string text;
        ASSERT_TRUE(qv::textOf(std::wstring(1, unit), text)) << std::hex << c;
        const std::string key = qv::pathKey(text);
        const wchar_t systemName = upcase(unit);
        const auto [it, added] = systemNameOfKey.emplace(key, systemName);
        if (!added && it->second != systemName && ++wrong <= 20)
            ADD_FAILURE() << "U+" << std::hex << c << " shares its key with a character the system "
                          << "tells apart from it";
        std::string systemText;
        ASSERT_TRUE(qv::textOf(std::wstring(1, systemName), systemText));
        if (qv::pathKey(systemText) != key && ++wrong <= 20)
            ADD_FAILURE() << "U+" << std::hex << c << " is one name with U+" << unsigned(systemName)
                          << " to the system but not to the key";
    }
    EXPECT_EQ(wrong, 0);
}

// Pairs created on disk: the second name finds the first file exactly when
// the keys agree.
TEST(PathKey, RealFilesAgreeWithTheKey) {
    qvtest::TempDir dir;
    const struct {
        const wchar_t* first;
        const wchar_t* second;
        bool oneName;
    } cases[] = {
        {L"a", L"A", true},
        {L"caf\u00E9", L"CAF\u00C9", true},          // é is code page 936's, É a four-byte code
        {L"\u00E4", L"\u00C4", true},                // ä Ä
        {L"\u03C9", L"\u03A9", true},                // ω Ω
        {L"\u0436", L"\u0416", true},                // ж Ж
        {L"\uFF41", L"\uFF21", true},                // full-width a A
        {L"\u2170", L"\u2160", true},                // ⅰ Ⅰ
        {L"\u01C6", L"\u01C4", true},                // ǆ Ǆ
        {L"\u0561", L"\u0531", true},                // Armenian
        {L"\u1F80", L"\u1F88", true},                // ᾀ and its title case
        {L"\u0131", L"I", false},                    // dotless i
        {L"\u017F", L"S", false},                    // long s
        {L"\u00B5", L"\u039C", false},               // micro sign, capital mu
        {L"\u03C2", L"\u03A3", false},               // final sigma
        {L"\U00010428", L"\U00010400", false},       // Deseret: beyond the BMP
        {L"\u4E2D", L"\u4E2E", false},
    };
    for (const auto& c : cases) {
        std::string first, second;
        ASSERT_TRUE(qv::textOf(c.first, first));
        ASSERT_TRUE(qv::textOf(c.second, second));
        SCOPED_TRACE(second);
        const std::wstring folder = qv::wideOf(dir.path()) + L"\\";
        const std::wstring file = folder + c.first + L".txt";
        HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        CloseHandle(made);
        const bool found =
            GetFileAttributesW((folder + c.second + L".txt").c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(found, c.oneName);
        EXPECT_EQ(qv::pathKey(dir / (first + ".txt")) == qv::pathKey(dir / (second + ".txt")),
                  c.oneName);
        ASSERT_TRUE(DeleteFileW(file.c_str()));
    }
}

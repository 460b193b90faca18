// The program's resources, read the way Windows reads them: its version
// information (GetFileVersionInfo, VerQueryValue), its icon (LoadIcon,
// LoadImage, the icon group as the shell picks from it) and its manifest
// (the RT_MANIFEST resource 1, and the activation context Windows builds from
// it). Checked on the program of this build (quorvane.exe beside this test
// program) and, when QV_RELEASE_DIR names an unpacked release archive, on the
// program in it: that one is always the 32-bit program, whatever this test
// program is, and is read as a data file, as Explorer reads it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "winui/resource_ids.h"
#include "winui/ui_win.h"
#include "version.h"

namespace {

std::string besideThisProgram(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir.resize(dir.find_last_of('\\') + 1);
    return dir + name;
}

// The programs to check: this build's, and the released one when given.
std::vector<std::string> programs() {
    std::vector<std::string> list = {besideThisProgram("quorvane.exe")};
    const char* release = std::getenv("QV_RELEASE_DIR");
    if (release && *release) {
        std::string dir(release);
        if (dir[0] == '/') {  // a Linux path, seen through drive Z:
            for (char& c : dir) c = c == '/' ? '\\' : c;
            dir = "Z:" + dir;
        }
        list.push_back(dir + "\\quorvane.exe");
    }
    return list;
}

// The program's file as a module of resources only, as Explorer loads it.
struct ResourceModule {
    HMODULE module;
    explicit ResourceModule(const std::string& path)
        : module(LoadLibraryExA(path.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ResourceModule() {
        if (module) FreeLibrary(module);
    }
};

SIZE bitmapSize(HICON icon) {
    SIZE size = {0, 0};
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return size;
    BITMAP bm = {};
    if (info.hbmColor && GetObjectA(info.hbmColor, sizeof(bm), &bm)) {
        size.cx = bm.bmWidth;
        size.cy = bm.bmHeight;
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return size;
}

// Draws the icon on white and returns the pixels (0x00RRGGBB, top row first).
std::vector<DWORD> drawnOnWhite(HICON icon, int n) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = n;
    bi.bmiHeader.biHeight = -n;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<DWORD> pixels;
    if (bmp) {
        HGDIOBJ old = SelectObject(dc, bmp);
        DWORD* p = static_cast<DWORD*>(bits);
        for (int i = 0; i < n * n; ++i) p[i] = 0xFFFFFF;
        DrawIconEx(dc, 0, 0, icon, n, n, 0, nullptr, DI_NORMAL);
        GdiFlush();
        pixels.assign(p, p + n * n);
        for (DWORD& v : pixels) v &= 0xFFFFFF;
        SelectObject(dc, old);
        DeleteObject(bmp);
    }
    DeleteDC(dc);
    return pixels;
}

TEST(VersionResource, CarriesTheVersionFromVersionHAndTheChineseTexts) {
    struct Text {
        const char* key;
        const char* ansi;  // code page 936, as VerQueryValueA hands it out here
        const wchar_t* wide;
    } texts[] = {
        {"ProductName", "Quorvane", L"Quorvane"},
        {"FileVersion", QV_VERSION_TEXT, L"" QV_VERSION_TEXT},
        {"ProductVersion", QV_VERSION_TEXT, L"" QV_VERSION_TEXT},
        {"CompanyName", "Quorvane 开发组", L"Quorvane 开发组"},
        {"FileDescription", "Quorvane 文件与文件夹批量处理工具",
         L"Quorvane 文件与文件夹批量处理工具"},
        {"LegalCopyright", "版权所有 (C) 2026 Quorvane 开发组，MIT 许可证",
         L"版权所有 (C) 2026 Quorvane 开发组，MIT 许可证"},
        {"OriginalFilename", "quorvane.exe", L"quorvane.exe"},
        {"InternalName", "quorvane", L"quorvane"},
    };
    ASSERT_EQ(GetACP(), 936u) << "the test runs under the Chinese locale (scripts/env.sh)";
    for (const std::string& path : programs()) {
        SCOPED_TRACE(path);
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version information";
        std::vector<char> data(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT len = 0;
        ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
        ASSERT_GE(len, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS,
                  static_cast<DWORD>(MAKELONG(QV_VERSION_MINOR, QV_VERSION_MAJOR)));
        EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, QV_VERSION_PATCH)));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
        EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
        EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u)
            << "no debug or pre-release flag";

        // The language and code page Explorer looks the texts up with.
        WORD* translation = nullptr;
        ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&translation), &len));
        ASSERT_EQ(len, 4u);
        EXPECT_EQ(translation[0], 0x0804);  // Chinese (Simplified, China)
        EXPECT_EQ(translation[1], 1200);    // texts in UTF-16

        for (const Text& t : texts) {
            SCOPED_TRACE(t.key);
            std::string sub = std::string("\\StringFileInfo\\080404B0\\") + t.key;
            char* value = nullptr;
            ASSERT_TRUE(
                VerQueryValueA(data.data(), sub.c_str(), reinterpret_cast<void**>(&value), &len));
            EXPECT_STREQ(value, t.ansi);
        }

        // The stored UTF-16 texts themselves, whatever the reader's code page.
        std::wstring widePath(path.begin(), path.end());
        size = GetFileVersionInfoSizeW(widePath.c_str(), &ignored);
        std::vector<char> wideData(size);
        ASSERT_TRUE(GetFileVersionInfoW(widePath.c_str(), 0, size, wideData.data()));
        for (const Text& t : texts) {
            SCOPED_TRACE(t.key);
            std::string key(t.key);
            std::wstring sub =
                L"\\StringFileInfo\\080404B0\\" + std::wstring(key.begin(), key.end());
            wchar_t* value = nullptr;
            ASSERT_TRUE(VerQueryValueW(wideData.data(), sub.c_str(),
                                       reinterpret_cast<void**>(&value), &len));
            EXPECT_EQ(std::wstring(value), std::wstring(t.wide));
        }
    }
}

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

TEST(IconResource, HoldsTheFourSizesAndEachDrawsAFolderOnATransparentGround) {
    const int sizes[] = {16, 32, 48, 256};
    for (const std::string& path : programs()) {
        SCOPED_TRACE(path);
        ResourceModule res(path);
        ASSERT_NE(res.module, nullptr) << GetLastError();

        // What the window classes and Explorer ask for.
        HICON icon = LoadIconA(res.module, MAKEINTRESOURCEA(QV_IDI_PROGRAM));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(bitmapSize(icon).cx, GetSystemMetrics(SM_CXICON));

        HRSRC group = FindResourceA(res.module, MAKEINTRESOURCEA(QV_IDI_PROGRAM),
                                    reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
        ASSERT_NE(group, nullptr);
        auto* dir = static_cast<GroupIconHeader*>(LockResource(LoadResource(res.module, group)));
        ASSERT_NE(dir, nullptr);
        EXPECT_EQ(dir->type, 1);
        ASSERT_EQ(dir->count, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dir->entries[i].width, sizes[i] & 0xFF) << i;  // 0 stands for 256
            EXPECT_EQ(dir->entries[i].bitCount, 32) << i;
            EXPECT_EQ(dir->entries[i].planes, 1) << i;
        }

        for (int n : sizes) {
            SCOPED_TRACE(n);
            // The image the shell picks for this size from the group.
            int id = LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(dir), TRUE, n, n,
                                                 LR_DEFAULTCOLOR);
            HRSRC image =
                FindResourceA(res.module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_ICON));
            ASSERT_NE(image, nullptr);
            HICON sized = CreateIconFromResourceEx(
                static_cast<PBYTE>(LockResource(LoadResource(res.module, image))),
                SizeofResource(res.module, image), TRUE, 0x00030000, n, n, LR_DEFAULTCOLOR);
            ASSERT_NE(sized, nullptr);
            EXPECT_EQ(bitmapSize(sized).cx, n);
            EXPECT_EQ(bitmapSize(sized).cy, n);
            std::vector<DWORD> px = drawnOnWhite(sized, n);
            ASSERT_EQ(px.size(), static_cast<size_t>(n * n));
            EXPECT_EQ(px[0], 0xFFFFFFu) << "the top left corner is transparent";
            EXPECT_EQ(px[n * n - 1], 0xFFFFFFu) << "the bottom right corner is transparent";
            // Amber of the folder's front at the left, a third of the way up.
            DWORD front = px[(n * 2 / 3) * n + n / 6];
            EXPECT_GT((front >> 16) & 0xFF, 0xC0u) << std::hex << front;
            EXPECT_LT(front & 0xFF, 0x80u) << std::hex << front;
            DestroyIcon(sized);

            // LoadImage, as for a window's caption and task bar button.
            HICON loaded = static_cast<HICON>(
                LoadImageA(res.module, MAKEINTRESOURCEA(QV_IDI_PROGRAM), IMAGE_ICON, n, n, 0));
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(bitmapSize(loaded).cx, n);
            DestroyIcon(loaded);
        }
    }
}

// EnumResourceNamesA's callback (stdcall, also in the 32-bit build): collects
// the names (numbers) into a vector.
BOOL CALLBACK collectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR list) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(list)->push_back(reinterpret_cast<ULONG_PTR>(name));
    return TRUE;
}

TEST(ManifestResource, IsTheOnlyManifestAndDeclaresWhatTheProgramNeeds) {
    const char* supportedOs[] = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    for (const std::string& path : programs()) {
        SCOPED_TRACE(path);
        ResourceModule res(path);
        ASSERT_NE(res.module, nullptr);

        // One manifest, number 1 (CREATEPROCESS_MANIFEST_RESOURCE_ID): no second
        // one from the tool chain that Windows would pick instead.
        std::vector<ULONG_PTR> names;
        EnumResourceNamesA(res.module, reinterpret_cast<LPCSTR>(RT_MANIFEST), collectName,
                           reinterpret_cast<LONG_PTR>(&names));
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], 1u);

        HRSRC found =
            FindResourceA(res.module, MAKEINTRESOURCEA(1), reinterpret_cast<LPCSTR>(RT_MANIFEST));
        ASSERT_NE(found, nullptr);
        std::string text(static_cast<const char*>(LockResource(LoadResource(res.module, found))),
                         SizeofResource(res.module, found));
        // What it declares, without its comments.
        for (size_t at; (at = text.find("<!--")) != std::string::npos;) {
            size_t end = text.find("-->", at);
            ASSERT_NE(end, std::string::npos);
            text.erase(at, end + 3 - at);
        }
        EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
        for (const char* id : supportedOs) EXPECT_NE(text.find(id), std::string::npos) << id;
        EXPECT_EQ(text.find("Common-Controls"), std::string::npos) << "common controls 5";

        // The activation context Windows makes from it at start: the manifest
        // parses, and the settings read back as declared.
        ACTCTXA actx = {};
        actx.cbSize = sizeof(actx);
        actx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        actx.lpSource = path.c_str();
        actx.lpResourceName = MAKEINTRESOURCEA(1);
        HANDLE context = CreateActCtxA(&actx);
        ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
        struct Setting {
            const wchar_t* ns;
            const wchar_t* name;
            const wchar_t* value;
        } settings[] = {
            {L"http://schemas.microsoft.com/SMI/2019/WindowsSettings", L"activeCodePage", L"zh-CN"},
            {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"false"},
            {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness", L"unaware"},
        };
        for (const Setting& s : settings) {
            wchar_t value[64] = {};
            SIZE_T written = 0;
            EXPECT_TRUE(QueryActCtxSettingsW(0, context, s.ns, s.name, value, 64, &written))
                << GetLastError();
            EXPECT_STREQ(value, s.value);
        }
        ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
        EXPECT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext,
                                 &level, sizeof(level), nullptr));
        EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
        EXPECT_FALSE(level.UiAccess);
        // The supported systems as Windows lists them (each element's size
        // differs between versions; the identifiers are looked for as bytes).
        std::vector<char> compat(4096);
        SIZE_T got = 0;
        EXPECT_TRUE(QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                                 compat.data(), compat.size(), &got));
        EXPECT_EQ(*reinterpret_cast<DWORD*>(compat.data()), 4u);
        const GUID ids[] = {
            {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}},
            {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}},
            {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}},
            {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}},
        };
        for (const GUID& id : ids) {
            bool listed = false;
            for (size_t at = 4; at + sizeof(GUID) <= got && !listed; ++at)
                listed = std::memcmp(compat.data() + at, &id, sizeof(GUID)) == 0;
            EXPECT_TRUE(listed) << std::hex << id.Data1;
        }
        ReleaseActCtx(context);
    }
}

TEST(WindowClassIcon, IsTheProgramsIconInBothSizesAndTheStandardOneWithoutIt) {
    ResourceModule res(programs()[0]);
    ASSERT_NE(res.module, nullptr);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(res.module);
    const char* name = "QvReleaseIconCheck";
    qv::registerWindowClass(instance, name, DefWindowProcA);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExA(instance, name, &wc));
    // The caption shows the small icon, the task switcher the large one.
    EXPECT_EQ(bitmapSize(wc.hIcon).cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(bitmapSize(wc.hIconSm).cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_NE(wc.hIcon, LoadIcon(nullptr, IDI_APPLICATION));
    std::vector<DWORD> fromClass = drawnOnWhite(wc.hIconSm, GetSystemMetrics(SM_CXSMICON));
    HICON own = static_cast<HICON>(LoadImageA(res.module, MAKEINTRESOURCEA(QV_IDI_PROGRAM),
                                              IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), 0));
    EXPECT_EQ(fromClass, drawnOnWhite(own, GetSystemMetrics(SM_CXSMICON)));
    DestroyIcon(own);
    UnregisterClassA(name, instance);

    // This test program has no icon of its own: the standard one.
    HINSTANCE self = GetModuleHandleA(nullptr);
    qv::registerWindowClass(self, name, DefWindowProcA);
    ASSERT_TRUE(GetClassInfoExA(self, name, &wc));
    EXPECT_EQ(wc.hIcon, LoadIcon(nullptr, IDI_APPLICATION));
    UnregisterClassA(name, self);
}

}  // namespace

// Shared by the benchmarks: a timer, the tree of 100,000 files in 1,000 folders
// and the bare FindFirstFileA/FindNextFileA walk they are measured against.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_output_win.h"

namespace qvbench {


constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

inline double now() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

inline void makeTree(const std::string& root) {
    std::string stamp = root + "\\.complete";
    if (GetFileAttributesA(stamp.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    qvbench::print("making the tree in %s ...\n", root.c_str());
    CreateDirectoryA(root.c_str(), nullptr);
    for (int d = 0; d < kFolders; ++d) {
        // Ten top folders of a hundred subfolders: a tree, not one flat level.
        std::string top = root + "\\g" + std::to_string(d / 100);
        CreateDirectoryA(top.c_str(), nullptr);
        std::string folder = top + "\\folder" + std::to_string(d);
        CreateDirectoryA(folder.c_str(), nullptr);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            std::string file = folder + "\\file" + std::to_string(f) + ".dat";
            HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    HANDLE h = CreateFileA(stamp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(h);
}

// The least a walker must do: enumerate every folder and keep every full path.
inline void bareWalk(const std::string& prefix, std::vector<std::string>& out) {
    WIN32_FIND_DATAA e;
    HANDLE h = FindFirstFileA((prefix + "*.*").c_str(), &e);
    if (h == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> dirs;
    do {
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (std::strcmp(e.cFileName, ".") && std::strcmp(e.cFileName, "..")) {
                dirs.push_back(prefix + e.cFileName + "\\");
            }
        } else {
            out.push_back(prefix + e.cFileName);
        }
    } while (FindNextFileA(h, &e));
    FindClose(h);
    for (const std::string& d : dirs) bareWalk(d, out);
}


}  // namespace qvbench

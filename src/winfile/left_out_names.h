// Names the file system holds that code page 936 cannot spell (한국어.txt,
// smile😀.txt, Döc.txt): the program leaves such entries out of every list and
// every file operation, since no byte string of its own names them, and counts
// them here to tell the user. Portable; shown by winui/left_out_names_win.h.
#pragma once

#include <cstddef>
#include <string>

#include "base/text936.h"

namespace qv {

class LeftOutNames {
public:
    // How many names the report lists; the rest are only counted.
    static constexpr size_t kShownNames = 5;

    // `shown` is the name as far as code page 936 can show it ("?" for the rest).
    void addFile(const std::string& shown) { add(shown, files_); }
    void addFolder(const std::string& shown) { add(shown, folders_); }

    size_t files() const { return files_; }
    size_t folders() const { return folders_; }
    bool empty() const { return files_ == 0 && folders_ == 0; }
    const TextList& shown() const { return shown_; }

    // The report: "有 3 个文件和 1 个文件夹的名称含有本程序无法显示的字符，未被列出："
    // (the part without entries left out), then one shown name a line, then
    // "……" when more were left out than are shown. Lines end in CR LF but the last.
    std::string message() const;

private:
    void add(const std::string& shown, size_t& counter);

    size_t files_ = 0;
    size_t folders_ = 0;
    TextList shown_;
};

}  // namespace qv

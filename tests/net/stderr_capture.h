// Captures what the program writes to the standard error stream while an
// object of this class lives, through a file in a scratch folder.
#pragma once

#include <io.h>

#include <cstdio>
#include <string>

#include "base/unique_handle.h"
#include "tests/support/test_files.h"

namespace net_test {

class StderrCapture {
public:
    StderrCapture() : path_(scratch_ / L"stderr.txt") {
        std::fflush(stderr);
        saved_ = ::_dup(::_fileno(stderr));
        const base::unique_file file(::_wfopen(path_.c_str(), L"wb"));
        if (file) ::_dup2(::_fileno(file.get()), ::_fileno(stderr));
    }
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture and returns everything written.
    std::string Finish() {
        Restore();
        std::string text;
        testing_support::ReadBytes(path_, text);
        return text;
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::_dup2(saved_, ::_fileno(stderr));
        ::_close(saved_);
        saved_ = -1;
    }

    testing_support::ScratchDir scratch_{L"stderr"};
    std::wstring path_;
    int saved_ = -1;
};

}  // namespace net_test

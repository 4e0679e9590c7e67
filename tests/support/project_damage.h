// Damaged projects, one fault at a time, for the readers of both kinds of
// project (clustering ".zmg", class-marker ".zmp"): a good project's first
// `from` becomes `to`.  Each must be refused with one message -- "Unable to
// open Project", the file and the fault -- and leave what was loaded as it
// was.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace zm_project_test {

struct damage {
    const char* what;
    std::string from, to;
    const char* why;   // the fault, as the message says it
    bool cut = false;  // the file ends right after `to`
};

// What the read of one damaged project did.
struct reading {
    std::string path;                   // the file read
    bool refused = false;               // the reader's answer
    std::vector<std::string> messages;  // what the host was told
};

// Each damage applied alone to `good` and given to `read(text, r)`, which
// writes the text, reads it and fills `r`; `unchanged()` then checks that
// the refused read changed nothing.
template <class Read, class Unchanged>
void expectrefused(const std::string& good, std::span<const damage> damages, Read read, Unchanged unchanged) {
    for (const damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string text = good;
        const size_t at = text.find(d.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, d.from.size(), d.to);
        if (d.cut) text.erase(at + d.to.size());
        reading r;
        read(text, r);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.messages, std::vector<std::string>{"Unable to open Project\n" + r.path + "\n" + d.why});
        unchanged();
    }
}

}  // namespace zm_project_test

#include "engine/core/input_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "tests/support/model_host.h"

using zm_model_test::recordinghost;
using zm_model_test::tempfolder;

// Only a regular file is opened; a FIFO without a writer, a device and a
// folder are refused at once, with a line in the log naming the path.
TEST(InputFile, OnlyRegularFilesAreOpened) {
    tempfolder dir;
    const std::string file = dir.write("plain.txt", "abc");
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        int err;  // 0: opened
    } cases[] = {
        {file, 0},
        {fifo, EINVAL},
        {"/dev/urandom", EINVAL},
        {"/dev/null", EINVAL},
        {dir.path(), EINVAL},
        {dir.path() + "/missing", ENOENT},
    };
    for (const auto& c : cases) {
        recordinghost host;
        errno = 0;
        FILE* f = openinputfile(c.path.c_str());
        if (c.err == 0) {
            ASSERT_NE(f, nullptr) << c.path;
            char text[8] = {};
            EXPECT_EQ(std::fread(text, 1, sizeof text, f), 3u);
            EXPECT_STREQ(text, "abc");
            std::fclose(f);
            EXPECT_TRUE(host.console.empty());
            continue;
        }
        EXPECT_EQ(f, nullptr) << c.path;
        if (f) std::fclose(f);
        EXPECT_EQ(errno, c.err) << c.path;
        if (c.err == EINVAL) {
            EXPECT_TRUE(host.printed(c.path + " is not a regular file: not read.\n")) << c.path;
        }
    }
    EXPECT_EQ(openinputfile(nullptr), nullptr);
}

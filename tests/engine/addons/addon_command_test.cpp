/*
 * Checks how ExtAddOns turns an add-on's strings into an argument list, prepares a private folder
 * for a run and reads the program's output back. The fixture gives each test its own host,
 * temporary folder and registry. CommandLine leaves its words in registry.commandline and returns
 * true when it refuses the add-on. OutputPath and ReadOutput work on the run that PrepareRun set
 * up, so that call comes first. The host collects the messages and console text that the tests
 * compare.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/addons/addon_registry.h"
#include "tests/support/model_host.h"
#include "tests/support/test_host.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::tempfolder;
using words = std::vector<std::string>;

class AddOnCommandTest : public ::testing::Test {
protected:
    // Order matters: registry is built from f.path(), and members are destroyed in reverse, so it
    // goes before the folder it lies in.
    zm_test::test_host host;
    tempfolder f;
    ExtAddOns registry{f.path() + "/AddOns"};

    OneAddOn native(const std::string& parameters) {
        OneAddOn a;
        a.valid = 1;
        a.executable = "$ZMEXTHOME\\bin\\tool";
        a.parameters = parameters;
        return a;
    }
};

TEST_F(AddOnCommandTest, ParametersBecomeWordsWithTheInputPathInsideItsWord) {
    const std::string t = "/tmp/a b/\"q\"/$x";  // blanks, quotes and '$' stay one argument
    const std::string home = registry.folder;
    struct wordcase {
        const char* parameters;
        words expected;
    };
    // Two blanks give no empty word, but a pair of quotes with nothing between them does. Quotes
    // inside a word just group, so x"y z"w is the single word xy zw. The backslash in a\b stays,
    // as it neither escapes nor separates.
    const std::vector<wordcase> cases{
        {"", {}},
        {"-o $ZMEXTAPPTMP", {"-o", t}},
        {"-o  \"$ZMEXTAPPTMP\"", {"-o", t}},
        {"--in=$ZMEXTZMTMP.csv", {"--in=" + t + ".csv"}},
        {"\"a b\" c", {"a b", "c"}},
        {"$ZMEXTAPPTMP $ZMEXTZMTMP", {t, t}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"a\\b c/d", {"a\\b", "c/d"}},
    };
    for (const wordcase& c : cases) {
        SCOPED_TRACE(c.parameters);
        OneAddOn a = native(c.parameters);
        a.inputfilepath = t;
        ASSERT_FALSE(registry.CommandLine(a));
        // The separator after the home macro is taken away, the later backslash stays:
        // $ZMEXTHOME\bin\tool becomes the folder followed by bin\tool.
        words expected{home + "bin\\tool"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(registry.commandline, expected);
        // In these cases "$ZMEXT" begins just the two file macros, so finding it tells whether the
        // flag should be set.
        EXPECT_EQ(a.commandnamesinput != 0, std::string(c.parameters).find("$ZMEXT") != std::string::npos);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AddOnCommandTest, UnbalancedQuotesRunNothing) {
    // The cases hold one, one and three quotes, so one is left open in each. The command line must
    // end up empty, leaving nothing to run.
    for (const char* p : {"\"abc", "-o $ZMEXTAPPTMP\"", "a \"b\" \"c"}) {
        SCOPED_TRACE(p);
        host.messages.clear();
        OneAddOn a = native(p);
        EXPECT_TRUE(registry.CommandLine(a));
        EXPECT_TRUE(registry.commandline.empty());
        EXPECT_EQ(host.messages, words{"Disbalanced double-quotes in parameters."});
    }
}

TEST_F(AddOnCommandTest, TheHomeMacroCountsOnlyAtTheStart) {
    const std::string home = registry.folder;
    EXPECT_EQ(registry.ExpandHome("$ZMEXTHOME/x"), home + "x");
    EXPECT_EQ(registry.ExpandHome("$ZMEXTHOME\\x"), home + "x");
    EXPECT_EQ(registry.ExpandHome("$ZMEXTHOME"), home);
    EXPECT_EQ(registry.ExpandHome("/opt/$ZMEXTHOME/x"), "/opt/$ZMEXTHOME/x");
    OneAddOn invalid = native("");
    invalid.valid = 0;
    EXPECT_TRUE(registry.CommandLine(invalid));
}

TEST_F(AddOnCommandTest, JavaAddOnsRunTheJavaProgramFromThePath) {
    const std::string home = registry.folder;
    std::filesystem::create_directories(home + "lib");
    struct javacase {
        uint8_t userdir;
        const char* classpath;
        const char* parameters;
        const char* javaparameters;
        words expected;
    };
    // The order is user.dir, class path, parameters, class name, javaparameters: parameters go to
    // the Java program itself, javaparameters to the class. The ';' between class path entries
    // becomes ':'. The fourth case sets userdir without a class path and gets no -Duser.dir.
    const std::vector<javacase> cases{
        {0, "", "", "", {"java", "Main"}},
        {0, "$ZMEXTHOME/lib;extra.jar", "", "", {"java", "-cp", home + "lib:extra.jar", "Main"}},
        {1, "$ZMEXTHOME/lib", "", "", {"java", "-Duser.dir=" + home + "lib", "-cp", home + "lib", "Main"}},
        {1, "", "-Xmx1g", "", {"java", "-Xmx1g", "Main"}},
        {0, "/cp", "-ea", "one \"two three\"", {"java", "-cp", "/cp", "-ea", "Main", "one", "two three"}},
        {1, "$ZMEXTHOME/lib", "-ea", "-v", {"java", "-Duser.dir=" + home + "lib", "-cp", home + "lib", "-ea", "Main", "-v"}},
    };
    for (const javacase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.userdir) << " " << c.classpath << " " << c.javaparameters);
        OneAddOn a;
        a.valid = a.java = 1;
        a.forceuserdir = c.userdir;
        a.classpath = c.classpath;
        a.executable = "Main";
        a.parameters = c.parameters;
        a.javaparameters = c.javaparameters;
        ASSERT_FALSE(registry.CommandLine(a));
        EXPECT_EQ(registry.commandline, c.expected);
    }
}

TEST_F(AddOnCommandTest, APreparedRunHasItsOwnPrivateFolder) {
    OneAddOn a = native("$ZMEXTAPPTMP");
    EXPECT_EQ(registry.PrepareRun(a), 0);
    // The registry points at the add-on itself, so the object has to live as long as its run.
    EXPECT_EQ(registry.selected, &a);
    EXPECT_EQ(a.tasknumber, 1);
    // No input, but the command names the file: an empty one is made for
    // the program to write its output into.
    ASSERT_FALSE(a.inputfilepath.empty());
    EXPECT_EQ(std::filesystem::path(a.inputfilepath).parent_path().string(), registry.runfolder);
    EXPECT_EQ(std::filesystem::path(a.inputfilepath).filename().string().substr(0, 3), "ZM_");
    // The mask leaves the nine permission bits, which must equal 0700: no access for group or
    // others.
    EXPECT_EQ(std::filesystem::status(registry.runfolder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(registry.OutputPath(), registry.runfolder + "/output.txt");
    const std::string first = registry.runfolder;

    // This command names no file, so none is made for it. Preparing the second run also removes
    // the first one's folder, and EndRun clears the path.
    OneAddOn b = native("-x");
    EXPECT_EQ(registry.PrepareRun(b), 0);
    EXPECT_TRUE(b.inputfilepath.empty());
    EXPECT_EQ(b.tasknumber, 2);
    EXPECT_NE(registry.runfolder, first);
    EXPECT_FALSE(std::filesystem::exists(first));
    registry.EndRun();
    EXPECT_TRUE(registry.runfolder.empty());
}

TEST_F(AddOnCommandTest, TheOutputIsReadWholeAndDeleted) {
    // 1 is returned while no run is prepared; below, 2 stands for a missing output and 0 for one
    // that was read.
    EXPECT_EQ(registry.ReadOutput(), 1);
    OneAddOn a = native("-x");
    a.hasoutput = 1;
    ASSERT_EQ(registry.PrepareRun(a), 0);
    const std::string path = registry.OutputPath();
    registry.outputtext = "before";
    EXPECT_EQ(registry.ReadOutput(), 2);
    EXPECT_EQ(host.console.back().find("Output \"" + path + "\" not found.\n") != std::string::npos, true);
    EXPECT_EQ(registry.outputtext, "before");
    // The texts hold 0, 6 and 70005 bytes, the last being longer than 65536. The carriage return
    // must come back unchanged. Each read deletes the file, so the loop writes it anew.
    for (const std::string& text : {std::string(), std::string("short\n"), std::string(70000, 'z') + "\r\nend"}) {
        SCOPED_TRACE(text.size());
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        EXPECT_EQ(registry.ReadOutput(), 0);
        EXPECT_EQ(registry.outputtext, text);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A command that names its input file has it rewritten as its output.
    OneAddOn b = native("$ZMEXTZMTMP");
    b.hasoutput = 1;
    ASSERT_EQ(registry.PrepareRun(b), 0);
    std::FILE* out = std::fopen(b.inputfilepath.c_str(), "wb");
    std::fputs("rewritten", out);
    std::fclose(out);
    EXPECT_EQ(registry.ReadOutput(), 0);
    EXPECT_EQ(registry.outputtext, "rewritten");
}

// An output that is no regular file (a pipe would be read for ever) or that
// holds more than the stated size is refused with a message and not read;
// the output text keeps what it held.
TEST_F(AddOnCommandTest, AnOutputThatIsNoFileOrTooLargeIsRefused) {
    OneAddOn a = native("-x");
    a.hasoutput = 1;
    ASSERT_EQ(registry.PrepareRun(a), 0);
    const std::string path = registry.OutputPath();
    struct outputcase {
        const char* what;
        std::string message;
    };
    const std::vector<outputcase> cases{
        {"pipe", "The add-on's output " + path + " is not a regular file; it is not read."},
        {"sparse file one byte above the bound",
         "The add-on's output " + path + " holds 1073741825 bytes, more than the 1024 MB an output may hold;\n"
         "it is not read."},
    };
    for (const outputcase& c : cases) {
        SCOPED_TRACE(c.what);
        // mkfifo fails if the path exists; removing a missing file is no error, so the first round
        // passes too.
        std::filesystem::remove(path);
        if (std::string(c.what) == "pipe") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            std::fclose(out);
            // Extends the empty file without writing data, so on a file system with sparse files a
            // length of 1024 * 1024 * 1024 + 1 = 1073741825 takes hardly any space.
            ASSERT_EQ(::truncate(path.c_str(), off_t(ExtAddOns::maxoutputbytes) + 1), 0);
        }
        host.messages.clear();
        registry.outputtext = "before";
        EXPECT_EQ(registry.ReadOutput(), 2);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(registry.outputtext, "before");
    }
    std::filesystem::remove(path);
}

}  // namespace

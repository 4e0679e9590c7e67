// Saving exports: a solution file is complete or not there at all, and a
// failed save leaves the old file as it was.
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "ga_testkit.h"

namespace {

using namespace gatest;
namespace fs = std::filesystem;

class savingindi : public testindi {
public:
    // The switch and the record are static because the population makes its own objects through
    // newobject; one setting then reaches whichever of them does the writing.
    static inline bool fail = false;
    static inline std::vector<std::string> after;
    individual* newobject() override { return new savingindi(); }
    // The line is written before the result is returned, so a failing save has already produced
    // output. That is what makes the checks for an untouched old file meaningful.
    bool savesolution(FILE* f) override {
        std::fprintf(f, "solution %s\n", bits().c_str());
        return !fail;
    }
    void aftersavesolution(const char* path) override { after.emplace_back(path); }
};

// Each test gets an empty folder of its own and a loaded population of 4 savingindi members
// without slaves.
class SavingExports : public enginetest {
protected:
    void SetUp() override {
        enginetest::SetUp();
        savingindi::fail = false;
        savingindi::after.clear();
        // The process number keeps test programs running side by side apart, and remove_all clears
        // what an earlier process with the same number may have left.
        dir = fs::temp_directory_path() / ("kv_saving_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The world must come after the base SetUp, because resetengine would put back the thread
        // settings that worldof makes. The three pointers below are borrowed from it and end with
        // it.
        loaded = std::make_unique<worldof<savingindi>>(4, 1);
        inst = loaded->inst;
        master = loaded->master;
        pop = loaded->pop;
    }
    void TearDown() override {
        loaded.reset();
        fs::remove_all(dir);
        enginetest::TearDown();
    }
    // A file that cannot be opened reads as empty text, so existence has to be checked separately,
    // as filecount does.
    static std::string content(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts folders as well as files directly under dir, so a temporary file left beside the
    // target would show.
    size_t filecount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
    std::unique_ptr<worldof<savingindi>> loaded;
    testinst* inst;
    savingindi* master;
    population* pop;
};

TEST_F(SavingExports, ASolutionIsWrittenAndMarkedSaved) {
    const std::string path = (dir / "best.txt").string();
    pop->generation = 17;
    // The abort flag is raised first to show that a save lowers it and is not stopped by it.
    abortflag = 1;
    EXPECT_EQ(savesolution(path.c_str()), 1);
    EXPECT_EQ(abortflag.load(), 0);
    EXPECT_EQ(content(path), "solution " + master->bits() + "\n");
    EXPECT_EQ(pop->gensaved, 17);
    EXPECT_EQ(savingindi::after, std::vector<std::string>{path});
    EXPECT_EQ(filecount(), 1u);
}

TEST_F(SavingExports, AFailedWriterLeavesTheOldFileAndNoOtherBehind) {
    const fs::path path = dir / "best.txt";
    // The unnamed stream closes at the end of this statement, so the old text is on disk before
    // the save starts.
    std::ofstream(path) << "old project\n";
    savingindi::fail = true;
    EXPECT_EQ(savesolution(path.c_str()), 0);
    EXPECT_EQ(content(path), "old project\n");
    EXPECT_EQ(filecount(), 1u);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Can't write the solution to\n" + path.string() + ":\nthe result could not be written."});
    EXPECT_EQ(pop->gensaved, -1);
    EXPECT_TRUE(savingindi::after.empty());

    // The same failure without an old file: no new one may appear, not even an incomplete one.
    fs::remove(path);
    EXPECT_EQ(savesolution(path.c_str()), 0);
    EXPECT_EQ(filecount(), 0u);
}

TEST_F(SavingExports, AnUnwritableFolderIsReported) {
    const std::string path = (dir / "missing" / "best.txt").string();
    EXPECT_EQ(savesolution(path.c_str()), 0);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Can't open \"" + path + "\" for writing: No such file or directory."});
    // A folder where the file should be: the path and the system's reason.
    host.messages.clear();
    fs::create_directories(dir / "folder");
    const std::string folder = (dir / "folder").string();
    EXPECT_EQ(savesolution(folder.c_str()), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't open \"" + folder + "\" for writing: Is a directory."});
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    // A null path is reported as an empty name, without a system reason.
    EXPECT_EQ(savesolution(nullptr), 0);
    EXPECT_EQ(host.messages.back(), "Can't open \"\" for writing.");
}

TEST_F(SavingExports, AMemberIsSavedByRankWithoutMarkingTheResultsSaved) {
    // Ranks count from 1, so rank 1 is rankorder[0]; the order has to be built before it is read
    // below.
    pop->rankmembers();
    const std::string path = (dir / "member.txt").string();
    pop->generation = 9;
    EXPECT_EQ(savesolindi(1, path.c_str()), 1);
    auto* top = static_cast<savingindi*>(pop->member(pop->rankorder[0]));
    EXPECT_EQ(content(path), "solution " + top->bits() + "\n");
    EXPECT_EQ(pop->gensaved, -1);
    EXPECT_TRUE(savingindi::after.empty());

    // Rank 0 is the case that does mark the results saved, moving gensaved from -1 to 9. Neither
    // case calls aftersavesolution. With 4 members the accepted ranks are 0 to 4.
    EXPECT_EQ(savesolindi(0, path.c_str()), 1);
    EXPECT_EQ(pop->gensaved, 9);
    EXPECT_TRUE(savingindi::after.empty());

    EXPECT_EQ(savesolindi(5, path.c_str()), 0);  // only 4 members
    EXPECT_EQ(savesolindi(-1, path.c_str()), 0);
}

TEST_F(SavingExports, PopulationsAreNeitherSavedNorLoaded) {
    displayenabled = 1;
    EXPECT_EQ(savepopulation("pop.pop"), 0);
    EXPECT_EQ(loadpopulation("pop.pop"), 0);
    EXPECT_EQ(displayenabled.load(), 1);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Tried to save population\nto pop.pop",
                                                        "Tried to load population\nfrom pop.pop"}));
    EXPECT_EQ(filecount(), 0u);
}

TEST_F(SavingExports, TheBaseIndividualOffersNoFilterAndTheBaseInstanceNoSave) {
    // savingindi overrides neither the filter nor the two questions before a save, so the defaults
    // answer here: no filter, and yes to both.
    EXPECT_EQ(getsavefilefilter(), nullptr);
    EXPECT_EQ(saveinstance((dir / "data.csv").c_str()), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Procedure not defined. "});
    EXPECT_EQ(beforesavesolution(), 1);
    EXPECT_EQ(beforesavesolutionGUIthread(), 1);
}

}  // namespace

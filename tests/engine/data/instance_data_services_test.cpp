/*
 * Checks how a chipinstance moves expression data in and out: the save-data menu, records from an
 * outside caller, the binary image, and the work buffers sized from the data. The instance holds
 * the object count, while genes and experiment names live in the global curmatrix, so a test that
 * fills one by hand has to set the other to match. The host plays the user: it answers menus from
 * a prepared list and keeps what was printed or reported for later checks. Several services are
 * replaceable function hooks, which the tests set before the call that uses them.
 */
#include "engine/data/instance_data_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/chip_host.h"
#include "engine/core/engine_random.h"
#include "engine/data/chipinstance.h"
#include "engine/data/dataset_reader.h"

namespace {

using zm_model_test::chiphost;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

// A gap in a profile. The text exports show it as an empty field, and its square counts as 0.
constexpr float M = kv_missing;

struct DataServices : ::testing::Test {
    chiphost host;
    chipinstance inst;
    tempfolder dir;

    // Two genes of three experiments, values as read and working values.
    void smalldataset(bool withcontrol = true) {
        genematrix& m = curmatrix;
        m.nbrmeasures = 3;
        // The bar, the quote and the comma in these texts are there for the export: a quote has to
        // come out doubled inside a quoted CSV field, so T"2 is written as "T""2".
        m.expnames = {"T0|a", "T1", "T\"2"};
        const char* names[2] = {"YAL001C", "say \"hi\""};
        // Read and working values differ in each filled cell, so an export or image that took the
        // wrong array shows up. The gap sits at the same place in both.
        const float orig[2][3] = {{1.5f, M, 3.0f}, {-2.0f, 0.25f, 8.0f}};
        const float work[2][3] = {{-0.5f, M, 0.5f}, {0.125f, -1.0f, 2.0f}};
        for (int i = 0; i < 2; ++i) {
            auto* g = new objdatatype;
            g->name = copytext(names[i]);
            g->description = copytext(i ? "second, with comma" : "first");
            g->origdata = allocvalues(3);
            g->data = allocvalues(3);
            if (withcontrol) g->control = allocvalues(3);
            for (int j = 0; j < 3; ++j) {
                g->origdata[j] = orig[i][j];
                g->data[j] = work[i][j];
                // Control values are 1, 2, 3 by column, which is why the image test expects
                // control[2] to be 3.
                if (withcontrol) g->control[j] = 1.0f + j;
            }
            m.objdata[i] = g;
        }
        // The count is set by hand because no reader ran; it has to equal the number of objdata
        // entries filled above.
        inst.nbrobj = 2;
    }
    // Runs the save menu with `choice`, the zero-based entry to pick, and returns the bytes
    // written. The path goes through an integer argument, so `path` has to outlive the call.
    std::string save(int32_t choice, const std::string& name = "out.txt") {
        host.menuanswers = {choice};
        const std::string path = dir.path() + "/" + name;
        EXPECT_TRUE(inst.saveinstance(reinterpret_cast<intptr_t>(path.c_str()), nullptr));
        return readwhole(path);
    }
};

// ---- save-data menu ----------------------------------------------------------------------

TEST_F(DataServices, TheSaveMenuWritesEachFormat) {
    smalldataset();
    EXPECT_EQ(save(0),
              "ORF,Description,\"T0|a\",\"T1\",\"T\"\"2\"\n"
              "\"YAL001C\",\"first\",-0.500000000,,0.500000000\n"
              "\"say \"\"hi\"\"\",\"second, with comma\",0.125000000,-1.000000000,2.000000000\n");
    // Title and heading come before the entries in the recorded menu, so answer 0 is the third
    // string, and Quit, the eighth, is answer 5.
    EXPECT_EQ(host.menus[0], (std::vector<std::string>{
                                 "Zelmarinth", "Save Data Menu", "All data in comma-delimited CSV",
                                 "All data in tab-delimited TXT", "Raw data in comma-delimited CSV",
                                 "Raw data in tab-delimited TXT", "Group averages as data points, CSV", "Quit"}));
    EXPECT_TRUE(host.printed("Data saved in " + dir.path() + "/out.txt.\n", 0));
    // The tab format has no header line and no quoting, and gives four decimals where the CSV
    // gives nine.
    EXPECT_EQ(save(1),
              "YAL001C\tfirst\t-0.5000\t\t0.5000\n"
              "say \"hi\"\tsecond, with comma\t0.1250\t-1.0000\t2.0000\n");
    // Choices 2 and 3 take origdata instead of the working values: the first cell is 1.5 here and
    // was -0.5 under choice 0.
    EXPECT_EQ(save(2),
              "ORF,Description,\"T0|a\",\"T1\",\"T\"\"2\"\n"
              "\"YAL001C\",\"first\",1.500000000,,3.000000000\n"
              "\"say \"\"hi\"\"\",\"second, with comma\",-2.000000000,0.250000000,8.000000000\n");
    EXPECT_EQ(save(3),
              "YAL001C\tfirst\t1.5000\t\t3.0000\n"
              "say \"hi\"\tsecond, with comma\t-2.0000\t0.2500\t8.0000\n");
}

// The program's own comma-separated export read back by the dataset
// reader gives every name, description and experiment header as it was:
// names are the keys of classification and annotation files.
TEST_F(DataServices, TheCommaExportReadsBackWithEveryNameWhole) {
    smalldataset();
    const std::vector<std::string> names = {"ab\"c", "x,y;z\tw"};
    const std::vector<std::string> descs = {"TFIIIC \"tau\" subunit", "\"quoted\", then; more\tand a tab"};
    for (int i = 0; i < 2; ++i) {
        // Name and description are heap strings owned by the gene and released with free, so the
        // old ones go before the pointers are replaced.
        std::free(curmatrix.objdata[i]->name);
        std::free(curmatrix.objdata[i]->description);
        curmatrix.objdata[i]->name = copytext(names[size_t(i)].c_str());
        curmatrix.objdata[i]->description = copytext(descs[size_t(i)].c_str());
    }
    curmatrix.expnames = {"T0|a", "T\"1\", x;y|b", "T2|c"};
    // 0 and 2 are the two gene exports in CSV, working and raw values; both have to quote texts in
    // the same way.
    for (int32_t choice : {0, 2}) {
        SCOPED_TRACE(choice);
        save(choice, "export.csv");
        // A separate matrix takes the data read back, so curmatrix stays intact for the comparison
        // and for the next choice.
        genematrix back;
        datareadresult result;
        datareadsettings settings;
        ASSERT_TRUE(readexprdata((dir.path() + "/export.csv").c_str(), datasetfile, settings, back, result, nullptr));
        ASSERT_EQ(result.objcount, 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(std::string(back.objdata[i]->name), names[i]);
            EXPECT_EQ(std::string(back.objdata[i]->description), descs[i]);
        }
        EXPECT_EQ(back.expnames, curmatrix.expnames);
    }
    // The tab-separated export has no quoting: a tab in a text is a blank.
    EXPECT_EQ(save(3),
              "ab\"c\tTFIIIC \"tau\" subunit\t1.5000\t\t3.0000\n"
              "x,y;z w\t\"quoted\", then; more and a tab\t-2.0000\t0.2500\t8.0000\n");
}

TEST_F(DataServices, GroupAveragesLeaveOutSingletons) {
    smalldataset();
    // The hook supplies the groups as number, size and averages. Group 0 has size 1 and is left
    // out; the gap in group 3 becomes an empty field, and 1e-5 is written in short form as 1e-05.
    chipservices.bestgroupaverages = [](population*) {
        return std::vector<groupaverage>{{3, 12, {0.5f, M, -1.25f}}, {0, 1, {1, 2, 3}}, {7, 2, {1e-5f, 2, 3}}};
    };
    EXPECT_EQ(save(4),
              "Zelmarinth Cluster,Cluster size,\"T0|a\",\"T1\",\"T\"\"2\"\n"
              "3,12,0.5,,-1.25\n"
              "7,2,1e-05,2,3\n");
    // With nothing but a singleton the file still gets its header line.
    chipservices.bestgroupaverages = [](population*) { return std::vector<groupaverage>{{0, 1, {1, 2, 3}}}; };
    EXPECT_EQ(save(4), "Zelmarinth Cluster,Cluster size,\"T0|a\",\"T1\",\"T\"\"2\"\n");
}

TEST_F(DataServices, QuitWritesNothingAndLeavesTheFile) {
    smalldataset();
    const std::string path = dir.write("keep.csv", "precious");
    // Answer 5 is Quit and -1 lies outside the entries. Both return true, since leaving the menu
    // is no failure, and the file must not be opened for writing before the choice is known, or
    // its content would be lost.
    for (int32_t choice : {5, -1}) {
        host.menuanswers = {choice};
        EXPECT_TRUE(inst.saveinstance(reinterpret_cast<intptr_t>(path.c_str()), nullptr));
        EXPECT_EQ(readwhole(path), "precious");
    }
    const std::string nowhere = dir.path() + "/no/such/folder/x.csv";
    host.menuanswers = {0};
    EXPECT_FALSE(inst.saveinstance(reinterpret_cast<intptr_t>(nowhere.c_str()), nullptr));
    EXPECT_EQ(host.messages.back(), "Can't open " + nowhere + " for writing.");
}

// ---- outside caller ----------------------------------------------------------------------------

extdatatype* record(uint32_t nbrm, const std::vector<std::vector<float>>& rows) {
    // Builds a record as an outside caller would hand it over. The arrays come from calloc, so
    // descriptions stay null and group numbers 0 unless a test sets them; names become E0, E1 and
    // so on.
    auto* ext = new extdatatype;
    ext->nbrmeasures = nbrm;
    ext->nbrobj = ext->capacity = static_cast<uint32_t>(rows.size());
    ext->values = static_cast<float**>(std::calloc(rows.size(), sizeof(float*)));
    ext->names = static_cast<char**>(std::calloc(rows.size(), sizeof(char*)));
    ext->descriptions = static_cast<char**>(std::calloc(rows.size(), sizeof(char*)));
    ext->groupnumbers = static_cast<int32_t*>(std::calloc(rows.size(), sizeof(int32_t)));
    for (size_t i = 0; i < rows.size(); ++i) {
        ext->values[i] = allocvalues(nbrm);
        for (uint32_t j = 0; j < nbrm; ++j) ext->values[i][j] = rows[i][j];
        ext->names[i] = copytext(("E" + std::to_string(i)).c_str());
    }
    return ext;
}

// With two experiments the values are taken over unscaled, and no count array is made. The
// caller's missing mark is translated to the engine's own, and its square is stored as 0 so that
// sums over squares can skip the test for gaps.
TEST_F(DataServices, OutsideDataOfTwoExperimentsKeepTheirValues) {
    extdatatype* ext = record(2, {{3.0f, kv_extmissing}, {-1.0f, 2.0f}});
    ASSERT_TRUE(inst.setdata4ext(reinterpret_cast<intptr_t>(ext)));
    EXPECT_EQ(inst.nbrobj, 2u);
    EXPECT_EQ(curmatrix.nbrmeasures, 2u);
    EXPECT_EQ(curmatrix.unitnormactive, 0);
    const objdatatype& g0 = *curmatrix.objdata[0];
    EXPECT_STREQ(g0.name, "E0");
    EXPECT_EQ(g0.description, nullptr);
    EXPECT_EQ(g0.origdata[0], 3.0f);
    EXPECT_EQ(g0.origdata[1], M);
    EXPECT_EQ(g0.data[0], 3.0f);
    EXPECT_EQ(g0.data[1], M);
    EXPECT_EQ(g0.squares[0], 9.0f);
    EXPECT_EQ(g0.squares[1], 0.0f);
    EXPECT_EQ(g0.control[1], 1.0f);
    EXPECT_EQ(g0.count, nullptr);
    inst.freedata4ext(reinterpret_cast<intptr_t>(ext));
    // A zero handle is accepted and does nothing.
    inst.freedata4ext(0);
}

// From three experiments on, a profile is divided by its length over the values present: 3 and 4
// give length 5, hence 0.6 and 0.8, with 0.64 as the last square. Count is 1 where a value exists
// and 0 at a gap.
TEST_F(DataServices, OutsideDataOfThreeExperimentsAreScaledToLengthOne) {
    extdatatype* ext = record(3, {{3.0f, kv_extmissing, 4.0f}, {0.0f, 0.0f, kv_extmissing}});
    ASSERT_TRUE(inst.setdata4ext(reinterpret_cast<intptr_t>(ext)));
    EXPECT_EQ(curmatrix.unitnormactive, 1);
    const objdatatype& g0 = *curmatrix.objdata[0];
    EXPECT_FLOAT_EQ(g0.data[0], 0.6f);
    EXPECT_EQ(g0.data[1], M);
    EXPECT_FLOAT_EQ(g0.data[2], 0.8f);
    EXPECT_FLOAT_EQ(g0.squares[2], 0.64f);
    EXPECT_EQ((std::vector<int32_t>{g0.count[0], g0.count[1], g0.count[2]}), (std::vector<int32_t>{1, 0, 1}));
    // A profile without length stays as it is instead of becoming NaN.
    const objdatatype& g1 = *curmatrix.objdata[1];
    EXPECT_EQ(g1.data[0], 0.0f);
    EXPECT_FALSE(std::isnan(g1.data[1]));
    freeextdata(ext);

    // 512 experiments are refused with a message. The record has no rows, so no value array has to
    // be allocated for it.
    extdatatype* bad = record(512, {});
    EXPECT_FALSE(inst.setdata4ext(reinterpret_cast<intptr_t>(bad)));
    EXPECT_EQ(host.messages.back(), "Can't take 0 objects of 512 values.");
    freeextdata(bad);
    EXPECT_FALSE(inst.setdata4ext(0));
}

TEST_F(DataServices, SyntheticOutsideDataAreTwentyFiveClustersAndNoise) {
    // The pinned values and the printed instance number below depend on this seed and on the order
    // in which random numbers are drawn; an extra draw in the generator changes them.
    setrandseed(12345);
    auto* ext = reinterpret_cast<extdatatype*>(inst.randinstance4ext());
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->nbrobj, 2500u);
    EXPECT_EQ(ext->nbrmeasures, 2u);
    EXPECT_STREQ(ext->names[0], "ExtObj 0");
    EXPECT_STREQ(ext->descriptions[2499], "ExtObj 2499");
    EXPECT_EQ(ext->values[0][0], 414.0f);
    EXPECT_EQ(ext->values[0][1], 111.0f);
    EXPECT_NEAR(ext->values[500][0], 194.80377853984731, 1e-3);
    EXPECT_TRUE(host.printed("Random instance -363326807\n", 0));
    EXPECT_EQ(inst.randominstance, 1);
    // The first 500 objects have to lie between 10 and 589 in the first value; object 500, checked
    // above, already has a fractional coordinate.
    for (uint32_t i = 0; i < 500; ++i) ASSERT_TRUE(ext->values[i][0] >= 10.0f && ext->values[i][0] <= 589.0f);
    inst.freedata4ext(reinterpret_cast<intptr_t>(ext));
}

// ---- binary image ----------------------------------------------------------------------------------

struct tmpstream {
    // The temporary file has no name to clean up: it disappears when the destructor closes it.
    FILE* f = std::tmpfile();
    ~tmpstream() {
        if (f) std::fclose(f);
    }
};

TEST_F(DataServices, TheBinaryImageReadsBackWhatWasWritten) {
    smalldataset();
    inst.averagedistance = 0.5f;
    inst.minnormdistance = 0.125f;
    inst.maxnormdistance = 2.0f;
    inst.maxdeviation = 3.0f;
    tmpstream s;
    ASSERT_TRUE(inst.savebinary(s.f));
    // The header takes 26 bytes. A gene follows as length and text of its name, length and text of
    // its description, then 36 bytes for three vectors of three 4-byte floats: 56 bytes for the
    // first, 70 for the second, 152 in total. Squares and counts are not stored, so loading has to
    // work them out again.
    EXPECT_EQ(std::ftell(s.f), long(4 + 4 + 16 + 2 + (4 + 7 + 4 + 5 + 36) + (4 + 8 + 4 + 18 + 36)));
    // Dropping the data first makes sure that what is checked below came from the image.
    inst.freedata();
    std::rewind(s.f);
    ASSERT_TRUE(inst.loadbinary(s.f));
    EXPECT_TRUE(host.printed("Average distance is 0.5. Extreme normalized distances are 0.125 and 2.\n", 0));
    EXPECT_TRUE(host.printed("Maxdeviation is 3.\n", 0x7F007F));
    ASSERT_EQ(inst.nbrobj, 2u);
    EXPECT_EQ(curmatrix.nbrmeasures, 3u);
    EXPECT_EQ(curmatrix.unitnormactive, 1);
    const objdatatype& g1 = *curmatrix.objdata[1];
    EXPECT_STREQ(g1.name, "say \"hi\"");
    EXPECT_STREQ(g1.description, "second, with comma");
    EXPECT_EQ(g1.origdata[2], 8.0f);
    EXPECT_EQ(g1.control[2], 3.0f);
    EXPECT_EQ(g1.data[1], -1.0f);
    EXPECT_EQ(g1.squares[2], 4.0f);
    const objdatatype& g0 = *curmatrix.objdata[0];
    EXPECT_EQ(g0.data[1], M);
    EXPECT_EQ(g0.squares[1], 0.0f);
    EXPECT_EQ((std::vector<int32_t>{g0.count[0], g0.count[1], g0.count[2]}), (std::vector<int32_t>{1, 0, 1}));
}

TEST_F(DataServices, AnImageWithoutControlVectorsLoadsWithoutThem) {
    // The image has to record that control vectors are absent, or the loader would read the
    // following bytes as control values.
    smalldataset(false);
    tmpstream s;
    ASSERT_TRUE(inst.savebinary(s.f));
    inst.freedata();
    std::rewind(s.f);
    ASSERT_TRUE(inst.loadbinary(s.f));
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(curmatrix.objdata[i]->control, nullptr);
    EXPECT_NE(curmatrix.objdata[0]->origdata, nullptr);
}

TEST_F(DataServices, ADamagedImageIsRefusedAndLeavesNoData) {
    smalldataset();
    tmpstream good;
    ASSERT_TRUE(inst.savebinary(good.f));
    const long size = std::ftell(good.f);
    std::rewind(good.f);
    std::string bytes(static_cast<size_t>(size), '\0');
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), good.f), bytes.size());

    // One way to spoil the image: `patch` overwrites bytes at `offset`, then `cut` shortens the
    // result.
    struct damage {
        const char* what;
        size_t offset;
        std::string patch;
        size_t cut;  // bytes kept; 0 all
    };
    // Offset 26 is the first name's length, right after the header, and offset 4 the experiment
    // count, low byte first: 0, 2, 0, 0 is 512. The patches give their length explicitly because a
    // plain literal would end at its first zero byte. Ten bytes end inside the header.
    const damage cases[] = {
        {"huge name length", 26, std::string("\xff\xff\xff\x7f", 4), 0},
        {"experiment count 0", 4, std::string("\0\0\0\0", 4), 0},
        {"experiment count 512", 4, std::string("\0\2\0\0", 4), 0},
        {"truncated values", 0, "", bytes.size() - 3},
        {"truncated header", 0, "", 10},
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::string b = bytes;
        if (!d.patch.empty()) b.replace(d.offset, d.patch.size(), d.patch);
        if (d.cut) b.resize(d.cut);
        tmpstream s;
        std::fwrite(b.data(), 1, b.size(), s.f);
        std::rewind(s.f);
        // Without this the message of the previous case would satisfy the check for this one.
        host.console.clear();
        EXPECT_FALSE(inst.loadbinary(s.f));
        EXPECT_TRUE(host.printed("Damaged data image.\n", 255));
        // In the first round the matrix still holds the small data set, so this also shows that a
        // failed load does not leave the former genes in place.
        EXPECT_EQ(inst.nbrobj, 0u);
        EXPECT_EQ(curmatrix.objdata[0], nullptr);
    }
}

// ---- thread data ------------------------------------------------------------------------------------

TEST_F(DataServices, ThreadWorkBuffersAreMadeForTheObjectCountAndFreed) {
    // The hooks below are lambdas without captures, so their counters have to be static. They are
    // reset on the next line because static values survive a repeated run within one process.
    static int means = 0, caches = 0, freed = 0;
    means = caches = freed = 0;
    threadworkmaker.makemean = [](meantype** out, uint32_t m) {
        EXPECT_EQ(m, 3u);
        ++means;
        *out = reinterpret_cast<meantype*>(new char[8]);
        return true;
    };
    // Has to mirror makemean: the buffer was made as a char array and is deleted as one.
    threadworkmaker.freemean = [](meantype* r) {
        ++freed;
        delete[] reinterpret_cast<char*>(r);
    };
    // Returns true with a null cache, so success is judged by the return value and not by the
    // pointer.
    threadworkmaker.makecache = [](G2Obuff** out, uint32_t n, chipinstance*) {
        EXPECT_EQ(n, 10u);
        ++caches;
        *out = nullptr;
        return true;
    };
    curmatrix.nbrmeasures = 3;
    inst.nbrobj = 10;
    threaddatatype* record = nullptr;
    ASSERT_TRUE(inst.allocthreaddata(&record));
    auto* rec = dynamic_cast<chipthdata*>(record);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->holder, -1);
    ASSERT_TRUE(inst.allocthreadwork(rec));
    EXPECT_EQ(rec->objcount, 10u);
    // One more than the object count, so index 10 is valid for 10 objects.
    EXPECT_EQ(rec->tablesize, 11u);
    for (const void* p : {static_cast<const void*>(rec->objbuff1), static_cast<const void*>(rec->zbuffpts2),
                          static_cast<const void*>(rec->zbufferlabels), static_cast<const void*>(rec->objtable),
                          static_cast<const void*>(rec->meanbuff2), static_cast<const void*>(rec->worktab[0])})
        EXPECT_NE(p, nullptr);
    // These writes touch the last element the buffers must have, such as 24 * 11 - 1 = 263 in
    // zbuffpts2; a memory checker reports a buffer that is too short.
    rec->objbuff1[10] = 7;
    rec->zbuffpts2[24 * 11 - 1] = 1;
    // Puts a heap block in the last slot, so that the second allocation meets a table in use; the
    // slot has to be null afterwards.
    rec->objtable[9] = std::malloc(4);
    EXPECT_EQ(means, 2);
    EXPECT_EQ(caches, 1);

    // A second allocation replaces the first buffers.
    ASSERT_TRUE(inst.allocthreadwork(rec));
    // Two mean buffers belong to a record. Replacing them frees the first pair, and freethreadwork
    // the second, which makes 4.
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(rec->objtable[9], nullptr);
    inst.freethreadwork(rec);
    EXPECT_EQ(rec->objbuff1, nullptr);
    EXPECT_EQ(rec->meanbuff1, nullptr);
    EXPECT_EQ(rec->worktab[0], nullptr);
    EXPECT_EQ(freed, 4);

    threadworkmaker.makecache = [](G2Obuff** out, uint32_t, chipinstance*) {
        *out = nullptr;
        return false;
    };
    // Here the cache maker fails, and the whole allocation must report it. The record is then
    // released in whatever state the failure left it.
    EXPECT_FALSE(inst.allocthreadwork(rec));
    inst.freethreaddata(rec);
    // No genes were put into the matrix, so the made-up counts are taken back before the fixture
    // is torn down.
    inst.nbrobj = 0;
    curmatrix.nbrmeasures = 0;
}

}  // namespace

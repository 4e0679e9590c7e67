// A data root made afresh for each explorer test, in a private temporary
// folder:
//
//   Yeast/            ZMComments.txt (comment "Budding yeast", colour 255)
//     run.zmg         clustering project with the notes "first" / "second"
//     markers.zmp     class-marker project without notes
//     genes.csv       dataset
//     classes.zmc tree.zmt notes.txt README data.CSV zmcomments.txt
//     .hidden.zmg     hidden
//     pipe            a FIFO (no member)
//     sub/            folder holding inner.csv
//     link -> ../Human  a symbolic link to a folder
//   Human/            no comments file
//   .cache/           hidden folder
#pragma once

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/model_host.h"

namespace zm_explorer_test {

inline const std::string yeastcomments = "<OrganismComments>\r\nComments=Budding yeast\r\nColor=255\r\n</OrganismComments>\r\n";

inline const std::string notesproject =
    "<ProjectNotes>\r\n>first\r\n>second\r\n</ProjectNotes>\r\n<FileParam>\r\nNBROBJ=12\r\n</FileParam>\r\n";

struct dataroot {
    zm_model_test::tempfolder folder;
    std::string root;   // ends with '/'
    std::string yeast;  // ends with '/'

    dataroot() {
        root = folder.path() + "/";
        yeast = root + "Yeast/";
        namespace fs = std::filesystem;
        fs::create_directories(yeast + "sub");
        fs::create_directories(root + "Human");
        fs::create_directories(root + ".cache");
        folder.write("Yeast/ZMComments.txt", yeastcomments);
        folder.write("Yeast/run.zmg", notesproject);
        folder.write("Yeast/markers.zmp", "<FileParam>\r\nNBROBJ=5\r\n</FileParam>\r\n");
        folder.write("Yeast/genes.csv", "Attr,Desc,E1,E2\r\ng1,d1,1,2\r\n");
        folder.write("Yeast/classes.zmc", "c");
        folder.write("Yeast/tree.zmt", "<ExperimentTree>\r\ntnofgenes=7\r\n</ExperimentTree>\r\n");
        folder.write("Yeast/notes.txt", "some text");
        folder.write("Yeast/README", "");
        folder.write("Yeast/data.CSV", "x");
        folder.write("Yeast/zmcomments.txt", "x");
        folder.write("Yeast/.hidden.zmg", "<ProjectNotes>\r\n>n\r\n</ProjectNotes>\r\n");
        folder.write("Yeast/sub/inner.csv", "a,b\r\n");
        mkfifo((yeast + "pipe").c_str(), 0600);
        fs::create_directory_symlink("../Human", yeast + "link");
    }

    // Sets a file's modification time (seconds since 1970, UTC).
    static void settime(const std::string& path, time_t when) {
        struct timeval times[2] = {{when, 0}, {when, 0}};
        utimes(path.c_str(), times);
    }
};

}  // namespace zm_explorer_test

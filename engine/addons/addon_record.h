// OneAddOn: one add-on program as its description file (".zmext") says,
// and the context rule that decides whether it can run now.
//
// The description file is a tagged section file holding one section
// "ZelmarinthAddOn" of key lines (tagged_section_file.h).  Reading takes
// the lines one by one: a key is the text before a line's first '=', its
// value the rest of the line, and the first line of a key counts.  So a
// value that holds "Executable=" or a key inside a longer one
// ("JavaParameters" holds "Parameters") never decides another key.
//
// Texts are std::string; an empty text stands for "none" (the writer leaves
// its line out and `addontextcompare` holds the two equal).
//
// Threads: GUI thread.
#pragma once

#include <cstdint>
#include <string>

// Output types.
enum : int32_t { addoncsv = 0, addonzmg = 1, addonzmp = 2, addonlog = 3, addonnotes = 4 };

class OneAddOn {
public:
    // An empty record (`Clear`).
    OneAddOn();
    // `Clear`, then keeps the path and file name and reads the file.
    OneAddOn(const std::string& path, const std::string& filename);

    // All flags false, texts empty, colour 255, input and output off.
    void Clear();
    // Every field of the other record.
    void CopyFrom(const OneAddOn& other);
    // The description's fields equal (texts by `addontextcompare`).
    bool IsSame(const OneAddOn& other) const;
    // Rewrites the description file at `path` (replacingfile: a failed
    // write keeps the old file); false on success, true with "Can't open %s
    // for writing." shown on failure.
    bool Write() const;
    // Parses a section text into the fields (the constructor's reading).
    void ReadSection(const std::string& text);
    // Computes `enabled` from the context word.
    void SetContext(const std::string& contextword);

    uint8_t fileread = 0;
    uint8_t valid = 0;
    uint8_t java = 0;
    uint8_t forceuserdir = 0;
    std::string vendor;
    std::string description;
    std::string filename;
    std::string path;
    std::string executable;
    std::string classpath;
    std::string parameters;
    std::string javaparameters;
    uint32_t color = 255;
    uint8_t enabled = 0;
    int32_t tasknumber = 0;
    uint8_t hasinput = 0;
    int32_t inputtype = 0;  // 0 clustering, 1 class marking
    std::string clinputstr;
    std::string cminputstr;
    std::string inputfilepath;      // the input file of the last launch
    uint8_t commandnamesinput = 0;  // the parameters name the input file
    uint8_t hasoutput = 0;
    int32_t outputtype = 0;
};

// 0 when both are empty or equal; 1 when one is empty and the other not;
// else the byte-wise comparison.
int32_t addontextcompare(const std::string& a, const std::string& b);

// "NODATA" with no data loaded, else "CLASSMARKING" or "CLUSTERING".
std::string addoncontextword();

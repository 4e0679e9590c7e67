/*
 * Turns a finished dataset text into a file with CR LF line ends by way of a replacement file, and
 * checks typed file names, showing a message for a refusal other than that of an empty name.
 */
#include "engine/explorer/dataset_file_save.h"

#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"

bool savedatasettext(const std::string& path, const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // The text must hold bare LF line ends, since a CR goes before every LF without looking at
        // what precedes it.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    replacingfile file;
    if (!file.open(path.c_str())) {
        showmsg(-1, "Can't open %s for writing.", path.c_str());
        return false;
    }
    file.write(crlf);
    if (!file.commit()) {
        showmsg(-1, "Can't write data to\n%s.", path.c_str());
        return false;
    }
    return true;
}

bool validdatasetname(const std::string& name) {
    if (name.empty()) return false;
    if (name.find_first_of(":/\\%") != std::string::npos) {
        showmsg(-1, "Characters : / \\ %% are not allowed");
        return false;
    }
    // The unsigned type matters: where char is signed, bytes from 128 up, as in UTF-8 names, would
    // be negative and be refused as below 32.
    for (unsigned char c : name) {
        if (c < 32 || c == 127) {
            showmsg(-1, "File name must not hold control characters");
            return false;
        }
    }
    if (name[0] == '.') {
        showmsg(-1, "File name must not begin with '.'");
        return false;
    }
    return true;
}

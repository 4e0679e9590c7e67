/*
 * Turns an add-on description file into a record and back, and decides whether that record can run
 * in the present context. The constructor clears the fields, opens the file and hands the section
 * text to the parser; Write puts the same keys back but leaves out empty texts and zero numbers,
 * so the defaults set by Clear and the written form must agree. The context is a separate step:
 * the word made from the loaded data and the class marker goes into SetContext, which sets
 * `enabled` without looking at `valid`.
 */
#include "engine/addons/addon_record.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/app/application_seams.h"
#include "engine/core/engine_flags.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"

namespace {

constexpr const char* sectionname = "ZelmarinthAddOn";

// The first letter decides, in either case; an empty value counts as No.
bool yes(const std::string& v) { return !v.empty() && (v[0] == 'Y' || v[0] == 'y'); }

// Takes the number at the start of the text: "12abc" gives 12, and "" or "abc" gives 0.
int32_t leadinginteger(const std::string& v) {
    return static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
}

}  // namespace

OneAddOn::OneAddOn() { Clear(); }

OneAddOn::OneAddOn(const std::string& filepath, const std::string& name) {
    Clear();
    if (filepath.empty()) return;
    // Set after Clear, which leaves path and file name alone; they stay set even when the file
    // can't be opened.
    path = filepath;
    filename = name;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return;
    fileread = 1;
    KvString text;
    if (secread(f.get(), sectionname, text, false, false) == 0) {
        valid = 1;
        ReadSection(text.text());
    }
    // A record without a program can't be run, so a section lacking Executable ends with
    // `fileread` 1 but `valid` 0.
    if (executable.empty()) valid = 0;
}

void OneAddOn::Clear() {
    fileread = valid = java = forceuserdir = 0;
    vendor.clear();
    description.clear();
    executable.clear();
    classpath.clear();
    parameters.clear();
    javaparameters.clear();
    color = 255;
    enabled = 0;
    tasknumber = 0;
    hasinput = 0;
    inputtype = 0;
    hasoutput = 0;
    outputtype = 0;
    clinputstr.clear();
    cminputstr.clear();
    inputfilepath.clear();
    commandnamesinput = 0;
}

// The path is copied too, so Write on the copy goes to the same file as on the original.
void OneAddOn::CopyFrom(const OneAddOn& other) {
    if (&other != this) *this = other;
}

// When exactly one text is empty the result is 1 whichever side it is on, so this serves as an
// equality test, not as a sort order.
int32_t addontextcompare(const std::string& a, const std::string& b) {
    if (a.empty() && b.empty()) return 0;
    if (a.empty() || b.empty()) return 1;
    return std::strcmp(a.c_str(), b.c_str());
}

// Compares what Write stores. Path, file name, validity, `enabled` and the state of a run are left
// out, so two files with the same content count as equal.
bool OneAddOn::IsSame(const OneAddOn& o) const {
    return java == o.java && forceuserdir == o.forceuserdir && color == o.color && hasoutput == o.hasoutput &&
           outputtype == o.outputtype && hasinput == o.hasinput && inputtype == o.inputtype &&
           addontextcompare(description, o.description) == 0 && addontextcompare(vendor, o.vendor) == 0 &&
           addontextcompare(executable, o.executable) == 0 && addontextcompare(classpath, o.classpath) == 0 &&
           addontextcompare(parameters, o.parameters) == 0 &&
           addontextcompare(javaparameters, o.javaparameters) == 0 && clinputstr == o.clinputstr &&
           cminputstr == o.cminputstr;
}

void OneAddOn::ReadSection(const std::string& text) {
    bool seen[16] = {};
    // A key's position here is its case number in the switch below, so both must change together;
    // "Color" is 2, for example. The closing nullptr ends the search.
    static const char* const keys[16] = {"Java",        "ForceUserDir", "Color",      "Description",
                                         "Vendor",      "ClassPath",    "Executable", "Parameters",
                                         "JavaParameters", "hasoutput", "outputtype", "hasinput",
                                         "inputtype",   "CLInputStr",   "CMInputStr", nullptr};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // After a last line without a newline this lies one past the text's size, which ends the
        // loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The match is exact, including case and blanks: "Color =5" gives the key "Color " and is
        // ignored.
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        int k = 0;
        while (keys[k] && key != keys[k]) ++k;
        // The first line of a key wins even with an empty value: after "Vendor=", a later
        // "Vendor=X" changes nothing.
        if (!keys[k] || seen[k]) continue;
        seen[k] = true;
        switch (k) {
        case 0: java = yes(value); break;
        case 1: forceuserdir = yes(value); break;
        case 2: color = static_cast<uint32_t>(leadinginteger(value)); break;
        case 3: description = value; break;
        case 4: vendor = value; break;
        case 5: classpath = value; break;
        case 6: executable = value; break;
        case 7: parameters = value; break;
        case 8: javaparameters = value; break;
        // The two has... keys are numbers, unlike Java and ForceUserDir: "2" is stored as 1, while
        // "Yes" reads as 0.
        case 9: hasoutput = leadinginteger(value) != 0; break;
        case 10: outputtype = leadinginteger(value); break;
        case 11: hasinput = leadinginteger(value) != 0; break;
        case 12: inputtype = leadinginteger(value); break;
        case 13: clinputstr = value; break;
        case 14: cminputstr = value; break;
        default: break;
        }
    }
}

bool OneAddOn::Write() const {
    replacingfile out;
    bool ok = out.open(path.c_str());
    if (ok) {
        FILE* f = out.file();
        // Failures are gathered over all the writes and looked at once, before the commit.
        int32_t failed = secwritebegin(f, sectionname);
        failed |= secwritekey(f, "Java", "%s", java ? "Yes" : "No");
        // Written signed and cast back on reading, so the bits survive: 0xFF0000FF is written as
        // -16776961 and read as the same colour. It is written even when 0, because a missing line
        // would leave the default 255.
        failed |= secwritekey(f, "Color", "%d", static_cast<int32_t>(color));
        failed |= secwritekey(f, "ForceUserDir", "%s", forceuserdir ? "Yes" : "No");
        auto text = [&](const char* key, const std::string& value) {
            if (!value.empty()) failed |= secwritekey(f, key, "%s", value.c_str());
        };
        // Zero can be left out because a cleared record already holds it.
        auto number = [&](const char* key, int32_t value) {
            if (value != 0) failed |= secwritekey(f, key, "%d", value);
        };
        text("Description", description);
        text("Vendor", vendor);
        text("ClassPath", classpath);
        text("Executable", executable);
        text("Parameters", parameters);
        text("JavaParameters", javaparameters);
        number("hasoutput", hasoutput);
        number("outputtype", outputtype);
        number("hasinput", hasinput);
        number("inputtype", inputtype);
        text("CLInputStr", clinputstr);
        text("CMInputStr", cminputstr);
        failed |= secwriteend(f, sectionname);
        ok = failed == 0 && out.commit();
    }
    if (!ok) {
        showmsg(-1, "Can't open %s for writing.", path.c_str());
        return true;
    }
    return false;
}

// Input and output must both fit. An add-on with class marking input is off under "CLUSTERING";
// one without input whose output is notes is off only under "NODATA".
void OneAddOn::SetContext(const std::string& w) {
    const bool input = !hasinput || (inputtype == 0 ? w.find("CLUSTERING") != std::string::npos
                                                    : w.find("CLASSMARKING") != std::string::npos);
    const bool output = !hasoutput || outputtype != addonnotes || w.find("NODATA") == std::string::npos;
    enabled = input && output;
}

// "NODATA" contains neither of the other two words, so it switches off every add-on that has
// input.
std::string addoncontextword() {
    if (!curpopulation || !displayenabled.load()) return "NODATA";
    return classmarkerseam.active() ? "CLASSMARKING" : "CLUSTERING";
}

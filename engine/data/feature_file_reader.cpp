/*
 * Reads a binary feature file, a text header followed by frames of big-endian floats, into the
 * gene matrix: each frame used becomes one gene and each feature dimension one experiment. The
 * header is read first and its numbers are checked against the matrix limits and the file size
 * before the file is opened again for the data. When there are more frames than genes allowed, a
 * menu chooses which to keep. Frames are then read in file order while sums of squares build up
 * per dimension, and a last pass scales the stored values with them.
 */
#include "engine/data/feature_file_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/engine_random.h"
#include "engine/core/input_file.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"

namespace {

constexpr uint32_t colred = 0xFF;

// Signed 64-bit fields let negative or oversized header numbers reach the range checks unchanged.
// A field absent from the header stays 0.
struct headerfields {
    long long utteranceoffset = 0;
    long long utterancecount = 0;
    long long dataoffset = 0;
    long long datasize = 0;
    long long framecount = 0;
    long long dimension = 0;
};

// The value of the field `name` when `line` holds it: the decimal integer
// from the fifth character after the name on, leading blanks skipped.
bool takefield(const char* line, const char* name, long long& value) {
    // The four characters after the name are skipped unchecked. With "data_size" (9 characters),
    // the line "data_size -i 640" is parsed from index 13 and gives 640.
    const size_t n = std::strlen(name);
    if (std::strncmp(line, name, n) != 0) return false;
    // Such a line has no room for a value, and reading at n + 4 would go past its terminator. It
    // still counts as a match, with value 0.
    if (std::strlen(line) < n + 4) {
        value = 0;
        return true;
    }
    const char* p = line + n + 4;
    while (*p == ' ' || *p == '\t') ++p;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise turn a good number into
    // 0.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    value = (end == p || errno == ERANGE) ? 0 : v;
    return true;
}

// Fails only when the file can't be opened. Reading stops at "end_head" or at the end of the file,
// and a header without any known field still returns true, so the caller must check the values.
bool readheader(const char* path, headerfields& h) {
    FILE* f = openinputfile(path);
    if (!f) {
        showmsg(-1, "Can't open %s for reading.", path);
        return false;
    }
    char line[1024];
    while (fgetline(line, sizeof line, f)) {
        if (std::strcmp(line, "end_head") == 0) break;
        // The || chain stops at the first name that matches. A field given twice keeps its last
        // value.
        takefield(line, "utterance_start_offset", h.utteranceoffset) ||
            takefield(line, "utterance_count", h.utterancecount) || takefield(line, "data_offset", h.dataoffset) ||
            takefield(line, "data_size", h.datasize) || takefield(line, "frame_count", h.framecount) ||
            takefield(line, "feature_dimension", h.dimension);
    }
    std::fclose(f);
    return true;
}

// A float stored most significant byte first.
float bigendianfloat(const unsigned char* b) {
    // Shifts give the same result whatever the byte order of the host: 3F 80 00 00 becomes
    // 0x3F800000, which is 1.0f.
    const uint32_t u = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                       (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

}  // namespace

// Of the settings only `maxprof` and `nbrclusters` are used; the log transform and the profile
// normalisations are not applied here. Returns true when at least one gene was stored, even if
// reading stopped early.
bool readfeaturefile(const char* path, const datareadsettings& settings, genematrix& matrix, datareadresult& result) {
    result.objcount = 0;
    result.kept = 0;
    result.nbrclusters = settings.nbrclusters;
    if (!path) path = "";
    headerfields h;
    if (!readheader(path, h)) return false;

    txtprintf(0x17F007F, "%u data bytes, %u frames, dimension %u. %u utterances.\n", static_cast<unsigned>(h.datasize),
              static_cast<unsigned>(h.framecount), static_cast<unsigned>(h.dimension),
              static_cast<unsigned>(h.utterancecount));
    txtprintf(0, "Utterance offset %ld. Data offset %ld, length %ld bytes.\n", static_cast<long>(h.utteranceoffset),
              static_cast<long>(h.dataoffset), static_cast<long>(h.datasize));

    if (h.dimension <= 0 || h.framecount <= 0) {
        showmsg(-1, "No data in file.");
        return false;
    }
    // Must come before the narrowing to 32 bits below, which would otherwise cut a huge dimension
    // down to a plausible one.
    if (h.dimension > static_cast<long long>(kv_maxmeasures)) {
        showmsg(-1, "Feature dimension %lld exceeds the maximum of %u.", h.dimension, kv_maxmeasures);
        return false;
    }
    const uint32_t dim = static_cast<uint32_t>(h.dimension);
    const unsigned long long framebytes = dim * 4ull;
    {
        struct stat st {};
        const bool sized = stat(path, &st) == 0 && st.st_size >= 0;
        const unsigned long long size = sized ? static_cast<unsigned long long>(st.st_size) : 0;
        const unsigned long long offset = static_cast<unsigned long long>(h.dataoffset);
        // The order matters: `offset > size` is ruled out before the subtraction, which would
        // wrap. Dividing avoids the overflow that framecount * framebytes could cause. With size
        // 1000, offset 200 and dimension 10, at most 800 / 40 = 20 frames pass.
        if (!sized || h.dataoffset < 0 || offset > size ||
            static_cast<unsigned long long>(h.framecount) > (size - offset) / framebytes) {
            showmsg(-1, "%s is too short for %lld frames of dimension %u from offset %lld.", path, h.framecount, dim,
                    h.dataoffset);
            return false;
        }
    }
    // Bounded by the file size above.
    const uint32_t frames = static_cast<uint32_t>(h.framecount);

    uint32_t maxprof = settings.maxprof;
    if (maxprof == 0 || maxprof > kv_maxgenes) maxprof = kv_maxgenes;
    // One flag per frame; left empty when every frame is used.
    std::vector<uint8_t> keep;
    if (frames > maxprof) {
        int32_t choice = -1;
        menutype menu = menucreate("Zelmarinth", "Data Subset Selection");
        if (menu) {
            menusetoptions(menu, "Random sample", "First data in file", "Cancel", static_cast<const char*>(nullptr));
            choice = menuchoose(menu);
            menufree(menu);
        }
        // Cancel, or a menu that could not be created (choice still -1), ends the read before the
        // matrix is touched.
        if (choice != 0 && choice != 1) return false;
        keep.assign(frames, 0);
        // Exactly `maxprof` flags are set. For the random sample the shuffle below only moves
        // them, so the number kept never changes and `made` stays within the matrix's capacity.
        for (uint32_t i = 0; i < maxprof; ++i) keep[i] = 1;
        if (choice == 0)
            for (uint32_t i = 0; i + 1 < frames; ++i) {
                // Each position swaps with itself or a later one, so the draw must lie below
                // frames - i to keep i + r inside the vector.
                const uint32_t r = randomdraw(frames - i);
                std::swap(keep[i], keep[i + r]);
            }
    }

    FILE* f = openinputfile(path);
    if (!f) {
        showmsg(-1, "Can't open %s for data reading.", path);
        return false;
    }
    if (!matrix.allocate()) {
        std::fclose(f);
        showmsg(-1, "Out of memory.");
        return false;
    }
    matrix.nbrmeasures = dim;
    if (fseeko(f, static_cast<off_t>(h.dataoffset), SEEK_SET) != 0) {
        std::fclose(f);
        txtprintf(colred, "Unexpected end of file.\n");
        result.reason = "Unexpected end of file.";
        return false;
    }

    std::vector<unsigned char> raw(framebytes);
    std::vector<float> values(dim);
    std::vector<double> sumsq(dim, 0.0);
    std::vector<uint32_t> present(dim, 0);
    uint32_t made = 0;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // A short read ends the loop but not the call: the genes stored so far are still scaled
        // and returned.
        if (std::fread(raw.data(), 1, framebytes, f) != framebytes) {
            txtprintf(colred, "Unexpected end of file.\n");
            break;
        }
        for (uint32_t d = 0; d < dim; ++d) {
            float v = bigendianfloat(&raw[d * 4u]);
            // Infinities and NaNs become missing too, so they can't spoil the sums for their
            // dimension.
            if (!std::isfinite(v) || ismissing(v)) v = kv_missing;
            values[d] = v;
            if (ispresent(v)) {
                sumsq[d] += static_cast<double>(v) * v;
                ++present[d];
            }
        }
        // Tested after the sums, so frames left out of the subset still count towards the scale of
        // each dimension. They must be read anyway to advance the file position.
        if (!keep.empty() && !keep[frame]) continue;

        objdatatype* rec = new (std::nothrow) objdatatype;
        char label[16];
        // Named by position in the file, not by matrix index, so a gene of a reduced set can be
        // traced to its frame. Frame 42 gives "42" padded to 7 characters.
        std::snprintf(label, sizeof label, "%7u", frame);
        if (rec) {
            rec->name = copytext(label);
            rec->description = copytext(label);
        }
        if (!rec || !rec->name || !rec->description) {
            delete rec;
            txtprintf(colred, "Can't allocate objdata[%u].\n", made);
            break;
        }
        // The chain stops at the first allocation that fails and remembers its name for the
        // message. The record is not yet in the matrix, so it is deleted here.
        const char* failed = nullptr;
        if (!(rec->pcadata = allocvalues(dim)))
            failed = "pcadata";
        else if (!(rec->origdata = allocvalues(dim)))
            failed = "origdata";
        else if (!(rec->data = allocvalues(dim)))
            failed = "data";
        else if (!(rec->squares = allocvalues(dim)))
            failed = "squares";
        else if (!(rec->count = alloccounts(dim)))
            failed = "count";
        if (failed) {
            txtprintf(colred, "Can't allocate %s for obj[%u].\n", failed, made);
            delete rec;
            break;
        }
        // `origdata` keeps the values as read, while `data` is rescaled after the loop. A count of
        // 0 marks a missing value.
        for (uint32_t d = 0; d < dim; ++d) {
            rec->origdata[d] = values[d];
            rec->data[d] = values[d];
            rec->count[d] = ispresent(values[d]) ? 1 : 0;
        }
        delete matrix.objdata[made];  // only when the caller left a dataset behind
        matrix.objdata[made++] = rec;
    }
    std::fclose(f);

    // Scale every dimension to a root mean square of 1 over the frames read.
    for (uint32_t d = 0; d < dim; ++d) {
        // The mean is not subtracted. Present values 1 and 7 give sqrt(50 / 2) = 5, so they become
        // 0.2 and 1.4, whose squares 0.04 and 1.96 average 1. A dimension with no present value,
        // or only zeros, gets 0 and is left undivided.
        const double rms = present[d] ? std::sqrt(sumsq[d] / present[d]) : 0.0;
        for (uint32_t i = 0; i < made; ++i) {
            float& v = matrix.objdata[i]->data[d];
            if (ismissing(v)) {
                matrix.objdata[i]->squares[d] = 0.0f;
                continue;
            }
            if (rms > 0.0) v = static_cast<float>(v / rms);
            matrix.objdata[i]->squares[d] = v * v;
        }
    }
    matrix.expnames.resize(dim);
    for (uint32_t d = 0; d < dim; ++d) {
        char name[16];
        std::snprintf(name, sizeof name, "Dim%u", d);
        matrix.expnames[d] = name;
    }
    result.objcount = made;
    result.kept = made;
    // Keeps the number of clusters from exceeding the number of genes; with no gene stored it
    // becomes 0.
    if (made < result.nbrclusters) result.nbrclusters = made;
    return made > 0;
}

/*
 * Builds the result texts of a run in memory and then writes them in one go. The text functions
 * use plain LF and touch no file; conversion to CR LF happens once, just before writing. At
 * termination the individual appends to the weighted-results and statistics files, each skipped
 * when its path is empty. Before the population is destroyed it hands its groups to GeneSpring,
 * where an empty path selects the standard output instead.
 */
#include "engine/clustering/run_statistics.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/replacing_file.h"
#include "engine/core/startup_settings.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/text_cells.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"

std::string gsresultpath;

namespace {

constexpr uint32_t kv_resultcolour = 0x10000FF;

void appendf(std::string& s, const char* fmt, ...) KV_PRINTF(2, 3);
void appendf(std::string& s, const char* fmt, ...) {
    va_list ap, copy;
    va_start(ap, fmt);
    // The first `vsnprintf` uses up `ap`, so a second pass for long text needs its own copy,
    // released on both ways out.
    va_copy(copy, ap);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(copy);
        return;
    }
    // `n` is the full length without the terminator, even when the text was cut. 255 characters
    // still fit; 256 take the second pass, whose buffer has one extra byte for the terminator that
    // is not appended.
    if (size_t(n) < sizeof small) {
        s.append(small, size_t(n));
    } else {
        std::string big(size_t(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), fmt, copy);
        s.append(big.data(), size_t(n));
    }
    va_end(copy);
}

const char* statusword(uint8_t code) {
    switch (code) {
        case 1: return "USRBREAK";
        case 2: return "MAXAGE";
        case 3: return "MAXGENS";
        case 4: return "MAXTIME";
        case 5: return "SUCCESS";
        default: return "";
    }
}

}  // namespace

// Expects bare LFs and must be applied only once: an existing CR LF would become CR CR LF.
std::string withcrlf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string runstatisticstext(const runstatsrecord& r, bool header) {
    std::string s;
    if (header) {
        appendf(s, "Datafile,\"%s\"\n", r.datafile.c_str());
        appendf(s, "NbrGroups,%u\n", r.groups);
        appendf(s, "ZeroMean,%u\n", unsigned(r.zeromean));
        appendf(s, "UnitSize,%u\n", unsigned(r.unitsize));
        appendf(s, "EuclidDist,%u\n", unsigned(r.eucliddist));
        s += "\"Bestk-MeansValue\",Unknown\n";
        s += "EndStatus,EndCode,EndValue,EndTime(s),h:m:s,EndGeneration,RunSeed\n";
    }
    // Time in whole tenths of a second, cut rather than rounded: 12345 ms gives 123, printed as
    // 12.3. The product is taken in 64 bits because ten times a large millisecond count overflows
    // 32 bits.
    const unsigned long t = static_cast<unsigned long>(uint64_t(r.timeofbestms) * 10 / 1000);
    s += statusword(r.code);
    appendf(s, ",%u,%.6f,%lu.%lu,%s,%lu,%ld\n", unsigned(r.code), r.value, t / 10, t % 10, tenthstohms(t),
            static_cast<unsigned long>(r.generation < 0 ? 0 : r.generation), r.seed);
    return s;
}

// A null individual yields no group lines, which is how `printtermination` obtains the header
// alone.
std::string weightedresultstext(chipindi* indi, long seed, bool header) {
    std::string s;
    const uint32_t m = curmatrix.nbrmeasures;
    if (header) {
        s += "WEIGHTED_DATA,Weight";
        for (uint32_t j = 0; j < m && j < curmatrix.expnames.size(); ++j)
            appendf(s, ",\"%s\"", curmatrix.expnames[j].c_str());
        s += "\n";
    }
    for (uint32_t p = 0; indi && indi->grouporder && p < indi->groupcount; ++p) {
        const uint32_t size = indi->grouporder[p].grp->count;
        appendf(s, "\"%ld %u(%u)\",%u", seed, p, size, size);
        const chipinfo* ci = indi->infoat(p);
        // A group without a mean profile gets zeros, so the line keeps its `m` value columns.
        for (uint32_t j = 0; j < m; ++j)
            appendf(s, ",%f", ci && ci->mean.mean ? double(ci->mean.mean[j]) : 0.0);
        s += "\n";
    }
    return s;
}

std::string genespringresulttext(chipindi* indi) {
    std::string s;
    const char* label = nullptr;
    const char* gene = nullptr;
    uint32_t classnr = 0;
    uint8_t excluded = 0;
    // Item 0 serves as a probe: if the comparison has one, the whole text comes from there and the
    // individual's groups are ignored, even if every item turns out to be excluded. The loop then
    // fetches item 0 again.
    if (chipviewhooks.handbackitem(0, &label, &gene, &classnr, &excluded)) {
        for (uint32_t i = 0; chipviewhooks.handbackitem(i, &label, &gene, &classnr, &excluded); ++i)
            if (!excluded)
                appendf(s, "%s\t%s %02u\n", flatcell(gene).c_str(), flatcell(label).c_str(), classnr);
        return s;
    }
    for (uint32_t p = 0; indi && indi->grouporder && p < indi->groupcount; ++p) {
        const group* g = indi->grouporder[p].grp;
        const chipinfo* ci = indi->infoat(p);
        for (uint32_t k = 0; k < g->count; ++k) {
            const uint32_t o = g->run[k];
            const objdatatype* gd = o < curmatrix.objdata.size() ? curmatrix.objdata[o] : nullptr;
            const std::string name = flatcell(gd ? gd->name : nullptr);
            // Unnamed groups are labelled by position in group order, counted from 0, not by group
            // number: the fourth one becomes "ZM 03".
            if (ci && ci->name)
                appendf(s, "%s\t%s\n", name.c_str(), flatcell(ci->name).c_str());
            else
                appendf(s, "%s\tZM %02u\n", name.c_str(), p);
        }
    }
    return s;
}

bool appendresultfile(const char* path, const std::string& header, const std::string& text, bool headerwhenempty) {
    FILE* f = std::fopen(path, "ab");
    if (!f) {
        txtprintf(kv_resultcolour, "Can't open %s for append.\n", path);
        return false;
    }
    // The position after opening for append need not be the end yet, so seek first; `before` must
    // be the true length, both for the empty-file test and for cutting back.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long before = ok ? std::ftell(f) : -1;
    ok = ok && before >= 0;
    std::string all = headerwhenempty && before == 0 ? header + text : text;
    all = withcrlf(all);
    ok = ok && std::fwrite(all.data(), 1, all.size(), f) == all.size();
    // Flushing here brings a write error to light while the former length can still be restored.
    // The call stands before `ok` so that it runs even after an earlier failure; `fclose` below is
    // placed likewise, so the handle is released either way.
    ok = std::fflush(f) == 0 && ok;
    if (!ok && before >= 0) {
        // No half line stays behind for the next run to append to.
        if (ftruncate(fileno(f), before) != 0) {
        }
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok) txtprintf(kv_resultcolour, "Can't write %s.\n", path);
    return ok;
}

// ---- the individual's end-of-run operations ----------------------------------------------

void chipindi::printtermination(uint8_t code, bool quiet) {
    individual::printtermination(code, quiet);
    auto* ci = dynamic_cast<chipinstance*>(inst);
    // The seed is 0 when the instance is of another type.
    const long seed = ci ? ci->prepseed : 0;
    if (!weightedresultspath.empty()) {
        std::string header = weightedresultstext(nullptr, seed, true);
        appendresultfile(weightedresultspath.c_str(), header, weightedresultstext(this, seed, false), true);
    }
    if (!statisticspath.empty()) {
        runstatsrecord r;
        r.datafile = pop ? pop->instname : std::string();
        r.groups = runsettings.nbrclusters;
        r.zeromean = runsettings.zeromean;
        r.unitsize = runsettings.unitnorm;
        r.eucliddist = runsettings.forceeuclid;
        r.code = code;
        // Uses the stored fitness value when there is one of this type and computes the criterion
        // otherwise.
        auto* fv = dynamic_cast<const Dfitness*>(fitness);
        r.value = fv ? fv->value : criterionvalue();
        r.timeofbestms = pop ? pop->timeofbest : 0;
        r.generation = pop ? pop->generation : 0;
        r.seed = seed;
        // The header travels inside the text, because it depends on changed settings and not on an
        // empty file; one file may therefore hold several header blocks.
        appendresultfile(statisticspath.c_str(), "", runstatisticstext(r, !samesettings), false);
    }
}

void chipindi::beforepopdestroy() {
    // An aborted run hands nothing back, and neither does one without a GeneSpring link mode of 2
    // or more, without objects, in class-marker mode or not yet initialised.
    if (abortflag.load() || fastabortflag.load()) return;
    if (gslinkmode.load() < 2 || nbrobj == 0 || classmarkermode.load() || !initialised) return;
    const std::string text = withcrlf(genespringresulttext(this));
    if (gsresultpath.empty()) {
        // GeneSpring reads the hand-back from the program's standard output.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            showmsg(-1, "Can't write data to\n%s.", "standard output");
        return;
    }
    replacingfile f;
    if (!f.open(gsresultpath.c_str())) {
        showmsg(-1, "Can't write data to\n%s.", gsresultpath.c_str());
        return;
    }
    f.write(text);
    if (!f.commit()) showmsg(-1, "Can't write data to\n%s.", gsresultpath.c_str());
}

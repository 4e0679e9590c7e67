// Display hooks and printed reports of the mixture individual: gene colours
// by fit, the per-gene record, tooltips, the gene table of the selected
// cluster, the value line and the printed model.
#include "engine/mixture/mixture_reports.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <map>
#include <new>
#include <string>

#include "engine/graphics/kv_table.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/quicksort.h"
#include "engine/core/startup_settings.h"
#include "engine/clustering/clustering_operators.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/result_window_parts.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

// Turns the densities and group assignments of a mixture individual into what the user sees. For
// single genes, getobjectinfo combines the own density, the best other density and a fit derived
// from both; the gene table fill builds its rows on that record, while fitcolors reads the same
// densities directly. When mixturemodel is off, the records, table rows and printed reports go
// through the chipindi versions instead. Table rows are kept in a process-wide map keyed by table,
// so they outlive the fill until the next fill or a release. The cluster to list comes from the
// shared currentgroup, which must be set before a fill.
zm2indi* compareindividual = nullptr;
group* currentgroup = nullptr;

namespace {

// The rows of every gene table filled so far.
std::map<const KvTable*, std::vector<zm2indi::tablerow>> tablerows;

// Returns null for an index past the loaded matrix, so callers test the result before reading a
// name or description.
const objdatatype* generecord(uint32_t i) {
    return i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
}

// Relative lead of the own density over the best other one: in 3 and out 1 give (3 - 1) / (3 + 1)
// = 0.5. A gene that fits another cluster equally well or better gets 0, and the test on the sum
// prevents 0 / 0.
double fitof(double in, double out) { return in + out != 0.0 && in > out ? (in - out) / (in + out) : 0.0; }

// A density kept as a plain number (up to 1e300) in a single-precision field.
float tofloat(double v) { return float(std::clamp(v, double(-FLT_MAX), double(FLT_MAX))); }

// Text for the text log, written in pieces small enough for one console
// write each (a covariance of hundreds of experiments is long).
class logtext {
public:
    // Whatever is still buffered goes out at the end of the scope, so a caller need not flush.
    ~logtext() { flush(); }
    void add(const char* fmt, double v) {
        char piece[64];
        std::snprintf(piece, sizeof piece, fmt, v);
        add(piece);
    }
    void add(const std::string& s) {
        text += s;
        // The limit is tested after appending, so one write can exceed 8000 characters by the
        // length of the last piece.
        if (text.size() > 8000) flush();
    }
    void flush() {
        // The text is passed as an argument, not as the format, so a percent sign in a cluster
        // name prints as it is.
        if (!text.empty()) txtprintf(0, "%s", text.c_str());
        text.clear();
    }

private:
    std::string text;
};

}  // namespace

// ---- colours ---------------------------------------------------------------------------

void zm2indi::fitcolors(uint32_t* colours, int32_t* sizes) {
    const uint32_t n = nbrobj;
    // The comparison individual gets one flat look instead of a fit scale; 0x00807F is what the
    // formula below yields for ci = 128.
    if (this == compareindividual) {
        for (uint32_t i = 0; i < n; ++i) {
            colours[i] = 0x00807F;
            sizes[i] = 32;
        }
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const double a = bestother ? bestother[i].density : 0.0;
        const double b = owndensities ? owndensities[i] : 0.0;
        // When both densities are 0 the quotient would be undefined; such a gene gets 0 and is
        // drawn like the worst fit.
        double c = a + b > 0.0 ? (b - a) * 255.0 / (a + b) : 0.0;
        // A gene better explained elsewhere (a > b) would leave the colour
        // channels: it is shown as the worst fit, pure red.
        c = std::clamp(c, 0.0, 255.0);
        const uint32_t ci = uint32_t(c);
        // Equals ci in the second byte and 255 - ci in the lowest. With b = 3 and a = 1, c is
        // 127.5, ci is 127 and the colour is 0x007F80; ci = 255 gives pure green, 0x00FF00.
        colours[i] = ci * 256 - ci + 255;
        // Poor fits are drawn larger: size 47 at ci = 0, shrinking to 16 at ci = 255.
        sizes[i] = int32_t((255 - ci) >> 3) + 16;
    }
}

// ---- one gene ------------------------------------------------------------------------------

void zm2indi::getobjectinfo(objectrecord* out, uint32_t i) {
    if (!out) return;
    *out = objectrecord();
    // The record was reset just before, so an index out of range leaves a default record and not
    // the previous gene's data.
    if (i >= nbrobj) return;
    if (const objdatatype* g = generecord(i)) {
        out->name = g->name;
        out->description = g->description;
    }
    out->in = owndensities ? owndensities[i] : 0.0;
    out->out = bestother ? bestother[i].density : 0.0;
    out->fit = fitof(out->in, out->out);
    out->closest = bestother ? bestother[i].group : -1;
}

void zm2indi::getobjectinfo(chipobjectinfo* out, uint32_t i) {
    if (!mixturemodel) {
        chipindi::getobjectinfo(out, i);
        return;
    }
    if (!out) return;
    objectrecord r;
    getobjectinfo(&r, i);
    out->name = r.name;
    out->description = r.description;
    // The densities are clamped because converting a double beyond the float range is undefined;
    // the fit needs no clamp, as it stays between 0 and 1 for non-negative densities.
    out->in = tofloat(r.in);
    out->out = tofloat(r.out);
    out->fit = float(r.fit);
    out->nearest = r.closest;
}

// Returns the length of the text without its terminator, or 0 when there is nothing to show. With
// `other` given, the hint compares log densities; otherwise it names the gene and its group.
int32_t zm2indi::genehint(char* out, size_t capacity, uint32_t i, const zm2indi* other) {
    if (!out || capacity == 0) return 0;
    out[0] = '\0';
    if (i >= nbrobj || !groupof) return 0;
    const uint32_t g = groupof[i];
    const group& grp = groups[g];
    const objdatatype* rec = generecord(i);
    const char* name = rec && rec->name ? rec->name : "";
    int n;
    if (other) {
        const double own = logdensities ? logdensities[i] : 0.0;
        // Without a value from the other individual this is 0, and the difference shown is then
        // simply the own log density.
        const double theirs = other->logdensities && i < other->nbrobj ? other->logdensities[i] : 0.0;
        const chipinfo* info = infoof(g);
        const float* mean = info ? info->mean.mean : nullptr;
        const uint32_t d = curmatrix.nbrmeasures;
        const double cx = mean && d > 0 ? mean[0] : 0.0;
        const double cy = mean && d > 1 ? mean[1] : 0.0;
        n = std::snprintf(out, capacity, " Obj %u \n Val %g \n Diff %g \n Grp %u \n Cx=%g \n Cy=%g \n Size %u ", i, own,
                          own - theirs, g, cx, cy, grp.count);
    } else if (g == groupcapacity) {
        n = std::snprintf(out, capacity, " ORF %s \n UNCLASSIFIED \n (%u in all) ", name, grp.count);
    } else {
        n = std::snprintf(out, capacity, " ORF %s \n Grp %u (size %u) ", name, g, grp.count);
    }
    if (n < 0) return 0;
    // snprintf reports the length the full text would have had; for a cut text the result is held
    // to what the buffer really contains.
    return int32_t(std::min<size_t>(size_t(n), capacity - 1));
}

// ---- the gene table of the selected cluster -------------------------------------------

const std::vector<zm2indi::tablerow>* genetablerows(const KvTable* table) {
    // Uses find rather than the index operator, so asking about an unknown table does not create
    // an empty entry.
    auto it = tablerows.find(table);
    return it == tablerows.end() ? nullptr : &it->second;
}

// Must be called when a table is destroyed: a later table at the same address would otherwise be
// taken for the old one and find its rows.
void releasegenetablerows(const KvTable* table) { tablerows.erase(table); }

// The reference stays valid while other tables are added, since map entries do not move, but not
// after this table's rows are released.
std::vector<zm2indi::tablerow>& genetablestore(const KvTable* table) { return tablerows[table]; }

void mixturefilldistancetable(KvTable* table, individual* indi) {
    if (auto* z = dynamic_cast<zm2indi*>(indi))
        z->filldistancetable(table);
    else if (table)
        table->SetRowCount(0);
}

void zm2indi::filldistancetable(KvTable* table) {
    if (!table) return;
    // The selected cluster is read by its number in this grouping, so the
    // rows always describe this individual's members.
    const group* sel = currentgroup && groups && currentgroup->number <= groupcapacity ? &groups[currentgroup->number]
                                                                                      : nullptr;
    if (!sel) {
        table->SetRowCount(0);
        return;
    }
    // The row count is set even for an empty cluster, where the stored rows are left alone;
    // readers must go by the count, not by the size of the store.
    table->SetRowCount(int32_t(sel->count));
    table->SelectRow(-1);
    if (sel->count == 0) return;

    std::vector<tablerow>& rows = tablerows[table];
    rows.clear();
    try {
        rows.resize(sel->count);
    } catch (const std::bad_alloc&) {
        // Erasing the entry ends the life of `rows`, so the function has to return without
        // touching it again.
        tablerows.erase(table);
        table->SetRowCount(0);
        return;
    }
    // Signed, because the closest cluster n may be -1 and would turn into a huge number in an
    // unsigned comparison.
    const int32_t G = int32_t(groupcapacity);
    for (uint32_t k = 0; k < sel->count; ++k) {
        const uint32_t i = sel->run[k];
        tablerow& r = rows[k];
        if (const objdatatype* g = generecord(i)) {
            r.name = g->name;
            r.description = g->description;
        }
        r.object = i;
        if (!initialised) continue;  // in, out, fit 0, closest -1, white
        int32_t n;
        if (mixturemodel) {
            objectrecord o;
            getobjectinfo(&o, i);
            r.in = o.in;
            r.out = o.out;
            r.fit = float(o.fit);
            n = o.closest;
        } else {
            // The classic criterion: distances to the own and the nearest
            // other cluster's mean.
            chipobjectinfo o;
            chipindi::getobjectinfo(&o, i);
            r.in = o.in;
            r.out = o.out;
            r.fit = o.fit;
            n = o.nearest;
        }
        const bool cluster = n >= 0 && n < G;
        r.closest = cluster ? n : -1;
        // Clusters share palette entries 0 to 14 in rotation, so cluster 17 gets entry 2. Entry 15
        // marks a gene with no closest cluster or one whose closest cluster has fewer than two
        // members.
        r.colour = grpalette[cluster && groups[n].count >= 2 ? n % 15 : 15];
    }
}

// ---- printed reports ----------------------------------------------------------------------

void zm2indi::printvalue(int32_t a) {
    // With the noise component the unassigned genes are part of the model.
    if (!mixturemodel || gmixnoisemode != 1)
        chipindi::printvalue(a);
    else
        printvaluewith(a, phantom()->count);
}

void zm2indi::printdetails() { printmodel(nullptr); }
void zm2indi::printmodel() { printmodel(nullptr); }

// Prints the clusters in the sequence of grouporder. `names` may be null; otherwise it is indexed
// by position in that sequence, not by group number, and must cover groupcount entries. A null
// entry falls back to the group number.
void zm2indi::printmodel(const char* const* names) {
    if (!mixturemodel) {
        chipindi::printdetails();
        return;
    }
    claimthreaddata();
    evaluate();
    if (gmixnoisemode == 1) txtprintf(0, "Noise weight %f.\n", noiseweight);
    txtprintf(0, "Variances (scalefactor %g):\n", gmixmodel.scalefactor);
    const uint32_t d = curmatrix.nbrmeasures;
    for (uint32_t p = 0; grouporder && p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        zm2info* z = g ? zinfo(g->number) : nullptr;
        if (!z) continue;
        // A record not marked valid is recomputed before its weight and variances are read.
        if (!z->valid) z->recompute();
        // Declared inside the loop so that its destructor writes out each cluster before the next
        // one starts.
        logtext out;
        char head[320];
        if (names && names[p])
            std::snprintf(head, sizeof head, "  %s of %u, weight %f:", names[p], g->count, z->weight);
        else
            std::snprintf(head, sizeof head, "  Grp%u of %u, weight %f:", g->number, g->count, z->weight);
        out.add(head);
        const float* values = gaussianeval ? z->variances : z->emvariances;
        if (gaussianeval && correlated) {
            out.add("\n");
            // Both loops stop at matsize as well as at the number of experiments, so a smaller
            // matrix is not read past its end.
            for (uint32_t r = 0; z->cov && r < d && r < z->matsize; ++r) {
                for (uint32_t c = 0; c < d && c < z->matsize; ++c) out.add(" %.4g", z->cov[r][c]);
                out.add("\n");
            }
        } else {
            for (uint32_t j = 0; values && j < d; ++j) out.add(" %.4g", values[j]);
        }
        out.add("\n");
    }
}

// Leave-one-out cross-validation (cross_validation.h).
#include "engine/classmarker/cross_validation.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/classmarker/marker_search.h"
#include "engine/classmarker/marker_vote.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"

namespace {

using markerkey = std::tuple<uint32_t, int32_t, int32_t, int32_t, int32_t, uint16_t>;
// Identifies a marker across runs: statistics and score change with each left-out sample, but
// gene, class set and couple flag do not, so a marker found anew can be matched to a given one.
markerkey keyof(const markertype& m) { return {m.gene, m.cls, m.cls2, m.cls3, m.cls4, m.couple}; }

// Grows the target with zeros before adding, so a marker whose arrays were never made can receive
// weights; an empty source adds nothing.
void addweights(std::vector<float>& into, const std::vector<float>& from, uint32_t samples) {
    if (into.size() < samples) into.resize(samples, 0.0f);
    for (size_t s = 0; s < from.size() && s < into.size(); ++s) into[s] += from[s];
}

}  // namespace

// For each sample in turn, hides it from the class and mask arrays, prepares the markers the mode
// asks for, classifies the sample from its own row and compares the outcome with its true class.
// In modes 1 and 2 marker k is looked up at column k of `matrix`, so markers and columns should be
// in the same order.
double crossvalidation(zm3instance& inst, int32_t mode, markertype* markers, uint32_t count, cmdtatype* matrix,
                       int32_t* predicted, double* confidence, bool bookkeeping, const uint8_t* mask, bool verbose,
                       uint8_t* right, const int32_t* classes, uint32_t nbrclasses) {
    const cmsettings& p = inst.cmparams;
    if (p.recreatemarkers) mode = 0;
    if (!classes) {
        classes = inst.sampleclass.data();
        nbrclasses = inst.nbrclasses;
    }
    const uint32_t m = curmatrix.nbrmeasures;
    // 1.
    if (nbrclasses <= 1) {
        showmsg(-1, "Can't cross-validate on a single class.");
        return 0.0;
    }
    uint32_t passing = 0;
    for (uint32_t s = 0; s < m; ++s) passing += (!mask || mask[s]) ? 1 : 0;
    if (passing <= 1) {
        showmsg(-1, "Can't cross-validate on less than 2 samples.");
        return 0.0;
    }
    if (mode == 0 && !inst.instcmdta) return 0.0;
    // 2.
    if (verbose) txtprintf(0, "ClassMarker cross-validation:\n");
    // 3.
    if (mode >= 1 && !markers) {
        markers = inst.markers.data();
        count = uint32_t(inst.markers.size());
    }
    std::vector<markertype> copy;
    if (mode == 1 || mode == 2) copy.assign(markers, markers + count);
    if (bookkeeping) {
        for (uint32_t k = 0; k < count; ++k) markers[k].rightweight = markers[k].predictedweight = 0.0;
        for (markertype& c : copy) c.rightweight = c.predictedweight = 0.0;
    }
    std::map<markerkey, uint32_t> givenindex;
    // emplace keeps the first of equal keys, so among duplicate given markers the first one
    // receives the weights in mode 0.
    for (uint32_t k = 0; k < count; ++k) givenindex.emplace(keyof(markers[k]), k);
    // 4.
    inst.chosenmarkers.clear();

    // k-NN without a matrix in modes 1 to 3 works on the markers' columns
    // of the instance's matrix.
    std::unique_ptr<cmdtatype> knnmatrix;
    // Sorting gives keepcolumns the ascending list it needs. A gene with several markers stays in
    // the list as often, so the reduced matrix has one column for each marker.
    if (p.knn && mode >= 1 && !matrix && inst.instcmdta && count) {
        std::vector<uint32_t> genes(count);
        for (uint32_t k = 0; k < count; ++k) genes[k] = markers[k].gene;
        std::sort(genes.begin(), genes.end());
        knnmatrix = std::make_unique<cmdtatype>();
        if (knnmatrix->assign(*inst.instcmdta) && knnmatrix->keepcolumns(genes.data(), count)) matrix = knnmatrix.get();
    }

    // Samples passing the mask whose turn came: all of them unless the run
    // was stopped, and the figures cover these.
    uint32_t reached = 0;
    uint32_t successes = 0;
    double rightsum = 0.0, wrongsum = 0.0;
    std::vector<int32_t> loclasses(m);
    std::vector<uint8_t> lomask(m);
    std::vector<double> totals(std::max<uint32_t>(nbrclasses, 1));
    cmdtatype local;
    std::vector<markertype> fresh;
    // 5.
    for (uint32_t s = 0; s < m; ++s) {
        if (abortflag) break;
        if (stoprequested) {
            // Cleared before asking, so that after a declined stop the loop goes on without asking
            // again for the same request.
            stoprequested = 0;
            if (askyesno(-1, "O.k. to stop the cross-validation\nbefore completion?")) break;
        }
        if (!mask || mask[s]) ++reached;
        // 5.1
        if (p.recreatemarkers && mask && !mask[s]) {
            if (right) right[s] = 1;
            continue;
        }
        const char* name = s < curmatrix.expnames.size() ? curmatrix.expnames[s].c_str() : "";
        // 5.2
        if (verbose) txtprintf(0, "\r%u/%u  ", s + 1, m);
        hostcb.runthreadprogress(intptr_t(s + 1), intptr_t(m), 1, "Cross-validation");
        // 5.3
        for (uint32_t t = 0; t < m; ++t) {
            const bool out = t == s || (mask && !mask[t]);
            // The sample leaves both arrays: search and scoring skip it by its zero mask, while
            // the vote and k-NN receive class -1 for it. Otherwise it would help to classify
            // itself.
            loclasses[t] = out ? -1 : classes[t];
            lomask[t] = out ? 0 : 1;
        }
        // 5.4
        const float* values = (mode >= 1 && matrix) ? matrix->rows[s] : inst.instcmdta ? inst.instcmdta->rows[s] : nullptr;
        if (!values) break;
        markertype* used = markers;
        uint32_t usedcount = count;
        cmdtatype* usedmatrix = matrix;
        // 5.5
        if (mode == 1 || mode == 2) {
            std::vector<uint8_t> marks(nbrclasses);
            for (size_t k = 0; k < copy.size(); ++k) {
                markertype& c = copy[k];
                if (c.excluded) continue;
                markermarks(c, nbrclasses, marks.data());
                // scoregene writes every statistics field, but mode 2 must keep the given
                // variances, scales, sign and score. It therefore fills a scratch marker, from
                // which the mode's fields are copied.
                markertype st = c;
                const double score =
                    scoregene(inst, matrix, c.gene, values, lomask.data(), classes, nbrclasses, marks.data(),
                              matrix ? int32_t(k) : -1, &st);
                c.presentin = st.presentin;
                c.presentout = st.presentout;
                c.sumin = st.sumin;
                c.sumout = st.sumout;
                c.sqin = st.sqin;
                c.sqout = st.sqout;
                c.meanin = st.meanin;
                c.meanout = st.meanout;
                if (mode == 1) {
                    c.varin = st.varin;
                    c.varout = st.varout;
                    c.scalein = st.scalein;
                    c.scaleout = st.scaleout;
                    c.negative = st.negative;
                    // Both failure values of scoregene, -1e30 with a matrix and -1 without, end as
                    // the same -1.
                    c.score = score < 0.0 ? -1.0 : score;
                }
            }
            used = copy.data();
            usedcount = uint32_t(copy.size());
        }
        // 5.6
        if (mode == 0) {
            // Only the marker columns are copied: the search reads the
            // instance's matrix in place.
            markersearch(inst, *inst.instcmdta, local, values, lomask.data(), classes, nbrclasses, fresh);
            for (markertype& f : fresh) {
                f.rightweight = f.predictedweight = 0.0;
                f.makeweights(m);
            }
            // The votes now work on the marker columns of `local`, so the sample's row has to come
            // from there too; the row used for the search is laid out by the columns of the
            // instance's matrix.
            values = local.rows[s];
            used = fresh.data();
            usedcount = uint32_t(fresh.size());
            usedmatrix = &local;
        }
        // 5.7
        int32_t w;
        std::fill(totals.begin(), totals.end(), 0.0);
        if (p.knn) {
            w = usedmatrix ? knnclassify(inst, *usedmatrix, totals.data(), lomask.data(), loclasses.data(), nbrclasses,
                                         int32_t(s), usedcount)
                           : -1;
        } else {
            w = votematrix(inst, usedmatrix, used, usedcount, -1, -1, loclasses.data(), -1, -1, -1, totals.data(),
                           int32_t(nbrclasses), values);
        }
        // 5.8
        if (!p.recreatemarkers && mask && !mask[s] && w >= 0)
            txtprintf(0x7F007F, "Masked %s classified as %d.\n", name, w);
        if (predicted) predicted[s] = w;
        // 5.9
        if (w < 0) {
            txtprintf(0xFF, "%s: cannot classify.\n", name);
            if (right) right[s] = 0;
            if (confidence) confidence[s] = 0.0;
            if (mode == 0 && int32_t(s) != inst.chosensample) fresh.clear();
            continue;
        }
        txtprintf(0, "Xval %s -> %u\n", name, uint32_t(w));
        // 5.10
        const double conf = votecontrast(totals.data(), nbrclasses, w);
        if (confidence) confidence[s] = conf;
        const bool ok = w == classes[s];
        if (ok) ++successes;
        if (right) right[s] = ok ? 1 : 0;
        if (!p.knn) {
            (ok ? rightsum : wrongsum) += conf;
            if (bookkeeping) {
                std::vector<std::pair<double, double>> before(usedcount);
                for (uint32_t k = 0; k < usedcount; ++k) before[k] = {used[k].rightweight, used[k].predictedweight};
                // Names the wrong prediction, or -1 when the sample was right, together with the
                // true class. The totals of the markers are compared with `before` afterwards to
                // get this sample's share.
                votematrix(inst, usedmatrix, used, usedcount, -1, -1, loclasses.data(), -1, ok ? -1 : w, classes[s],
                           nullptr, int32_t(nbrclasses), values);
                // Only this sample's share goes to the given markers: the
                // working copy's totals accumulate over the samples.
                if (used != markers) {
                    for (uint32_t k = 0; k < usedcount; ++k) {
                        uint32_t target = k;
                        // In modes 1 and 2 the copy has the order of the given markers, so the
                        // index serves directly. In mode 0 the fresh markers are matched by key,
                        // and those without a given counterpart are passed over.
                        if (mode == 0) {
                            auto it = givenindex.find(keyof(used[k]));
                            if (it == givenindex.end()) continue;
                            target = it->second;
                        } else if (k >= count) {
                            continue;
                        }
                        markers[target].rightweight += used[k].rightweight - before[k].first;
                        markers[target].predictedweight += used[k].predictedweight - before[k].second;
                    }
                }
                // makeweights zeroes all entries, so it runs only where the arrays are too short;
                // otherwise the weights of earlier samples would be lost.
                for (uint32_t k = 0; k < usedcount; ++k)
                    if (used[k].rightw.size() < m) used[k].makeweights(m);
                votematrix(inst, usedmatrix, used, usedcount, -1, -1, loclasses.data(), int32_t(s), ok ? -1 : w,
                           classes[s], nullptr, int32_t(nbrclasses), values);
            }
            // 5.11
            if (mode == 0) {
                // Fresh markers start each sample with zeroed arrays, so adding them here gathers
                // the weights of all samples in the given markers.
                for (const markertype& f : fresh) {
                    auto it = givenindex.find(keyof(f));
                    if (it == givenindex.end()) continue;
                    addweights(markers[it->second].rightw, f.rightw, m);
                    addweights(markers[it->second].wrongw, f.wrongw, m);
                }
            }
        }
        if (mode == 0) {
            if (int32_t(s) == inst.chosensample)
                inst.chosenmarkers = std::move(fresh);
            fresh.clear();
        }
    }
    // 6.
    if (verbose) txtprintf(0, "Cross-validation success rate: %u/%u.\n", successes, reached);
    // 7.
    if ((mode == 1 || mode == 2) && bookkeeping) {
        // The copy gathered its per-sample weights over the whole loop, so they replace the given
        // arrays in one go. Mode 3 needs no such step, as it works on the given markers
        // themselves.
        for (uint32_t k = 0; k < count && k < copy.size(); ++k) {
            markers[k].rightw = copy[k].rightw;
            markers[k].wrongw = copy[k].wrongw;
        }
    }
    // 8.
    if (!successes) return 0.0;
    // Eight right samples with confidences summing to 4.0 and two wrong ones summing to 0.5 give
    // 0.5 + 8 - 0.25 = 8.25. With k-NN both sums stay 0 and the result is the plain number of
    // successes.
    double precision = rightsum / successes + successes;
    if (reached > successes) precision -= wrongsum / (reached - successes);
    return precision;
}

// The class-marker task (cm_task.h).
#include "engine/classmarker/cm_task.h"

#include <algorithm>
#include <new>

#include "engine/classmarker/cross_validation.h"
#include "engine/classmarker/marker_search.h"
#include "engine/classmarker/marker_vote.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fatal_exit.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"

// Runs one class-marker task from the parameter dialog to a finished result, and leaves the
// outcome in the global `cmresult` and in the instance's `markers`. `runtask` resets the
// per-sample results, then either cross-validates the used samples (kind 2) or trains on some of
// them and classifies the others (kind 3). Both kinds need markers from the search before any
// weighting or validation. An early end goes through `noresult`, which flags `cmresult`, sets the
// toolbar back to ready and returns 0, so a reader of `cmresult` has to look at that flag first. A
// completed run returns 1.
cmresultblock cmresult;

namespace {

// Red sits in the lowest byte and blue in the third, so 0x0000FF is pure red and 0x7F7F00 is half
// green plus half blue.
constexpr uint32_t teal = 0x7F7F00, red = 0x0000FF;

// Copies the parameters beside the results, so a later change to `cmparams` does not alter what
// the result block says it was computed with.
void fillsettings(const zm3instance& inst, cmresultblock& r) {
    const cmsettings& p = inst.cmparams;
    r.markspercouple = p.markspercouple;
    r.marksperclass = p.marksperclass;
    r.allownegs = p.allownegs;
    r.multiclass = p.multiclass;
    r.stoprefineonok = p.stoprefineonok;
    r.refined = 0;
    r.logtransform = p.logtransform;
    r.allownas = p.allownas;
    r.valceiling = p.valceiling;
    r.valfloor = p.valfloor;
    r.valmindiff = p.valmindiff;
    r.valminratio = p.valminratio;
    r.knn = p.knn;
}

// The host's parameter dialog over the shown class-marker rows; 1 ok,
// 2 cancelled.
int32_t parameterdialog(zm3instance& inst) {
    // Three parallel lists: the same index means the same parameter. Only pointers are gathered,
    // so the texts must stay valid until the dialog closes.
    std::vector<const char*> labels, values, helps;
    for (cmparamrow* r = zm3markertable; r->key; ++r) {
        // A hidden row is forced back to its default here, which happens even if the user then
        // cancels the dialog.
        if (!r->shown) {
            inst.setparamvalue(r->code, r->defaultval);
            continue;
        }
        labels.push_back(r->label);
        const char* v = inst.cmvaluetext(r->code);
        values.push_back(v ? v : r->defaultval);
        helps.push_back(r->help);
    }
    // The null entries end the lists; the callback gets no count.
    labels.push_back(nullptr);
    values.push_back(nullptr);
    helps.push_back(nullptr);
    char answer[256] = "";
    static const char title[] = "ClassMarker parameters|HowTo/HowToChooseCMParam.htm";
    inst.cmpage = true;
    int32_t result;
    for (;;) {
        result = hostcb.paramedit(reinterpret_cast<intptr_t>(title), 0, reinterpret_cast<intptr_t>(labels.data()),
                                  reinterpret_cast<intptr_t>(values.data()), reinterpret_cast<intptr_t>(helps.data()),
                                  0, 0, reinterpret_cast<intptr_t>(answer), 0, 0);
        // Only 3 keeps the loop going: it asks whether to quit, and a "no" opens the dialog again
        // with the same lists.
        if (result != 3) break;
        if (askyesno(-1, "Sure to abort and quit now?")) {
            hostcb.closehelp();
            fatalexit(-3);
        }
    }
    inst.cmpage = false;
    return result;
}

// Shared early exit. It touches no other field of `cmresult`, so after a cancelled dialog the
// arrays of the previous run are still there behind the flag.
int32_t noresult() {
    cmresult.noresult = true;
    settoolbarready();
    return 0;
}

}  // namespace

void settoolbarrunning() {
    static const uint8_t flags[6] = {0, 0, 0, 0, 1, 1};
    hostcb.settoolbarstate(flags, "Running...", "Please wait...", nullptr, nullptr, nullptr, nullptr);
}

void settoolbarready() {
    static const uint8_t flags[6] = {1, 0, 0, 1, 1, 1};
    hostcb.settoolbarstate(flags, "Ready.", "Issue a command, please...", nullptr, nullptr, nullptr, nullptr);
}

int32_t zm3instance::runtask(int32_t kind, const cmtaskpage& page) {
    const uint32_t m = curmatrix.nbrmeasures;
    // 1.
    settoolbarrunning();
    hostcb.runthreadprogress(0, 0, 0, kind == 3 ? "Train-and-Test" : "Cross-validation");
    // 2.
    cmresult.noresult = false;
    if (parameterdialog(*this) == 2) return noresult();
    // 3.
    storeparams();
    // Every sample starts as not predicted (-1), not right and with zero confidence; samples the
    // task never reaches keep these values.
    cmresult.predicted.assign(m, -1);
    cmresult.right.assign(m, 0);
    cmresult.confidence.assign(m, 0.0);
    cmresult.precision = 0.0;
    cmresult.task = kind;
    if (kind != 2 && kind != 3) {
        txtprintf(teal, "Done.\n");
        return noresult();
    }
    heldoutscoring = false;
    heldoutscoring = true;
    if (!instcmdta || !page.runclass || !page.sampleused) return noresult();
    std::vector<uint8_t> mask(m);
    // This is the caller's own array, not a copy: the loop below writes -1 into it for each unused
    // sample, and the page keeps that change.
    int32_t* classes = page.runclass;
    for (uint32_t s = 0; s < m; ++s) {
        if (!page.sampleused[s]) classes[s] = -1;
        // The mask admits a sample only if it is used and has a class; the search and the
        // validation take their samples from it.
        mask[s] = page.sampleused[s] && classes[s] >= 0 ? 1 : 0;
    }
    // A failed allocation gives null and ends as a run without result instead of throwing.
    std::unique_ptr<cmdtatype> matrix(new (std::nothrow) cmdtatype());
    if (!matrix) return noresult();
    std::vector<markertype> found;

    if (kind == 2) {
        // 4.1, 4.2
        hostcb.runthreadprogress(0, intptr_t(m), 1, "Cross-validation");
        txtprintf(0, "Computing...\n");
        int32_t top = -1;
        for (uint32_t s = 0; s < m; ++s) top = std::max(top, classes[s]);
        // Highest class number plus one, gaps included: classes 0 and 3 give 4. With no classed
        // sample `top` stays -1 and the count is 0, which the next test rejects.
        const uint32_t nclasses = uint32_t(top + 1);
        if (nclasses < 2) {
            showmsg(-1, "Can't compute on a single class.");
            return noresult();
        }
        // 4.3
        txtprintf(teal, "Getting Class Markers...\n");
        if (!matrix->assign(*instcmdta)) return noresult();
        const uint32_t n = markersearch(*this, *matrix, nullptr, mask.data(), classes, nclasses, found);
        if (!n) {
            txtprintf(red, "No markers found.\n");
            txtprintf(teal, "Done.\n");
            return noresult();
        }
        // 4.4, 4.5
        txtprintf(teal, "Found %u markers. Cross-validating...\n", n);
        for (markertype& mk : found) mk.makeweights(m);
        const int32_t mode = cmparams.recreatemarkers ? 0 : 1;
        cmresult.precision = crossvalidation(*this, mode, found.data(), uint32_t(found.size()), matrix.get(),
                                             cmresult.predicted.data(), cmresult.confidence.data(), true,
                                             mask.data(), false, cmresult.right.data(), classes, nclasses);
        txtprintf(0, "Cross-validation precision is %f.\n", cmresult.precision);
        // 4.6
        uint32_t counted = 0, wrong = 0;
        for (uint32_t s = 0; s < m; ++s)
            if (mask[s] && classes[s] >= 0) {
                // With 40 samples counted and 3 not right, the text reads 37/40=0.925000. The
                // division is reached only when `wrong` is above 0, so `counted` cannot be 0
                // there.
                ++counted;
                wrong += cmresult.right[s] == 0;
            }
        if (wrong) {
            txtprintf(0, "%u/%u samples misclassified.\n", wrong, counted);
            txtprintf(0, "Success rate %u/%u=%f.\n", counted - wrong, counted, double(counted - wrong) / counted);
        } else {
            txtprintf(0, "All %u samples re-classified correctly.\n", counted);
        }
        // 4.7
        markers.clear();
        // Markers kept for a chosen sample take precedence over the ones just found. They are
        // moved out and the choice is reset, so the next run does not show them again.
        if (chosensample >= 0 && !chosenmarkers.empty()) {
            showmsg(-1, "Showing markers for sample %u.", uint32_t(chosensample));
            markers = std::move(chosenmarkers);
            chosenmarkers.clear();
            chosensample = -1;
        } else {
            markers = std::move(found);
        }
    } else {
        // 5.1, 5.2
        hostcb.runthreadprogress(0, intptr_t(m), 0, "Train-and-Test/Training");
        txtprintf(0, "Training...\n");
        // Training needs class numbers without gaps, so view classes are renumbered in order of
        // first appearance. Train samples of classes 5, 2, 5 become 0, 1, 0, with `toview` = {5,
        // 2} and `fromview` = {-1, -1, 1, -1, -1, 0}.
        std::vector<int32_t> training(m, -1), toview;
        std::vector<int32_t> fromview;
        for (uint32_t s = 0; s < m; ++s) {
            // The values 0 and 255 both keep a sample out of training. Without a `sampletest`
            // array nothing trains, and the run stops at the class count below.
            const bool trains = page.sampletest && page.sampletest[s] != 0 && page.sampletest[s] != 255;
            if (!trains || classes[s] < 0) {
                // Clearing the mask keeps test samples out of the marker search, so they cannot
                // influence the markers they are tested with.
                mask[s] = 0;
                continue;
            }
            const int32_t c = classes[s];
            if (size_t(c) >= fromview.size()) fromview.resize(size_t(c) + 1, -1);
            if (fromview[size_t(c)] < 0) {
                fromview[size_t(c)] = int32_t(toview.size());
                toview.push_back(c);
            }
            training[s] = fromview[size_t(c)];
        }
        const uint32_t ntrain = uint32_t(toview.size());
        if (ntrain < 2) {
            showmsg(-1, "Can't compute on a single class.");
            return noresult();
        }
        // 5.3
        txtprintf(teal, "Getting Class Markers...\n");
        if (!matrix->assign(*instcmdta)) return noresult();
        const uint32_t n = markersearch(*this, *matrix, nullptr, mask.data(), training.data(), ntrain, found);
        if (!n) {
            txtprintf(red, "No markers found.\n");
            txtprintf(teal, "Done.\n");
            return noresult();
        }
        txtprintf(0, "Found %u markers.\n", n);
        for (markertype& mk : found) mk.makeweights(m);
        // 5.4
        if (askyesno(-1, "Cross-validate the Train set?")) {
            txtprintf(0, "Cross-validating...\n");
            const int32_t mode = cmparams.recreatemarkers ? 0 : 1;
            cmresult.precision = crossvalidation(*this, mode, found.data(), uint32_t(found.size()), matrix.get(),
                                                 cmresult.predicted.data(), cmresult.confidence.data(), true,
                                                 mask.data(), false, cmresult.right.data(), training.data(), ntrain);
            txtprintf(0, "Cross-validation precision is %f.\n", cmresult.precision);
            uint32_t counted = 0, wrong = 0;
            for (uint32_t s = 0; s < m; ++s) {
                int32_t& p = cmresult.predicted[s];
                // Validation ran on training numbers; each prediction is turned back into a view
                // class exactly once.
                if (p >= 0 && uint32_t(p) < ntrain) p = toview[size_t(p)];
                if (mask[s]) {
                    ++counted;
                    wrong += cmresult.right[s] == 0;
                }
            }
            if (wrong) {
                txtprintf(0, "%u/%u samples misclassified.\n", wrong, counted);
                txtprintf(0, "Success rate %u/%u=%f.\n", counted - wrong, counted,
                          double(counted - wrong) / counted);
            } else {
                txtprintf(0, "All %u Train samples re-classified correctly.\n", counted);
            }
        } else {
            // Without validation the train samples would still hold the initial 0 and read as
            // misclassified.
            std::fill(cmresult.right.begin(), cmresult.right.end(), uint8_t(1));
        }
        // 5.5 Testing.
        std::vector<double> totals(ntrain + 1, 0.0);
        for (uint32_t s = 0; s < m; ++s) {
            hostcb.runthreadprogress(intptr_t(s + 1), intptr_t(m), 0, "Train-and-Test/Testing");
            if (training[s] >= 0) continue;  // a training sample keeps its prediction
            const int32_t viewclass = classes[s];
            // A used sample without a class has nothing to be compared with, so it is marked right
            // and gets no prediction.
            if (viewclass < 0) {
                if (page.sampleused[s]) cmresult.right[s] = 1;
                continue;
            }
            // The size test must come first, since a test class may be higher than any trained
            // one: with `fromview` of size 6, class 7 would read past its end.
            const bool trained = size_t(viewclass) < fromview.size() && fromview[size_t(viewclass)] >= 0;
            const float* row = matrix->rows ? matrix->rows[s] : nullptr;
            // The buffer is shared by all test samples, so the sums of the previous one have to
            // go.
            std::fill(totals.begin(), totals.end(), 0.0);
            int32_t winner;
            if (cmparams.knn) {
                winner = knnclassify(*this, *matrix, totals.data(), mask.data(), training.data(), ntrain, int32_t(s),
                                     uint32_t(found.size()));
            } else {
                winner = votematrix(*this, matrix.get(), found.data(), uint32_t(found.size()), -1, -1,
                                    training.data(), int32_t(s), -1, -1, totals.data(), int32_t(ntrain), row);
            }
            if (winner < 0) continue;
            // A number outside the trained classes would index past `toview`.
            if (uint32_t(winner) >= ntrain) {
                txtprintf(red, "Unexpected winner class %d.\n", winner);
                continue;
            }
            const int32_t predictedview = toview[size_t(winner)];
            txtprintf(0, "%s -> %d\n", curmatrix.expnames[s].c_str(), predictedview);
            cmresult.predicted[s] = predictedview;
            // A class that was never trained cannot be predicted, so its samples do not count as
            // errors.
            const bool right = predictedview == viewclass || !trained;
            cmresult.right[s] = right ? 1 : 0;
            cmresult.confidence[s] = votecontrast(totals.data(), ntrain, winner);
            if (!cmparams.knn) {
                // Both classes go to the second vote in training numbers: with `toview` = {5, 2},
                // a sample of class 2 predicted as 5 gives winner 0 and true class 1. The null
                // totals leave the sums alone.
                const int32_t trueclass = right ? winner : (trained ? fromview[size_t(viewclass)] : winner);
                votematrix(*this, matrix.get(), found.data(), uint32_t(found.size()), -1, -1, training.data(),
                           int32_t(s), winner, trueclass, nullptr, int32_t(ntrain), row);
            }
        }
        // 5.6 Markers back in view classes.
        auto back = [&](int32_t& c) {
            if (c >= 0 && uint32_t(c) < ntrain) c = toview[size_t(c)];
        };
        // This has to wait until testing is over, because voting compares against training
        // numbers. It must also run only once: with `toview` = {1, 0} a second pass would undo the
        // first.
        for (markertype& mk : found) {
            back(mk.cls);
            back(mk.cls2);
            back(mk.cls3);
            back(mk.cls4);
        }
        markers = std::move(found);
    }
    // 6.
    fillsettings(*this, cmresult);
    // The matrix passes to the result block only now, after its last use here; the local pointer
    // is empty afterwards.
    cmresult.matrix = std::move(matrix);
    txtprintf(teal, "Done.\n");
    settoolbarready();
    return 1;
}

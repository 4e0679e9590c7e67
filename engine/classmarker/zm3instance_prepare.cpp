// Data preparation of the class-marker analysis: the gene filter, the
// per-sample normalisation, the view values and the sample classes
// (zm3instance.h).
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/classmarker/zm3instance.h"
#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/data/chipinstance.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/data/gene_matrix.h"

namespace {

// The floor that readings are raised to: with a log transform it must
// stay above 0.
float effectivefloor(const cmsettings& p) {
    // Without a log transform the floor is used as configured, so it may be zero or negative.
    if (!p.logtransform) return p.valfloor;
    // A floor of 0 or less would let log() run on a value it has no finite result for, so a floor
    // of -5, for example, becomes 0.00001.
    return p.valfloor > 0.0f ? p.valfloor : 0.00001f;
}

// Filter status of one gene's readings (0 valid, else the reason).
uint8_t filtergene(const cmsettings& p, const float* values, uint32_t m, float floor) {
    // The tests below run in a fixed order and the first that fails gives the status, so a gene
    // that breaks several rules reports just one reason.
    float lo = 0.0f, hi = 0.0f;
    uint32_t replaced = 0;
    for (uint32_t s = 0; s < m; ++s) {
        float v = values[s];
        // This returns before any range is known; filterandnormalize relies on status 3 to leave
        // the gene without new arrays.
        if (ismissing(v) && !p.allownas) return 3;
        // Readings are clamped to the range from floor to valceiling before they count for lo and
        // hi, and each clamped reading is counted for the test on replaced values.
        if (v < floor) {
            v = floor;
            ++replaced;
        } else if (v > p.valceiling) {
            v = p.valceiling;
            ++replaced;
        }
        // The first reading seeds both limits; otherwise the initial 0 would stand as the minimum
        // of a gene whose readings are all positive.
        if (s == 0 || v < lo) lo = v;
        if (s == 0 || v > hi) hi = v;
    }
    // The caller's floor is above 0 under a log transform, so a ceiling of 0 or less can still
    // pull lo down to a value that has no logarithm.
    if (p.logtransform && lo <= 0.0f) return 5;
    // The spread is taken after clamping: with floor 20 and valmindiff 100, readings 10 and 90
    // give 90 - 20 = 70, hence status 4.
    if (hi - lo < p.valmindiff) return 4;
    // The division is integral: of 5 samples, 3 replaced ones reject the gene (5 / 2 = 2); of 4
    // samples, 2 still pass.
    if (replaced > m / 2) return 1;
    // The fold change makes sense only when both limits have the same sign; a range that touches
    // or crosses 0 skips the test. For 100 to 250 and valminratio 3, 250 < 300 rejects. For
    // negative values the quotient turns round: -8 to -2 gives 4.
    if ((lo > 0.0f && hi > 0.0f && hi < p.valminratio * lo) || (lo < 0.0f && hi < 0.0f && lo / hi < p.valminratio))
        return 2;
    return 0;
}

}  // namespace

// Filters the genes, then scales each sample over the valid genes, then derives the view rows from
// those results. It returns false when memory or the cmdtatype cannot be had, but true when no
// gene passes, so a caller must not read true as proof of usable data.
bool zm3instance::filterandnormalize() {
    const uint32_t m = curmatrix.nbrmeasures;
    const uint32_t genes = nbrobj;
    const cmsettings& p = cmparams;
    const float floor = effectivefloor(p);
    if (genebuffer.size() < genes) genebuffer.assign(genes, 0.0f);

    // 2., 3. Reasons and fresh arrays.
    uint32_t valid = 0;
    for (uint32_t g = 0; g < genes; ++g) {
        objdatatype* o = curmatrix.objdata[g];
        o->filterstatus = filtergene(p, o->origdata, m, floor);
        // A gene with status 3 keeps the arrays it had; genes rejected for another reason do get
        // new ones, although the normalisation below fills only those with status 0.
        if (o->filterstatus == 3) continue;
        std::free(o->markerdata);
        std::free(o->markerview);
        o->markerdata = allocvalues(m);
        o->markerview = allocvalues(m);
        if (!o->markerdata || !o->markerview) {
            showmsg(-1, "Out of memory.");
            return false;
        }
        if (o->filterstatus == 0) ++valid;
    }
    // 4.
    if (!valid) {
        showmsg(-1, "Warning: No genes passed the filter.\nPlease edit filter values.");
        // The statistics are rebuilt here too, so that no sums from an earlier filter setting
        // outlive it.
        rebuildclassstats();
        return true;
    }
    // 5. Every sample to mean 0 and standard deviation 1 over the valid genes.
    txtprintf(0, "%u valid genes found.\n", valid);
    txtprintf(0, "Normalizing columns...");
    sampleincluded.assign(m, 1);
    bool excluded = false;
    // Two passes per sample: the first stores the clamped, perhaps logged values in genebuffer and
    // sums them, the second scales them. genebuffer holds one sample at a time.
    for (uint32_t s = 0; s < m; ++s) {
        double sum = 0.0, squares = 0.0;
        uint32_t n = 0;
        for (uint32_t g = 0; g < genes; ++g) {
            const objdatatype* o = curmatrix.objdata[g];
            if (o->filterstatus) continue;
            float v = o->origdata[s];
            if (v < floor) v = floor;
            if (ismissing(v)) continue;
            if (v > p.valceiling) v = p.valceiling;
            const double t = p.logtransform ? std::log(double(v)) : double(v);
            // A skipped gene leaves an older value in its slot; the second pass tests origdata
            // first and so never uses it.
            genebuffer[g] = float(t);
            sum += t;
            squares += t * t;
            ++n;
        }
        const double mean = n ? sum / n : 0.0;
        // Mean of the squares minus square of the mean: values 1, 2, 3 give 14 / 3 - 4 = 0.667, so
        // sd is 0.816 and the value 1 becomes -1.22. No values give 0 and exclude the sample.
        const double variance = n ? squares / n - mean * mean : 0.0;
        // Rounding can leave a flat sample with a tiny variance of either sign, hence the absolute
        // value and the tolerance; it also keeps sqrt and the division below away from such
        // values.
        if (std::fabs(variance) < 1e-10) {
            sampleincluded[s] = 0;
            excluded = true;
            continue;
        }
        const double sd = std::sqrt(variance);
        for (uint32_t g = 0; g < genes; ++g) {
            objdatatype* o = curmatrix.objdata[g];
            if (o->filterstatus) continue;
            o->markerdata[s] = ismissing(o->origdata[s]) ? kv_missing : float((genebuffer[g] - mean) / sd);
        }
    }
    txtprintf(0, "done.\n");
    // 6.
    if (excluded) showmsg(-1, "One or more samples have null variance\nand will be excluded from analysis.");
    // 7. View values.
    if (p.norm4view) txtprintf(0, "Normalizing rows for viewing...");
    for (uint32_t g = 0; g < genes; ++g) {
        objdatatype* o = curmatrix.objdata[g];
        if (o->filterstatus) continue;
        auto usable = [&](uint32_t s) { return sampleincluded[s] && ispresent(o->markerdata[s]); };
        if (!p.norm4view) {
            // Without row scaling the view repeats markerdata, except that excluded samples show
            // as missing.
            for (uint32_t s = 0; s < m; ++s) o->markerview[s] = sampleincluded[s] ? o->markerdata[s] : kv_missing;
            continue;
        }
        // The row scaling works on the already normalised values and writes only markerview;
        // markerdata, which the class statistics read, stays as it is.
        double sum = 0.0, squares = 0.0;
        uint32_t n = 0;
        for (uint32_t s = 0; s < m; ++s)
            if (usable(s)) {
                sum += o->markerdata[s];
                squares += double(o->markerdata[s]) * o->markerdata[s];
                ++n;
            }
        const double mean = n ? sum / n : 0.0;
        const double variance = n ? squares / n - mean * mean : 0.0;
        // A gene without spread over the included samples sits at the
        // centre of the view.
        const double sd = variance > 0.0 ? std::sqrt(variance) : 0.0;
        for (uint32_t s = 0; s < m; ++s)
            o->markerview[s] = !usable(s) ? kv_missing : sd > 0.0 ? float((o->markerdata[s] - mean) / sd) : 0.0f;
    }
    // 8.
    instcmdta.reset(new (std::nothrow) cmdtatype());
    if (!instcmdta || !instcmdta->loaddata(genes, m)) {
        // A cmdtatype that failed to load is dropped, so instcmdta is either loaded or null.
        instcmdta.reset();
        showmsg(-1, "Can't get new instcmdta.");
        return false;
    }
    txtprintf(0, "done.\n");
    // During a load the classes are built only after this call, and prepareclassmarker rebuilds
    // the statistics again then; a later call with classes in place gets them here.
    rebuildclassstats();
    return true;
}

void zm3instance::preparedata(population* pop, int32_t mode) {
    // 1.
    loadfailed = false;
    hostcb.winprop(5, 660, 449, 799, 1199, 0, 24, "Interface/InterExpTree.htm");
    hostcb.winprop(6, 300, 300, 799, 1199, 0, 8, "Interface/NotesWin.htm");
    hostcb.winprop(0, 599, 449, 799, 1199, 0, 24,
                   classmarkermode ? "Interface/CMInterMainWinGeneral.htm" : "Interface/InterMainWinGeneral.htm");
    // 2.
    zm2instance::preparedata(pop, mode);
    // 3.
    takepreferences();
    // 4.  A failed class-marker preparation, or a project whose tabs
    // cannot be read whole, ends the load: nothing of it is shown as ready.
    if (!classmarkermode) return;
    // The order matters: the tabs are read into the view that prepareclassmarker creates, and the
    // short circuit skips them if that step failed.
    if (!prepareclassmarker(pop) || !readprojecttabs(pop ? pop->master : nullptr)) preparefailed = 1;
}

bool zm3instance::readprojecttabs(individual* owner) {
    projecttabsread = false;
    // Having no project to read counts as success; projecttabsread stays false to tell this from
    // tabs really read.
    if (classmarkerprojectpath.empty() || !zm3views.loadproject) return true;
    // The tabs go into the view on the GUI thread, through the individual's
    // synchronisation (zm3indi::grsynchronize, kind 1).
    const std::string path = classmarkerprojectpath;
    // A nonzero answer means success. The local copy keeps the passed pointer valid even if the
    // member changes during the call; a null owner is refused like a failed read.
    if (owner && hostcb.grsynchronize(reinterpret_cast<intptr_t>(owner), 1,
                                      reinterpret_cast<intptr_t>(path.c_str())) != 0) {
        projecttabsread = true;
        return true;
    }
    // Refused whole: the path is forgotten, so that no save writes the
    // dataset part alone over the project the user has.
    classmarkerprojectpath.clear();
    releaseclassmarkerdata();
    loadfailed = true;
    return false;
}

void zm3instance::rebuildclassstats() {
    const uint32_t m = curmatrix.nbrmeasures;
    classstats.clear();
    // The old statistics are already cleared, so without classes the table stays empty instead of
    // stale.
    if (nbrclasses == 0 || sampleclass.size() < m) return;
    // One flat table of genes times classes; the cast makes the product 64 bits wide on a 64-bit
    // platform, before it can overflow.
    classstats.assign(size_t(nbrobj) * nbrclasses, classstat{});
    for (uint32_t g = 0; g < nbrobj && g < curmatrix.objdata.size(); ++g) {
        const objdatatype* o = curmatrix.objdata[g];
        if (!o || o->filterstatus || !o->markerdata) continue;
        for (uint32_t s = 0; s < m; ++s) {
            const int32_t k = sampleclass[s];
            if (k < 0 || uint32_t(k) >= nbrclasses) continue;
            classstat& c = stat(g, uint32_t(k));
            // samples counts before the test for missing values and present after it: five samples
            // with one missing give 5 and 4, and the sums belong to the 4.
            ++c.samples;
            const float v = o->markerdata[s];
            if (ismissing(v)) continue;
            c.sum += v;
            c.squares += double(v) * v;
            ++c.present;
        }
    }
}

bool zm3instance::prepareclassmarker(population* pop) {
    // 5.
    {
        // The host reads six button flags (Open, Run, Stop, Save, Info,
        // Exit): only Exit stays on while the data load.
        static const uint8_t running[6] = {0, 0, 0, 0, 0, 1};
        hostcb.settoolbarstate(running, "Your data is being loaded", "Wait for the end of loading", nullptr, nullptr,
                               nullptr, nullptr);
    }
    releaseclassmarkerdata();
    for (uint32_t g = 0; g < nbrobj && g < curmatrix.objdata.size(); ++g) {
        objdatatype* o = curmatrix.objdata[g];
        if (!o) continue;
        // The pointers must be nulled as well as freed, because filterandnormalize skips genes
        // with status 3 and would leave them dangling.
        std::free(o->markerdata);
        std::free(o->markerview);
        o->markerdata = o->markerview = nullptr;
    }
    // Every failure after this point goes through here, so a broken load leaves neither partial
    // class-marker data nor an unset loadfailed.
    auto failed = [&] {
        releaseclassmarkerdata();
        loadfailed = true;
        return false;
    };
    if (abortflag) return failed();
    const uint32_t m = curmatrix.nbrmeasures;
    // 6.
    if (m < 2) {
        showmsg(-1, "Need at least two data series (samples).");
        return failed();
    }
    // 7.
    for (uint32_t s = 0; s < m; ++s)
        if (curmatrix.expnames[s].find('|') == std::string::npos) curmatrix.expnames[s] = "NoClass|" + curmatrix.expnames[s];
    // Markers tell a class from the others: with one class there is nothing
    // to tell apart, and a project of it would only look like a result.
    const auto classof = [](uint32_t s) {
        // Each name has a '|' by now: "ctrl|s1" gives class "ctrl", and a plain "s7" has become
        // "NoClass|s7".
        const std::string& e = curmatrix.expnames[s];
        return e.substr(0, e.find('|'));
    };
    // Looks for the first sample whose class differs from that of sample 0; reaching m means there
    // is only one class.
    uint32_t other = 1;
    while (other < m && classof(other) == classof(0)) ++other;
    if (other == m) {
        showmsg(-1,
                "A class-marker analysis needs samples of at least two classes;\nall %u samples are of the class "
                "\"%s\".",
                m, classof(0).c_str());
        return failed();
    }
    // 8.
    genebuffer.assign(nbrobj, 0.0f);
    if (!filterandnormalize()) return failed();
    // 9. Classes by runs of equal class names.
    sampleclass.assign(m, -1);
    classlist.clear();
    // Only neighbours are compared, so the order of samples matters: classes A, A, B, A yield
    // three entries and the indices 0, 0, 1, 2.
    for (uint32_t s = 0; s < m; ++s) {
        const std::string& e = curmatrix.expnames[s];
        const std::string name = e.substr(0, e.find('|'));
        // The test for s == 0 must come first, since back() on an empty list is undefined.
        if (s == 0 || name != classlist.back().name) {
            if (classlist.size() == kv_maxclasslist) {
                showmsg(-1, "Too many sample classes (%u, at most 128).", uint32_t(kv_maxclasslist) + 1);
                return failed();
            }
            classlist.push_back({0, name});
        }
        ++classlist.back().samples;
        sampleclass[s] = int32_t(classlist.size() - 1);
    }
    // Must be set before the rebuild below, which sizes its table by it.
    nbrclasses = uint32_t(classlist.size());
    // 10.
    rebuildclassstats();
    // 11.
    txtprintf(0x7F7F00, "%u data classes found:\n", nbrclasses);
    for (const classentry& c : classlist) txtprintf(0x7F7F00, "  %s, %u samples\n", c.name.c_str(), c.samples);
    // 12.
    contrast = 8.0f;
    contrastscale = 0.40625f;
    // 13. The view of the layer above, which also drops flat samples.
    if (zm3views.createview && !zm3views.createview(*this, pop)) return failed();
    return true;
}

void zm3instance::takepreferences() {
    ZMPreferences* prefs = currentpreferences();
    if (!prefs) return;
    // Colours are copied only if they were really read; otherwise the instance keeps its own
    // palette.
    if (prefs->clusterscolorread)
        for (int i = 0; i < 15; ++i) grpalette[i] = prefs->clusterscolor[i];
    if (prefs->palettecolorread)
        for (int i = 0; i < 15; ++i) heatpalette[i] = prefs->palettecolor[i];
    show3dclustersize = prefs->prclshow3dclustersize;
    showcenters = prefs->prclshowcenters;
    preferencestaken = true;
}

void zm3instance::storepreferences() {
    ZMPreferences* prefs = currentpreferences();
    // Without a prior takepreferences, showcenters would not come from the preferences, and
    // writing it back would overwrite the user's setting.
    if (prefs && preferencestaken) prefs->prclshowcenters = static_cast<uint8_t>(showcenters);
}

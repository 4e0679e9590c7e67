// The scene of a clustering individual, as the 3D painter reads it.
#include "engine/clusterview/cluster_scene.h"

#include <algorithm>

#include "engine/clusterview/fit_colours.h"
#include "engine/clustering/chipindi.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/pca.h"

// The scene borrows rather than owns part of its data. The profile pointers lead into the matrix
// records or the individual, and the fit buffers belong to `clusterdisplay`, so a scene must be
// used up before any of these change. A null individual gives an empty scene.
clusterscene scenefromchipindi(chipindi* indi, int32_t selectx, int32_t selecty, int32_t selectz, bool descriptions) {
    clusterscene s;
    if (!indi) return s;
    const uint32_t n = indi->nbrobj;
    s.pca = chipview.showpca != 0;
    // Must run before the loop below, which takes each record's `pcadata` as its profile.
    if (s.pca) updatepcacoords(indi);
    s.nbrmeasures = curmatrix.nbrmeasures;
    s.experimentnames = curmatrix.expnames;
    s.profiles.resize(n);
    s.genenames.resize(n);
    if (descriptions) s.descriptions.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const objdatatype* rec = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
        // A null profile is allowed here, as for a gene without a record in PCA mode. The scaling
        // loop skips it.
        s.profiles[i] = s.pca ? (rec ? rec->pcadata : nullptr) : indi->getprofile(i);
        if (i < curmatrix.objdata.size() && curmatrix.objdata[i] && curmatrix.objdata[i]->name)
            s.genenames[i] = curmatrix.objdata[i]->name;
        if (descriptions && rec && rec->description) s.descriptions[i] = rec->description;
    }
    // The data scaling over every gene's prepared values (missing skipped):
    // the data range fills box coordinates 10..590.
    float lo = 0.0f, hi = 0.0f;
    // The first value found seeds both ends, so the zeros above never widen the range: values 3
    // and 5 give 3..5, not 0..5.
    bool any = false;
    for (uint32_t i = 0; i < n; ++i) {
        const float* p = s.profiles[i];
        if (!p) continue;
        for (uint32_t e = 0; e < s.nbrmeasures; ++e) {
            if (p[e] == kv_missing) continue;
            lo = any ? std::min(lo, p[e]) : p[e];
            hi = any ? std::max(hi, p[e]) : p[e];
            any = true;
        }
    }
    // Without a single known value the scaling stays as it was last set.
    if (any) {
        if (s.pca)
            setscenescalingpca(lo, hi);
        else
            setscenescaling(lo, hi);
    }
    // Empty group positions are skipped, so an index into `s.clusters` can be smaller than the
    // group position. The cluster's `id` keeps the group's own number.
    for (uint32_t p = 0; p < indi->groupcount; ++p) {
        const group* g = indi->groupat(p);
        if (!g) continue;
        scenecluster c;
        if (g->run) c.members.assign(g->run, g->run + g->count);
        c.id = int32_t(g->number);
        if (chipinfo* info = indi->infoat(p)) {
            c.visible = info->visible != 0;
            if (info->name) c.name = info->name;
            const float* mean = s.pca ? info->mean.pcacoords : info->mean.mean;
            if (mean) c.mean.assign(mean, mean + info->mean.length);
            c.spread = info->spread;
            // One sigma is pushed for each of the three axes, with 0 for an axis that is not
            // selected (negative), so x, y and z keep their places in the list.
            if (indi->mixturemodel)
                for (int32_t a : {selectx, selecty, selectz}) c.sigma.push_back(a >= 0 ? float(info->sigma(uint32_t(a))) : 0.0f);
        }
        s.clusters.push_back(std::move(c));
    }
    // An individual not prepared for the data has no group table yet.
    const group* ph = indi->groups ? indi->phantom() : nullptr;
    if (ph && ph->run) s.unassigned.assign(ph->run, ph->run + ph->count);
    if (chipprepared.colorschemes && chipprepared.colorschemes->IsActive())
        s.schemegroups = chipprepared.colorschemes->CurrentGroupArray();
    // Both buffers are reset to n entries before `fitcolors` gets them. The scene keeps raw
    // pointers into them, which the next `assign` may invalidate.
    if (chipview.showvalactivities && n > 0 && indi->groups) {
        clusterdisplay.fitcolours.assign(n, 0);
        clusterdisplay.fitsizes.assign(n, 16);
        fitcolors(indi, clusterdisplay.fitcolours.data(), clusterdisplay.fitsizes.data());
        s.fitcolours = clusterdisplay.fitcolours.data();
        s.fitshades = clusterdisplay.fitsizes.data();
    }
    return s;
}

void draw3dview(chipindi* indi, int32_t selectx, int32_t selecty, int32_t selectz, bool fast, KvString* text,
                int32_t idmode) {
    // Descriptions are gathered only when a text is asked for with `idmode` 2 or more, which
    // spares plain redraws the work.
    const clusterscene s = scenefromchipindi(indi, selectx, selecty, selectz, text && idmode >= 2);
    drawclusterscene(s, selectx, selecty, selectz, fast, text, idmode);
}

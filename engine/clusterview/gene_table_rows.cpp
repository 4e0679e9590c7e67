/*
 * Fills the gene table with the members of the current cluster and hands the same rows to the
 * gene-list code through callbacks. installgenetablerows sets the hooks: the result window's
 * filler picks a routine by the individual's type, and the clipboard service later turns the
 * stored rows into its own records. The filler depends on the global currentgroup, the services on
 * globals looked up at call time, so a copy shows what the last fill left.
 */
#include "engine/clusterview/gene_table_rows.h"

#include <cstdio>

#include <algorithm>

#include "engine/clusterview/cluster_display.h"
#include "engine/clustering/chipindi.h"
#include "engine/clustering/cluster_gene_list.h"
#include "engine/core/host_callbacks.h"
#include "engine/stats/profile_distance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/clusterview/view_parts.h"

int32_t chipfilldistancetable(chipindi* indi, KvTable* table) {
    if (!table) return 0;
    // Just the number of currentgroup is used; the group itself is looked up in indi, so the
    // members listed are those this solution holds under that number.
    const group* cur = currentgroup && indi && indi->groups && currentgroup->number <= indi->groupcapacity
                           ? &indi->groups[currentgroup->number]
                           : nullptr;
    if (!cur) {
        table->SetRowCount(0);
        return 0;
    }
    table->SetRowCount(int32_t(cur->count));
    table->SelectRow(-1);
    std::vector<zm2indi::tablerow>& rows = genetablestore(table);
    // Resets the whole store, so nothing of the previous cluster survives. For an individual not
    // yet initialised the loop then sets no more than name, description and object.
    rows.assign(cur->count, zm2indi::tablerow{});
    const chipinfo* own = cur->isphantom() ? nullptr : indi->infoof(cur->number);
    for (uint32_t k = 0; k < cur->count; ++k) {
        const uint32_t g = cur->run[k];
        zm2indi::tablerow& r = rows[k];
        if (const objdatatype* rec = g < curmatrix.objdata.size() ? curmatrix.objdata[g] : nullptr) {
            r.name = rec->name;
            r.description = rec->description;
        }
        r.object = g;
        if (!indi->initialised) continue;
        const float* p = indi->getprofile(g);
        float in = kv_missing;
        if (p && own && own->mean.mean) profiledistance(&in, p, own->mean.mean);
        double out = kv_missing;
        int32_t closest = -1;
        for (uint32_t q = 0; q < indi->groupcount; ++q) {
            const group* other = indi->groupat(q);
            if (!other || other == cur) continue;
            const chipinfo* oi = indi->infoof(other->number);
            if (!p || !oi || !oi->mean.mean) continue;
            float d = kv_missing;
            profiledistance(&d, p, oi->mean.mean);
            if (double(d) < out) {
                out = d;
                closest = int32_t(other->number);
            }
        }
        r.in = in;
        r.out = out;
        // With In 1 and Out 3 this gives (3 - 1) / 4 = 0.5; with In 3 and Out 1 it is -0.5, a gene
        // nearer to another cluster's centre.
        const float sum = float(out) + in;
        r.fit = sum != 0.0f ? (float(out) - in) / sum : 0.0f;
        r.closest = closest;
        // The remainder by 15 keeps cluster colours in entries 0 to 14, so cluster 17 gets entry
        // 2, and entry 15 is left for the other rows.
        r.colour = closest >= 0 && indi->groups[closest].count >= 2 ? grpalette[closest % 15] : grpalette[15];
    }
    return int32_t(cur->count);
}

void resultfilldistancetable(KvTable* table, individual* indi) {
    // dynamic_cast on a null individual gives null, so a missing one reaches the last branch and
    // empties the table.
    if (auto* z = dynamic_cast<zm2indi*>(indi))
        z->filldistancetable(table);
    else if (auto* c = dynamic_cast<chipindi*>(indi))
        chipfilldistancetable(c, table);
    else if (table)
        table->SetRowCount(0);
}

void installgenetablerows() {
    resultwindow.filldistancetable = resultfilldistancetable;
    // The gene lists copied to the clipboard are the gene table's rows.
    genelistservices.currentgenelist = []() {
        std::vector<genelistrow> out;
        const std::vector<zm2indi::tablerow>* rows = genetablerows(resultparts.genetable.get());
        if (!rows || !resultparts.genetable) return out;
        // Without a current cluster the filler sets the row count to 0 but leaves the stored rows
        // alone, so the table's count limits what is copied. std::max keeps a negative count from
        // becoming a huge size_t.
        const size_t n = std::min(rows->size(), size_t(std::max(resultparts.genetable->rowcount, 0)));
        for (size_t i = 0; i < n; ++i) {
            const zm2indi::tablerow& r = (*rows)[i];
            genelistrow g;
            g.name = r.name ? r.name : "";
            g.description = r.description ? r.description : "";
            g.indistance = float(r.in);
            g.outdistance = float(r.out);
            g.fit = r.fit;
            g.object = r.object;
            g.nearest = r.closest;
            out.push_back(std::move(g));
        }
        return out;
    };
    genelistservices.schemeactive = []() {
        const ColorScheme* cs = chipprepared.colorschemes.get();
        return cs && cs->IsActive();
    };
    genelistservices.schemegroupname = [](uint32_t object) {
        const ColorScheme* cs = chipprepared.colorschemes.get();
        const int32_t* groups = cs && cs->IsActive() ? cs->CurrentGroupArray() : nullptr;
        if (!groups || object >= cs->objcount || cs->curselscheme < 0) return std::string();
        const std::vector<std::string>& names = cs->schemes[size_t(cs->curselscheme)].names;
        const int32_t g = groups[object];
        return g >= 0 && size_t(g) < names.size() ? names[size_t(g)] : std::string();
    };
    genelistservices.displayedgroupname = [](int32_t g) {
        chipindi* indi = displayedsolution();
        const chipinfo* info = indi && g >= 0 ? indi->infoof(uint32_t(g)) : nullptr;
        return info && info->name ? std::string(info->name) : std::string();
    };
}

/*
 * Drives an interactive text menu over one clustering and writes that clustering out as a table or
 * a small binary file. `calluserfunc` shows the menu and passes the choice to a local function,
 * which prompts through the host, reads or changes the individual and prints its findings. Genes
 * come from the global `curmatrix`, options from `runsettings`, and drawing goes through
 * `chipviewhooks`. Options that try something out first copy the grouping into the scratch
 * individual and can put it back from there. After a change, `markchanged` must come before
 * `getfitness`, so that the printed criterion belongs to the new grouping.
 */
#include "engine/clustering/developer_menu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/quicksort.h"
#include "engine/core/replacing_file.h"
#include "engine/core/startup_settings.h"
#include "engine/core/application.h"
#include "engine/core/text_cells.h"
#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/data/dataset_reader.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/genespring_exchange.h"
#include "engine/stats/profile_distance.h"
#include "engine/clustering/run_statistics.h"
#include "engine/data/run_settings.h"

namespace {

constexpr uint32_t kv_menucolour = 0x7F7F00;

// A text answer of the host's prompt; false when cancelled or empty.
bool ask(const char* prompt, std::string& answer) {
    char value[256] = "";
    if (!hostcb.gettext(prompt, value)) return false;
    // The last byte is forced to zero, so an answer that fills the buffer still ends as a string.
    value[sizeof value - 1] = '\0';
    answer = value;
    return !answer.empty();
}

// The whole numbers of a text separated by blanks; false when a word is
// not a number.
bool numbers(const std::string& text, std::vector<long>& out) {
    // Earlier contents of `out` are dropped first. On failure it may still hold the numbers read
    // before the bad word, so callers must look at the result before using the list.
    out.clear();
    const char* p = text.c_str();
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        char* end = nullptr;
        // The conversion has to stop at a blank or at the end of the text. "12 7" gives 12 and 7;
        // "12a" fails because it stops at the letter, and "a" fails because no digit was read.
        // Signs are accepted, so range checks are left to the callers.
        const long v = std::strtol(p, &end, 10);
        if (end == p || (*end && *end != ' ' && *end != '\t')) return false;
        out.push_back(v);
        p = end;
    }
    return !out.empty();
}

// Accepts exactly one number: "3 4" is refused just like a cancelled prompt. `*value` is written
// on success only.
bool asknumber(const char* prompt, long* value) {
    std::string answer;
    std::vector<long> v;
    if (!ask(prompt, answer) || !numbers(answer, v) || v.size() != 1) return false;
    *value = v[0];
    return true;
}

// A group number of the grouping (below the phantom's), optionally in use.
bool askgroup(chipindi* c, const char* prompt, uint32_t* g, bool nonempty) {
    // The range is tested while the number is still a signed long, before it indexes `groups`, so
    // -1 cannot turn into a huge unsigned group number. A cancelled prompt and a bad number give
    // the same false, and no message.
    long v;
    if (!asknumber(prompt, &v) || v < 0 || v >= long(c->groupcapacity)) return false;
    if (nonempty && c->groups[v].count == 0) return false;
    *g = uint32_t(v);
    return true;
}

// Null for an object number past the end of the matrix, and possibly for one inside it, so callers
// test the result before reading a field.
const objdatatype* gene(uint32_t o) { return o < curmatrix.objdata.size() ? curmatrix.objdata[o] : nullptr; }

// A missing centre, gene or profile yields `kv_missing` instead of a distance, which lets callers
// pass the centre of a group that has no statistics.
float distanceto(const float* centre, uint32_t o) {
    const objdatatype* g = gene(o);
    if (!centre || !g || !g->data) return kv_missing;
    float d;
    profiledistance(&d, g->data, centre);
    return d;
}

void appendf(std::string& s, const char* fmt, ...) KV_PRINTF(2, 3);
void appendf(std::string& s, const char* fmt, ...) {
    char buffer[512];
    va_list ap;
    va_start(ap, fmt);
    // `vsnprintf` returns the length the full text would have had, which can exceed the buffer.
    // The append is therefore capped at the 511 characters actually stored; an error, being
    // negative, appends nothing.
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, ap);
    va_end(ap);
    if (n > 0) s.append(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// ---- options of the menu ----------------------------------------------------------------

void limitdatasize() {
    txtprintf(0, "Current data size limit %u.\n", runsettings.maxprof);
    long v;
    if (!asknumber("Data size limit (0 for none):", &v)) return;
    // Zero switches the limit off and 1 is refused: a limit is either absent or at least 2. A
    // refused number leaves the old setting in place.
    if (v == 0 || (v >= 2 && v <= long(kv_maxnbrobj))) {
        runsettings.maxprof = uint32_t(v);
        txtprintf(kv_menucolour, "Data size limit set to %u.\n", runsettings.maxprof);
    } else {
        txtprintf(0x7F, "Must be 0 or 2 through %u.\n", kv_maxnbrobj);
    }
}

void distancebetween(chipindi* c) {
    std::string answer;
    if (!ask("Two ORF names, space separated:", answer)) return;
    // The split is at the first blank, and everything after it belongs to the second name. Without
    // a blank, `substr` takes the whole answer as the first name and the second stays empty.
    const size_t blank = answer.find(' ');
    const std::string a = answer.substr(0, blank);
    const std::string b = blank == std::string::npos ? std::string() : answer.substr(blank + 1);
    int64_t found[2] = {-1, -1};
    const std::string* want[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        // The search ends at the first match, so of several genes with the same name the one with
        // the lowest object number is used.
        for (uint32_t o = 0; o < c->nbrobj && found[k] < 0; ++o)
            if (gene(o) && gene(o)->name && *want[k] == gene(o)->name) found[k] = o;
        if (found[k] < 0) {
            showmsg(-1, "Can't find ORF '%s'.", want[k]->c_str());
            return;
        }
    }
    const objdatatype* x = gene(uint32_t(found[0]));
    const objdatatype* y = gene(uint32_t(found[1]));
    float d = kv_missing;
    if (x->data && y->data) profiledistance(&d, x->data, y->data);
    txtprintf(0, "Distance between '%s' and '%s' is %.4g.\n", a.c_str(), b.c_str(), double(d));
}

// An empty group is allowed here and prints an empty line.
void listmembers(chipindi* c) {
    uint32_t g;
    if (!askgroup(c, "Group id:", &g, false)) return;
    std::string line;
    for (uint32_t k = 0; k < c->groups[g].count; ++k) appendf(line, " %u", c->groups[g].run[k]);
    line += "\n";
    txtprintf(0, "%s", line.c_str());
}

// Compares, for each member, the distance to its own centre (in) with the distance to the nearest
// other centre (out). The group must be in use, because the summary line reads the entry of the
// worst member and so needs at least one.
void detailgroup(chipindi* c) {
    uint32_t g;
    if (!askgroup(c, "Group id:", &g, true)) return;
    const group& gr = c->groups[g];
    const chipinfo* own = c->infoof(g);
    const uint32_t n = gr.count, m = curmatrix.nbrmeasures;
    std::vector<float> ins(n), outs(n);
    double total = 0.0;
    uint32_t worst = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t o = gr.run[k];
        ins[k] = distanceto(own ? own->mean.mean : nullptr, o);
        float best = kv_missing;
        bool any = false;
        for (uint32_t p = 0; p < c->groupcount; ++p) {
            if (c->grouporder[p].number == g) continue;
            const chipinfo* ci = c->infoat(p);
            const float out = distanceto(ci ? ci->mean.mean : nullptr, o);
            // The first other centre is taken whatever its distance; later ones must be nearer.
            // With no other group in the order, `best` stays at `kv_missing`.
            if (!any || out - ins[k] < best - ins[k]) best = out;
            any = true;
        }
        outs[k] = best;
        total += double(outs[k] - ins[k]);
        // The worst member is the one with the smallest out minus in. With (in 0.2, out 0.5) and
        // (in 0.4, out 0.3) the margins are 0.3 and -0.1, so the second is chosen, and the summary
        // prints its 0.4 and 0.3 as a pair from one member.
        if (outs[k] - ins[k] < outs[worst] - ins[worst]) worst = k;
    }
    txtprintf(kv_menucolour, "Group id %u, size %u. Maxin %g, minout %g. Avg diff %g.\n", g, n, double(ins[worst]),
              double(outs[worst]), n ? total / n : 0.0);
    std::string line;
    for (uint32_t j = 0; own && own->mean.mean && j < m; ++j) appendf(line, " %.4g", double(own->mean.mean[j]));
    txtprintf(0, "%s\n", line.c_str());
    if (!askyesno(0, "Detail items?")) return;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t o = gr.run[k];
        const float diff = outs[k] - ins[k];
        // A negative difference means that another group's centre is nearer to the object than its
        // own; such lines are starred.
        if (diff < 0)
            txtprintf(0, "Obj %3u: in %g, out %g. ** Diff %g.\n", o, double(ins[k]), double(outs[k]), double(diff));
        else
            txtprintf(0, "Obj %3u: in %g, out %g\n", o, double(ins[k]), double(outs[k]));
        line.clear();
        appendf(line, "Obj %3u:", o);
        const objdatatype* gd = gene(o);
        for (uint32_t j = 0; gd && gd->data && j < m; ++j) appendf(line, " %.4g", double(gd->data[j]));
        txtprintf(0, "%s\n", line.c_str());
    }
}

void printaverages(chipindi* c) {
    const uint32_t m = curmatrix.nbrmeasures;
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        // `infoat` takes a position in the group order, while `infoof` takes a group number. The
        // two differ as soon as the order is not the numbering, so the printed number is read from
        // `grouporder[p]`.
        const chipinfo* ci = c->infoat(p);
        std::string line;
        appendf(line, "Grp %3u:", c->grouporder[p].number);
        for (uint32_t j = 0; j < m; ++j) {
            if (!ci || !ci->mean.mean || ismissing(ci->mean.mean[j]))
                line += "   N/A";
            else
                appendf(line, " %+.4g", double(ci->mean.mean[j]));
        }
        txtprintf(0, "%s\n", line.c_str());
    }
}

void printsumsofsquares(chipindi* c) {
    txtprintf(0x1000000, "Group sums of squares:\n");
    double total = 0.0;
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        chipinfo* ci = c->infoat(p);
        if (!ci) continue;
        // The variance can be out of date after the group has changed, so it is recomputed before
        // it is used.
        if (!ci->valid) ci->recompute();
        // Multiplying the variance by count minus one turns it back into a sum of squares: 5
        // members with variance 0.5 give 2.0. For a single member the factor is 0.
        const double ss = double(c->grouporder[p].grp->count - 1) * double(ci->variance);
        total += ss;
        txtprintf(0, "Grp %2u: %f.\n", c->grouporder[p].number, ss);
    }
    txtprintf(0, "Total:  %f\n", total);
}

void reevaluatepopulation(chipindi* c) {
    if (!c->pop || !askyesno(0, "Are you sure?")) return;
    population* p = c->pop;
    // The detail flag is raised on the members before the population is evaluated and lowered
    // afterwards. It ends at 0 whatever it was before, and members that are not `chipindi` are
    // passed over.
    for (uint32_t k = 0; k < p->nbrindis; ++k)
        if (auto* m = dynamic_cast<chipindi*>(p->member(k))) m->genedetail = 1;
    p->reevaluate();
    for (uint32_t k = 0; k < p->nbrindis; ++k)
        if (auto* m = dynamic_cast<chipindi*>(p->member(k))) m->genedetail = 0;
}

// Both kinds of cell are ten characters wide for values that fit `%9.5f`, so the columns of
// successive lines stay aligned. A null pointer gives a full line of N/A.
std::string valuesline(const float* values, uint32_t m) {
    std::string line;
    for (uint32_t j = 0; j < m; ++j) {
        if (!values || ismissing(values[j]))
            line += "       N/A";
        else
            appendf(line, " %9.5f", double(values[j]));
    }
    return line;
}

void printgroup(chipindi* c) {
    uint32_t g;
    if (!askgroup(c, "Group id:", &g, true)) return;
    const uint32_t m = curmatrix.nbrmeasures;
    const group& gr = c->groups[g];
    for (uint32_t k = 0; k < gr.count; ++k) {
        const objdatatype* gd = gene(gr.run[k]);
        const float* values = gd ? gd->data : nullptr;
        txtprintf(0, "%s\n", valuesline(values, m).c_str());
        for (uint32_t j = 0; values && j < m; ++j) {
            if (ismissing(values[j])) continue;
            // Values become heights around 100, with 100 units for each whole unit: 0.5 is drawn
            // at 150 and -1 at 0. Each measure gets a flat stroke 5 wide, measure 2 running from
            // 20 to 25; a missing value leaves a gap.
            const int32_t y = int32_t(100.0f + 100.0f * values[j]);
            chipviewhooks.drawline(int32_t(5 * j + 10), y, int32_t(5 * j + 15), y);
        }
    }
    const chipinfo* ci = c->infoof(g);
    txtprintf(kv_menucolour, "%s\n", valuesline(ci ? ci->mean.mean : nullptr, m).c_str());
}

// Gives 0.0 when there is no individual, or when its fitness is absent or not a `Dfitness`, so a
// printed 0 need not be a real criterion value.
double fitnessvalue(individual* i) {
    auto* d = i ? dynamic_cast<const Dfitness*>(i->fitness) : nullptr;
    return d ? d->value : 0.0;
}

void optimizepopulation(chipindi* c) {
    if (!askyesno(0, "Are you sure?")) return;
    // The individual the menu was opened on is optimized first, whether or not it belongs to a
    // population. The loop below then treats the population's members in the same way, and does
    // nothing when there is no population.
    c->localsearchfull();
    c->markchanged(255);
    c->getfitness();
    bool changedbest = false;
    population* p = c->pop;
    for (uint32_t k = 0; p && k < p->nbrindis; ++k) {
        auto* m = dynamic_cast<chipindi*>(p->member(k));
        if (!m) continue;
        m->localsearchfull();
        m->markchanged(255);
        m->getfitness();
        // The comparison is with the master as it stands at that moment. Once `setbest` has run,
        // later members have to beat the new best, not the one from the start of the loop.
        if (p->master && m->fitness && m->fitness->isbetter(p->master->fitness)) {
            p->setbest(m);
            changedbest = true;
        }
    }
    if (changedbest) txtprintf(0x1000000, "Best ever individual changed.\n");
    txtprintf(0, "Population optimized.\n");
}

// After a hand-made change: the criterion evaluated again, shown with its
// label, and the window redrawn.
void showchangedcost(chipindi* c, const char* label) {
    c->markchanged(255);
    c->getfitness();
    txtprintf(0, "%s: %g\n", label, fitnessvalue(c));
    chipviewhooks.clearredraw();
}

void moveobjects(chipindi* c) {
    chipindi* copy = c->opscratch();
    if (!copy) return;
    // The grouping is saved before the first move, because the moves are a trial that is undone
    // when the loop ends.
    copy->copyfromchipindi(c);
    for (;;) {
        long o;
        uint32_t g;
        // A cancelled prompt or an invalid number does not leave at once: the user is asked
        // whether to stop, and on a no the loop starts again with the object question.
        if (!asknumber("Object to move:", &o) || o < 0 || o >= long(c->nbrobj) ||
            !askgroup(c, "Target group id:", &g, false)) {
            if (askyesno(0, "Stop here?")) break;
            continue;
        }
        // The prompt lets an empty group through so that it can be reported by number here;
        // objects are moved only into groups in use.
        if (c->groups[g].count == 0) {
            showmsg(-1, "Gid %u is empty.", g);
            continue;
        }
        txtprintf(0, "Costf before: %g\n", fitnessvalue(c));
        c->groups[g].addobject(uint32_t(o));
        showchangedcost(c, "Costf after ");
    }
    // Puts the saved grouping back on leaving the loop, however many moves were made, and drops
    // the distance cache along with the trial grouping.
    c->copyfromchipindi(copy);
    c->dropdistancecache();
}

void addgroups(chipindi* c) {
    uint32_t target;
    std::string answer;
    std::vector<long> sources;
    if (!askgroup(c, "Target group id:", &target, true)) return;
    if (!ask("Source group(s), space separated:", answer) || !numbers(answer, sources)) return;
    chipindi* copy = c->opscratch();
    if (!copy) return;
    // Saved before the first merge. The merged grouping exists just long enough to show its cost
    // and is then replaced by this copy.
    copy->copyfromchipindi(c);
    txtprintf(0, "Costf before: %g\n", fitnessvalue(c));
    chipinfo* ti = c->infoof(target);
    for (long s : sources) {
        // Sources out of range, the target itself and empty groups are skipped without a message.
        // The count is read again at each turn, so a source already emptied by an earlier merge is
        // passed over when it is listed twice.
        if (s < 0 || s >= long(c->groupcapacity) || uint32_t(s) == target || c->groups[s].count == 0 || !ti)
            continue;
        txtprintf(0, "Adding to gid %u: gid %u\n", target, uint32_t(s));
        ti->mergegroup(&c->groups[s], false);
    }
    showchangedcost(c, "Costf after ");
    c->copyfromchipindi(copy);
    c->dropdistancecache();
}

// Makes the target hold the listed objects and moves its other members out. With members 3, 7, 9
// and the list "7 12", object 12 comes in and 3 and 9 leave. Unlike the move and add options, this
// one takes no copy, so the change stays.
void imposegroup(chipindi* c) {
    uint32_t target;
    std::string answer;
    std::vector<long> list;
    if (!askgroup(c, "Target group id:", &target, false)) return;
    if (!ask("Object list (space separated):", answer) || !numbers(answer, list)) return;
    std::vector<uint8_t> listed(c->nbrobj, 0);
    for (long o : list)
        if (o >= 0 && o < long(c->nbrobj)) listed[size_t(o)] = 1;
    txtprintf(0, "Costf before: %g\n", fitnessvalue(c));
    // Objects already in the target are not added again, which also covers a number that is listed
    // twice.
    for (long o : list)
        if (o >= 0 && o < long(c->nbrobj) && c->groupof[o] != target) c->groups[target].addobject(uint32_t(o));
    // The members are copied first, because moving objects out changes the run that would
    // otherwise be walked.
    std::vector<uint32_t> members(c->groups[target].run, c->groups[target].run + c->groups[target].count);
    for (uint32_t o : members) {
        // Position `groupcount` is the first one behind the groups in use, so an unlisted member
        // opens a new group there. This relies on `addobject` raising `groupcount`, which the loop
        // does not do itself. Once all groups are in use, the remaining unlisted members stay in
        // the target.
        if (listed[o] || c->groupcount >= c->groupcapacity) continue;
        c->grouporder[c->groupcount].grp->addobject(o);
    }
    c->dropdistancecache();
    showchangedcost(c, "Costf after1");
}

void markobjects(chipindi* c) {
    uint8_t* marks = chipviewhooks.displaymarks();
    std::string answer;
    std::vector<long> list;
    // An empty or cancelled answer is taken as a wish to clear the marks, and is confirmed first.
    // A valid list replaces the old marks instead of adding to them, and a text that is not a list
    // of numbers leaves them alone.
    if (!ask("Object list (space separated):", answer)) {
        if (askyesno(0, "Unmark all?") && marks) std::memset(marks, 0, c->nbrobj);
    } else if (numbers(answer, list) && marks) {
        std::memset(marks, 0, c->nbrobj);
        for (long o : list)
            if (o >= 0 && o < long(c->nbrobj)) marks[o] = 1;
    }
    chipviewhooks.clearredraw();
}

void extractgroup(chipindi* c) {
    uint32_t g;
    std::string path;
    if (!askgroup(c, "Group id:", &g, true) || !ask("File name:", path)) return;
    const uint32_t m = curmatrix.nbrmeasures;
    std::string text = "ORF,NAME";
    for (uint32_t j = 0; j < m && j < curmatrix.expnames.size(); ++j)
        text += "," + csvcell(curmatrix.expnames[j]);
    text += "\n";
    const group& gr = c->groups[g];
    for (uint32_t k = 0; k < gr.count; ++k) {
        const objdatatype* gd = gene(gr.run[k]);
        if (!gd) continue;
        text += csvcell(gd->name) + "," + csvcell(gd->description);
        for (uint32_t j = 0; j < m; ++j) {
            // The original values are exported here, whereas `writesolutioncsv` writes the working
            // values in `data`. A missing value becomes an empty cell, so the columns after it
            // keep their places.
            if (gd->origdata && ispresent(gd->origdata[j]))
                appendf(text, ",%g", double(gd->origdata[j]));
            else
                text += ",";
        }
        text += "\n";
    }
    const std::string out = withcrlf(text);
    if (!replacefilecontent(path.c_str(), out.data(), out.size())) txtprintf(0x7F, "Can't write %s.\n", path.c_str());
}

void nextloadmode() {
    // Declining leaves the mode as it was. Otherwise 1 selects matching by ORF and 2 matching by
    // name.
    if (!askyesno(0, "Assign to gids by orf/name on next read?")) return;
    nextloadgroupmode = askyesno(0, "By ORF (1st column)?\nBy name (2nd column) otherwise.") ? 1 : 2;
}

void loadgsclassification() {
    std::string path;
    if (!ask("GeneSpring Classification file:", path)) return;
    readgsclassification(path.c_str(), curmatrix);
}

void checkkmeanness(chipindi* c) {
    chipindi* copy = c->opscratch();
    if (!copy) return;
    copy->copyfromchipindi(c);
    // The k-means run works on the individual itself, not on the copy. If the grouping comes out
    // the same as the saved one, the refinement had nothing to move, which is what makes it a
    // k-means solution.
    c->kmeans(0, false, false, true, false, true, false, 0);
    if (c->issame(copy)) {
        txtprintf(0x1007F00, "All-Time-Best is a k-Means solution.\n");
    } else {
        txtprintf(0xFF, "All-Time-Best is NOT a k-Means solution.\n");
        c->imported = 0;
    }
    // On a yes the saved grouping returns and the distance cache is dropped. On a no the k-means
    // result is kept, so its criterion has to be evaluated again.
    if (askyesno(0, "Restore the All-Time-Best?")) {
        c->copyfromchipindi(copy);
        c->dropdistancecache();
    } else {
        c->markchanged(255);
        c->getfitness();
    }
}

// Prints average and norm of each centre. A centre of (0.6, -0.8) gives average -0.1 and norm 1.
// Averaging complete profiles that each have average 0 and norm 1 yields a centre with average 0
// and a norm of at most 1.
void checkpearsonness(chipindi* c) {
    const uint32_t m = curmatrix.nbrmeasures;
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        const chipinfo* ci = c->infoat(p);
        double sum = 0.0, squares = 0.0;
        for (uint32_t j = 0; ci && ci->mean.mean && j < m; ++j) {
            const float v = ci->mean.mean[j];
            if (ismissing(v)) continue;
            sum += v;
            squares += double(v) * v;
        }
        txtprintf(0, "Grp %2u: avg %f, norm %f\n", c->grouporder[p].number, m ? sum / m : 0.0, std::sqrt(squares));
    }
}

// The distance has to stay the first field, because `comparedistanceup` reads a double from the
// start of the record.
struct distanceentry {
    double distance;
    uint32_t object;
};

// Tests how stable the grouping is: k-means is restarted many times in the scratch individual from
// seeds near the present centres, and the outcomes are counted as same, different or better. The
// tested individual keeps its grouping.
void perturbationtest(chipindi* c) {
    const uint32_t N = c->nbrobj;
    char prompt[80];
    std::snprintf(prompt, sizeof prompt, "Max rank distance from center [1..%u]:", N);
    long r, t;
    if (!asknumber(prompt, &r)) return;
    // A rank of 0 leaves no gene to seed a group with.
    if (r < 1 || r > long(N)) {
        txtprintf(0x7F, "Must be 1 through %u.\n", N);
        return;
    }
    if (!asknumber("Number of trials:", &t) || t < 0) return;
    chipindi* s = c->opscratch();
    if (!s || !c->grouporder) return;
    // The r genes nearest to each centre, members or not.
    const uint32_t groups = c->groupcount;
    // One row of `r` objects for each group position, nearest first; row p starts at p * r. The
    // product is formed in `size_t`, so it does not wrap at 32 bits.
    std::vector<uint32_t> nearest(size_t(groups) * size_t(r));
    std::vector<distanceentry> entries(N);
    for (uint32_t p = 0; p < groups; ++p) {
        const uint32_t g = c->grouporder[p].number;
        // When `groupline` gives no line of distances for the group, each distance is fetched
        // singly through `groupentry`.
        const float* line = c->groupline(g);
        for (uint32_t o = 0; o < N; ++o) entries[o] = {line ? double(line[o]) : double(c->groupentry(g, o)), o};
        quicksort(entries.data(), N, sizeof(distanceentry), comparedistanceup);
        for (long k = 0; k < r; ++k) nearest[size_t(p) * size_t(r) + size_t(k)] = entries[size_t(k)].object;
    }
    txtprintf(0x1000000, "Perturbation test max closest rank %u, %u trials:\n", uint32_t(r), uint32_t(t));
    const double own = fitnessvalue(c);
    // If the individual still has the seeds it was started from, k-means is first repeated once
    // from exactly those, apart from the trials.
    if (c->seeds && c->seedcount) {
        s->copyfromchipindi(c);
        s->reset();
        const uint32_t n = std::min(c->seedcount, N);
        std::vector<uint32_t> seeds(c->seeds.get(), c->seeds.get() + n);
        // The scratch individual must claim the thread's buffers before the seeds are written,
        // since `work.objects` is where they are laid down for `kmeans`.
        s->claimthreaddata();
        if (s->work.objects && s->work.capacity >= N) std::copy(seeds.begin(), seeds.end(), s->work.objects);
        s->kmeans(n, false, false, true, true, false, false, 0);
        txtprintf(s->issame(c) ? 0x7F00 : 0xFF, "%s", s->issame(c) ? "Started from init seeds yields Same.\n"
                                                                  : "Started from init seeds yields Diff.\n");
    }
    uint32_t same = 0, diff = 0, better = 0;
    for (long trial = 0; trial < t; ++trial) {
        s->copyfromchipindi(c);
        s->reset();
        s->claimthreaddata();
        // Without buffers for N objects there is nowhere to put the seeds, so the remaining trials
        // are given up and the counts so far stand.
        if (!s->work.objects || s->work.capacity < N) break;
        // Takes one seed for each group from that group's row: with r = 3, position 2 reads entry
        // 6, 7 or 8. The draw has to stay below `r` to remain in the row. With r = 1 every trial
        // starts from the same seeds.
        for (uint32_t p = 0; p < groups; ++p)
            s->work.objects[p] = nearest[size_t(p) * size_t(r) + s->randomdraw(uint32_t(r))];
        s->kmeans(groups, false, false, true, true, false, false, 0);
        s->markchanged(255);
        s->getfitness();
        if (s->issame(c))
            ++same;
        else
            ++diff;
        // A smaller criterion value counts as better. "Better" is a separate tally, so a trial can
        // be counted both there and under "Diff".
        if (fitnessvalue(s) < own) ++better;
        txtprintf(0, "\rSame %u, Diff %u, Better %u", same, diff, better);
    }
    txtprintf(0, "\n");
    // The scratch individual claimed the thread's buffers above, so they are claimed again for the
    // individual the menu works on.
    c->claimthreaddata();
}

void timeofbest(chipindi* c) {
    population* p = c->pop;
    if (!p) return;
    // Turns milliseconds into tenths of a second, rounding down: 12345 becomes 123. The value is
    // widened to 64 bits before it is multiplied.
    const uint64_t tenths = uint64_t(p->timeofbest) * 10 / 1000;
    txtprintf(0, "Best solution got at gen %lu, %lu evals, %lu s/10 (%s)\n", static_cast<unsigned long>(p->genofbest),
              static_cast<unsigned long>(p->evalsatbest), static_cast<unsigned long>(tenths), tenthstohms(tenths));
}

void savebin(chipindi* c) {
    std::string path;
    if (!ask("Destination file:", path)) return;
    savetestgrouping(c, path.c_str());
}

// Writes the low byte first, so 0x01020304 is stored as 04 03 02 01 and the file does not depend
// on the byte order of the machine.
void put32(std::string& s, uint32_t v) {
    for (int k = 0; k < 4; ++k) s += char((v >> (8 * k)) & 0xFF);
}

}  // namespace

// ---- test grouping file and solution export --------------------------------------------------

bool savetestgrouping(chipindi* c, const char* path) {
    // The file holds the object count, two 32-bit floats for each object, a word of 1, and one
    // byte for each object's group position. Three objects thus take 4 + 24 + 4 + 3 = 35 bytes.
    if (!c || !path) return false;
    const uint32_t N = c->nbrobj;
    std::string data;
    put32(data, N);
    for (uint32_t o = 0; o < N; ++o) {
        const objdatatype* gd = gene(o);
        // Original values are preferred and the working values are the fallback. An object with
        // neither, or a matrix with fewer than two measures, gets `kv_missing`, so every object
        // fills its two places.
        const float* raw = gd ? (gd->origdata ? gd->origdata : gd->data) : nullptr;
        for (uint32_t j = 0; j < 2; ++j) {
            const float v = raw && j < curmatrix.nbrmeasures ? raw[j] : kv_missing;
            uint32_t u;
            std::memcpy(&u, &v, 4);
            put32(data, u);
        }
    }
    put32(data, 1);
    for (uint32_t o = 0; o < N; ++o) {
        const uint32_t g = c->groupof[o];
        // The position in the group order is stored, not the group number, and just its low 8
        // bits: positions 0 through 255 are kept as they are.
        data += char(c->groups[g].position() & 0xFF);
    }
    replacingfile f;
    if (!f.open(path)) {
        txtprintf(0xFF, "Can't open %s for writing.\n", path);
        return false;
    }
    f.write(data);
    if (!f.commit()) {
        txtprintf(0xFF, "Can't write %s.\n", path);
        return false;
    }
    // Keeps the file's permission bits and adds write permission for the owner; the mask strips
    // the file type from the mode. A failure is reported but the save still counts as done,
    // because the data is already in place.
    struct stat st {};
    if (stat(path, &st) != 0 || chmod(path, (st.st_mode & 07777) | S_IWUSR) != 0)
        txtprintf(0xFF, "Unable to reset attrib of %s.\n", path);
    return true;
}

bool writesolutioncsv(chipindi* c, FILE* file) {
    if (!c || !file || !c->grouporder) return false;
    const uint32_t m = curmatrix.nbrmeasures;
    std::string text = std::string("GROUP by Zelmarinth") + kv_exportnotice + ",Prob,ORF,DESCRIPTION";
    for (uint32_t j = 0; j < m && j < curmatrix.expnames.size(); ++j)
        text += "," + csvcell("Norm(" + curmatrix.expnames[j] + ")");
    text += "\n";
    // The table goes out in pieces: at 200,000 genes the whole text and its
    // CR-LF copy would hold twice the file in memory at the run's end.
    bool written = true;
    // Writes nothing until the text has reached `atleast` characters; 0 forces out what is left.
    // After a failed write `written` stays false and no more is written, but the text is still
    // cleared, so memory stays bounded.
    auto flush = [&](size_t atleast) {
        if (text.size() < atleast) return;
        const std::string out = withcrlf(text);
        written = written && std::fwrite(out.data(), 1, out.size(), file) == out.size();
        text.clear();
    };
    auto memberline = [&](int rank, uint32_t o) {
        const objdatatype* gd = gene(o);
        appendf(text, "%d,", rank);
        // Only the Gaussian criterion gives a gene a membership probability;
        // the classic criterion has none, so its cell stays empty.
        if (c->mixturemodel && c->nonborobjworth)
            appendf(text, "%f,", c->nonborobjworth[o]);
        else
            text += ",";
        text += csvcell(gd ? gd->name : "") + "," + csvcell(gd ? gd->description : "");
        for (uint32_t j = 0; j < m; ++j) {
            if (gd && gd->data && ispresent(gd->data[j]))
                appendf(text, ",%g", double(gd->data[j]));
            else
                text += ",";
        }
        text += "\n";
        flush(size_t(1) << 20);
    };
    std::vector<keypair> order;
    // Ranks follow group size, so the largest group becomes 0; among equal sizes the higher group
    // number comes first. Groups 1, 2 and 5 with sizes 4, 9 and 4 are written as 2, 5, 1 with
    // ranks 0, 1, 2.
    for (uint32_t p = 0; p < c->groupcount; ++p) order.push_back({c->grouporder[p].grp->count, c->grouporder[p].number});
    if (!order.empty()) quicksort(order.data(), order.size(), sizeof(keypair), comparesizedown);
    for (size_t r = 0; r < order.size(); ++r) {
        const group& g = c->groups[order[r].value];
        for (uint32_t k = 0; k < g.count; ++k) memberline(int(r), g.run[k]);
    }
    // Objects in the phantom group belong to no cluster; they come last, with rank -1.
    const group* ph = c->phantom();
    for (uint32_t k = 0; k < ph->count; ++k) memberline(-1, ph->run[k]);
    flush(0);
    // The stream is flushed before success is reported, because a full disk may show up only when
    // buffered data is written. The file stays open for the caller.
    return written && std::fflush(file) == 0;
}

// ---- the individual's operations -----------------------------------------------------------

bool chipindi::beforesavesolution() {
    individual* d = chipviewhooks.displayed();
    // The request goes to the displayed individual when that is another one. There the displayed
    // individual is itself, so the call is not passed on again.
    if (d && d != this) return d->beforesavesolution();
    if (!d) {
        showmsg(-1, "Solution not ready.");
        return false;
    }
    // The mode is read once, so both tests below judge the same value even if it changes
    // meanwhile.
    const uint8_t link = gslinkmode.load();
    if (link > 1 && curapplication && curapplication->platformisnt && curapplication->platformmajor >= 4 &&
        !askyesno(0,
                  "Since Zelmarinth is run from GeneSpring, there is no\nneed to explicitly save the result, as it "
                  "is automatically\nsent back upon exit to GeneSpring where it can be\nthen saved as a regular "
                  "GeneSpring classification.\n\nDo you wish to save the result now anyway?"))
        return false;
    if (link == 1 &&
        !askyesno(0, "You are viewing an existing GeneSpring classification.\n\nDo you wish to save the "
                     "classification anyway?"))
        return false;
    // `choosesave` takes over the saving from here. The result is false on this path too, just as
    // when the user declines.
    chipviewhooks.choosesave(this);
    return false;
}

bool chipindi::savesolution(FILE* file) {
    // The question is only asked when pages can be written; otherwise the
    // answer could only turn the save into a failure.
    if (htmlpagesavailable() && askyesno(0, "Save HTML?")) return chipviewhooks.writehtmlpages(this, file);
    return writesolutioncsv(this, file);
}

// Returns null when there is something to show, otherwise a message. A clustering whose phantom
// holds all objects counts as having no clusters, even if `groupcount` is not 0.
const char* chipindi::resultproblem() {
    if (nbrobj == 0) return "No gene was analysed.";
    if (groupcount == 0 || phantom()->count >= nbrobj) return "No gene was assigned to a cluster.";
    return nullptr;
}

const char* chipindi::savepathproblem(const char* path) {
    // Null means that there is no objection, so a missing path passes as well.
    if (!path) return nullptr;
    for (const char* ext : {".zmp", ".zmc", ".gsc", ".zmt", ".zms"})
        if (hasfourcharext(path, ext))
            return "A clustering is saved as a project (a name ending in .zmg) or as a table (.csv, .txt): "
                   "this name is another kind of Zelmarinth file.";
    return nullptr;
}

int32_t chipindi::addtoclasscompare(void* comparison) {
    char label[48];
    // The number in the label comes from the run settings, so it can differ from the count of
    // groups in use.
    std::snprintf(label, sizeof label, "%u clusters (srv)", runsettings.nbrclusters);
    if (chipviewhooks.addclassification(comparison, groupof.get(), groupcapacity, nbrobj, label, 255, this,
                                        -3.4028234663852886e38) == -1)
        return 0;
    // The columns are spread only after the classification was added; the return value is 0 either
    // way.
    chipviewhooks.spreadcolumns(comparison);
    return 0;
}

// Appends the paragraph piece by piece. When a step fails, the function returns false and the
// pieces added before stay in `text`, so the caller must not use it as a finished paragraph.
bool chipindi::writemethodsparagraph(KvString& text) {
    if (!text.Printf("The %u expression profiles were clustered into %u clusters in Zelmarinth ", nbrobj, groupcount))
        return false;
    const char* release = chipviewhooks.globalreleasename();
    if (!text.Printf("%s (%s, %s), using the ", release ? release : "5.3.4", kv_makername, kv_productwebpage))
        return false;
    const char* model = mixturemodel ? (correlated ? "Correlated Gaussians clustering model" : "Gaussian Clustering model")
                                     : "Classic (distance-based) clustering model";
    if (!text.Printf("%s.", model)) return false;
    // The distance type is checked against the table size before it is used as an index; an
    // unknown type or an empty name ends in the message below.
    const char* metric = runsettings.disttype < kv_nbrdisttypes ? distancenames[runsettings.disttype] : nullptr;
    if (!metric || !*metric) {
        showmsg(-1, "Unknown distance metric.");
        return false;
    }
    if (!text.Printf(" The distance metric used was the %s", metric)) return false;
    if (!text.Append(runsettings.logfirst ? " (all data were first replaced by their logarithm)." : ".")) return false;
    if (mixturemodel) {
        const uint32_t out = phantom()->count;
        char count[40];
        std::snprintf(count, sizeof count, "%u profiles were", out);
        // Picks wording that agrees in number: 0 gives "No profiles were", 1 gives "One profile
        // was", and 5 gives "5 profiles were". The plural "s" on "outlier" is left off for 1 only.
        const char* who = out == 0 ? "No profiles were" : (out == 1 ? "One profile was" : count);
        if (!text.Printf(" %s identified as outlier%s and left unclassified.", who, out == 1 ? "" : "s")) return false;
    }
    return true;
}

intptr_t chipindi::calluserfunc() {
    txtprintf(0, "%u getdists\n", distancecalls());
    menutype menu = menucreate("Zelmarinth", "User menu");
    if (!menu) return 0;
    // The position of a label, counted from 0, is the number tested in the switch, and "Quit" is
    // 23. Inserting or moving a label means renumbering the cases and the quit test. The null that
    // ends the list is cast to a pointer, since a variadic call would not convert a plain 0.
    menusetoptions(menu, "Limit size of data read", "Distance between two ORFs", "List members of a group",
                   "Detail a group", "Print all averages", "Print all sums of squares", "Reevaluate population",
                   "Print a group", "Locally optimize population", "Move object(s) into group(s)",
                   "Add group(s) to a group", "Impose a group", "Mark object list in graph", "Extract data of a group",
                   "Next load grpid by data", "Load GeneSpring Classification for next file",
                   "Check best's k-Meanness", "Check best's Pearsonness", "Test k-Means on perturbations",
                   "Time of best solution", "Save best in .bin", "Graph compare with this", "Graph do not compare",
                   "Quit", static_cast<const char*>(nullptr));
    for (;;) {
        const int32_t choice = menuchoose(menu);
        if (choice < 0 || choice == 23) break;
        // Claimed anew before every option, because an earlier one may have left the thread's
        // buffers with the scratch individual.
        claimthreaddata();
        switch (choice) {
            case 0: limitdatasize(); break;
            case 1: distancebetween(this); break;
            case 2: listmembers(this); break;
            case 3: detailgroup(this); break;
            case 4: printaverages(this); break;
            case 5: printsumsofsquares(this); break;
            case 6: reevaluatepopulation(this); break;
            case 7: printgroup(this); break;
            case 8: optimizepopulation(this); break;
            case 9: moveobjects(this); break;
            case 10: addgroups(this); break;
            case 11: imposegroup(this); break;
            case 12: markobjects(this); break;
            case 13: extractgroup(this); break;
            case 14: nextloadmode(); break;
            case 15: loadgsclassification(); break;
            case 16: checkkmeanness(this); break;
            case 17: checkpearsonness(this); break;
            case 18: perturbationtest(this); break;
            case 19: timeofbest(this); break;
            case 20: savebin(this); break;
            case 21: chipviewhooks.setcompared(this); break;
            case 22: chipviewhooks.setcompared(nullptr); break;
            default: break;
        }
        // When the menu is not set to repeat, one option ends the loop. Every way out of the loop
        // reaches `menufree`.
        if (!menurepeats()) break;
    }
    menufree(menu);
    return 0;
}

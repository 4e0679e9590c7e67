// The class-marker user menu "Zelmarinth3" and its random searches for a
// split of a class and for a hidden class (zm3indi.h).
//
// Every trial moves a random set of samples into a new class (the largest
// class number plus one), scores the classes by re-classification with
// cross-validation, moves the wrongly classified samples across and scores
// again.  The searches score with the instance's marker set: no marker
// search runs per trial.
#include <algorithm>
#include <string>

#include "engine/classmarker/cross_validation.h"
#include "engine/classmarker/marker_vote.h"
#include "engine/classmarker/zm3indi.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/core/engine_flags.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"

namespace {

// Each trial scores twice, so a full search makes 200000 re-classifications besides the one for
// the starting score.
constexpr uint32_t kv_splittrials = 100000;

// The unsigned product wraps modulo 2^32, which is part of the generator. A state of 1 becomes
// 22695478.
uint32_t step(uint32_t* x) {
    *x = *x * 22695477u + 1u;
    return *x;
}

// The low bits of such a generator repeat after short periods, so the higher bits of the first
// step are folded over the second. The two steps are separate statements because their order
// decides the result.
uint32_t draw(uint32_t* x) {
    const uint32_t a = step(x);
    const uint32_t b = step(x);
    return (a / 1023u) ^ b;
}

// `count` of the `pool` samples, drawn without repetition.
std::vector<int32_t> pick(std::vector<int32_t> pool, uint32_t count, uint32_t* state) {
    // Only the first `count` places of a shuffle are made. The pool is a copy, so the caller's
    // list keeps its order, and asking for more than it holds returns all of it.
    count = std::min<uint32_t>(count, uint32_t(pool.size()));
    for (uint32_t i = 0; i < count; ++i) {
        // `i` stays below the pool's size, so the divisor is at least 1.
        const uint32_t j = i + draw(state) % uint32_t(pool.size() - i);
        std::swap(pool[i], pool[j]);
    }
    pool.resize(count);
    return pool;
}

// A stop request is used up here and ends just this search. The abort flag stays set, so the menu
// loop sees it too and ends.
bool stopped() {
    if (abortflag.load()) return true;
    if (stoprequested.load()) {
        stoprequested = 0;
        return true;
    }
    return false;
}

// No markers and a count of 0 select the instance's own set. `right`, when given, must already
// hold one byte per sample.
double score(zm3instance& inst, const std::vector<int32_t>& classes, std::vector<uint8_t>* right) {
    return reclassify(inst, nullptr, 0, true, false, right ? right->data() : nullptr, classes.data());
}

// The search shared by both kinds: `pool` the samples that may move, `size`
// the random part's size for a trial, `swap` what a wrong sample becomes.
template <typename Size, typename Swap>
double search(zm3instance& inst, const std::vector<int32_t>& pool, uint32_t trials, uint32_t* state,
              std::vector<int32_t>& best, const char* firstline, Size size, Swap swap) {
    // Both callers have checked that there are at least 3 samples and that `sampleclass` covers
    // all of them; the copy and the maximum below rely on it.
    const uint32_t m = curmatrix.nbrmeasures;
    const std::vector<int32_t> current(inst.sampleclass.begin(), inst.sampleclass.begin() + m);
    best = current;
    // With classes 0, 1 and 2 the new one is 3. It is fixed for the whole search, since every
    // trial starts again from `current`.
    const int32_t newclass = *std::max_element(current.begin(), current.end()) + 1;
    double bestscore = score(inst, current, nullptr);
    txtprintf(0, firstline, bestscore);
    std::vector<uint8_t> right(m, 0);
    uint32_t t = 0;
    for (; t < trials; ++t) {
        if (stopped()) break;
        const uint32_t partsize = size(state);
        std::vector<int32_t> trial = current;
        for (int32_t s : pick(pool, partsize, state)) trial[size_t(s)] = newclass;
        double sc = score(inst, trial, &right);
        // The margin keeps mere rounding differences from counting as progress: with a best of
        // 30.5, a score of 30.500005 changes nothing.
        bool better = sc > bestscore + 0.00001;
        if (better) {
            bestscore = sc;
            best = trial;
        }
        // `right` still describes the trial as drawn. Only pool samples move, so a wrong sample
        // outside the pool keeps its class, and `best` is a separate copy that these changes do
        // not reach.
        for (int32_t s : pool)
            if (!right[size_t(s)]) trial[size_t(s)] = swap(trial[size_t(s)], current[size_t(s)], newclass);
        const double after = score(inst, trial, nullptr);
        if (after > bestscore + 0.00001) {
            bestscore = after;
            best = trial;
            better = true;
        }
        // Only an improvement ends with a newline and so stays on the screen; the next trial
        // writes over any other line.
        txtprintf(0, better ? "\r%5u/%u: %9.5f (%u/%u)\n" : "\r%5u/%u: %9.5f (%u/%u)", t + 1, trials,
                  better ? bestscore : std::max(sc, after), partsize, unsigned(pool.size()));
    }
    // After a stop, `t` is the number of trials completed, not the number asked for.
    txtprintf(0, "\r%5u/%u\n", t, trials);
    return bestscore;
}

}  // namespace

double cmsplitsearch(zm3instance& inst, int32_t cls, uint32_t trials, uint32_t* state, std::vector<int32_t>& best) {
    const uint32_t m = curmatrix.nbrmeasures;
    std::vector<int32_t> pool;
    for (uint32_t s = 0; s < m && s < inst.sampleclass.size(); ++s)
        if (inst.sampleclass[s] == cls) pool.push_back(int32_t(s));
    // `best` is left untouched on this path, so a caller must check for -1 before reading it.
    if (pool.size() < 3 || inst.sampleclass.size() < m) {
        showmsg(-1, "Can't split less than 3 samples.");
        return -1.0;
    }
    const uint32_t n = uint32_t(pool.size());
    // The last function passed flips a wrong sample between the two halves: from `cls` to the new
    // class, or back to `cls`.
    const double result = search(
        inst, pool, trials, state, best, "Score without split: %g.\n",
        [n](uint32_t* x) {
            // A class of 20 samples gives a base of 4 and a half of 10, so 4 to 9 samples move. A
            // class of 3 gives 2 and 1, so 2 move.
            const uint32_t base = std::max(2u, n / 5);
            const uint32_t half = n / 2;
            // An empty range (a class of 4 or 5 samples) adds nothing.
            return half > base ? base + draw(x) % (half - base) : base;
        },
        [cls](int32_t now, int32_t, int32_t created) { return now == cls ? created : cls; });
    txtprintf(0, "Classes after split:\n");
    for (uint32_t s = 0; s < m; ++s)
        txtprintf(0, "%s: %u\n", s < curmatrix.expnames.size() ? curmatrix.expnames[s].c_str() : "",
                  unsigned(best[s]));
    return result;
}

double cmhiddensearch(zm3instance& inst, uint32_t trials, uint32_t* state, std::vector<int32_t>& best) {
    const uint32_t m = curmatrix.nbrmeasures;
    if (m < 3 || inst.sampleclass.size() < m) {
        showmsg(-1, "Can't split less than 3 samples.");
        return -1.0;
    }
    std::vector<int32_t> pool(m);
    for (uint32_t s = 0; s < m; ++s) pool[s] = int32_t(s);
    // A wrong sample that was moved returns to its own class, and a wrong one that was not moved
    // joins the new class.
    return search(
        inst, pool, trials, state, best, "Score without hidden class: %g.\n",
        [m](uint32_t* x) {
            const uint32_t half = m / 2;
            // With 10 samples the half is 5 and 2 to 4 samples move; with 5 or fewer it is always
            // 2, which also avoids a division by zero.
            return half > 2 ? 2 + draw(x) % (half - 2) : 2u;
        },
        [](int32_t now, int32_t own, int32_t created) { return now == created ? own : created; });
}

intptr_t zm3indi::calluserfunc() {
    auto* in = dynamic_cast<zm3instance*>(inst);
    if (!classmarkermode.load() || !in) return zm2indi::calluserfunc();
    menutype menu = menucreate("Zelmarinth3", "User menu");
    if (!menu) return 0;
    // The order of these texts fixes the case numbers below. The list ends with a typed null
    // pointer, because a variadic call would not convert a plain 0 to pointer width.
    menusetoptions(menu, "Re-classify all with current markers", "Cross-validate, update all",
                   "cross-validate, recreate markers", "Split selected class", "Unhide hidden class",
                   "ZM2 user function", "Quit", static_cast<const char*>(nullptr));
    // Used only when there is no shared random state. It is declared outside the loop, so a second
    // search continues the sequence instead of repeating the first.
    uint32_t fallback = 1;
    uint32_t* state = randomstate ? randomstate : &fallback;
    for (;;) {
        if (abortflag.load()) break;
        const int32_t choice = menuchoose(menu);
        // "Quit" is number 6, so it leaves here together with a negative answer.
        if (choice < 0 || choice > 5) break;
        // The searches work on copies of the classes, and this result is dropped at the end of the
        // pass; the user sees it only in the printed lines.
        std::vector<int32_t> best;
        switch (choice) {
            case 0: reclassify(*in, nullptr, 0, false, true, nullptr, nullptr); break;
            case 1:
            // Both choices make the same call and differ only in its second argument: 1 for
            // "update all", 0 for "recreate markers".
            case 2:
                crossvalidation(*in, choice == 1 ? 1 : 0, in->markers.data(), uint32_t(in->markers.size()), nullptr,
                                nullptr, nullptr, false, nullptr, true, nullptr, nullptr, 0);
                break;
            case 3: {
                // Without a view layer or a selected class this is -1, and the choice does
                // nothing.
                const int32_t cls = zm3views.selectedclass ? zm3views.selectedclass(*in) : -1;
                const char* name =
                    cls >= 0 && size_t(cls) < in->classlist.size() ? in->classlist[size_t(cls)].name.c_str() : "";
                if (cls >= 0 && askyesno(-1, "Split class %s?", name))
                    cmsplitsearch(*in, cls, kv_splittrials, state, best);
                break;
            }
            case 4:
                if (askyesno(-1, "Ok for identification of a hidden class?"))
                    cmhiddensearch(*in, kv_splittrials, state, best);
                break;
            case 5: zm2indi::calluserfunc(); break;
            default: break;
        }
        if (!menurepeats()) break;
    }
    // Every way out of the loop is a break, so the menu is freed whichever one was taken.
    menufree(menu);
    return 0;
}

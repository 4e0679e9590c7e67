// `zm2indi`: the clustering chromosome under the Gaussian-mixture criterion
// (`chipindi` -> `zm2indi` -> `zm3indi`).
//
// With the Gaussian switch on (zm2instance.h) the genes are modelled as a
// mixture of Gaussian clusters (one `zm2info` per group, zm2info.h) plus an
// optional uniform noise component, and a grouping scores the
// log-likelihood of the data under that mixture, which is maximised
// (`zm2fitness`).  With the switch off every operation is the chip layer's
// and the same object serves the classic distance criterion.
//
// Per-gene data (N entries, owned, only while the Gaussian switch is on):
// `logdensities` (ln of the total mixture density, filled while the chip
// layer's detail flag `genedetail` is set), `owndensities` (w_k f_k(i) of the
// gene's own cluster, or the weighted noise density for an unassigned gene)
// and `bestother` (the highest weighted density among the other clusters
// and its cluster number, G = the phantom's number for the noise).
// `objworth` (chip layer) holds every gene's total mixture density.
//
// Densities are combined in log space: a gene's total density is the
// log-sum-exp of its weighted log-densities, so neither products of many
// small factors nor sums of very large densities can underflow or overflow.
// The stored densities (own, best other, total) are plain numbers clamped
// to [0, 1e300].
//
// Files: zm2indi.cpp (life cycle, preparation, copies, value tables),
// zm2indi_eval.cpp (criterion and the density hooks of the distance cache),
// mixture_fast_pass.cpp, mixture_kmeans.cpp, mixture_em.cpp (fitting), mixture_operators.cpp,
// mixture_reports.cpp.
//
// Threads: as `chipindi`: the thread holding the individual's thread data.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/clustering/chipindi.h"

class zm2info;
class zm2indi;

// The individual the cluster view compares the displayed one with (chosen
// in the developer menu); null by default.
extern zm2indi* compareindividual;

// Best other component of one gene: weighted density and cluster number
// (G for the noise component).
struct bestothertype {
    double density;
    int32_t group;
};

// Log of the largest density kept as a plain number (1e300).
constexpr double kv_gmixmaxlog = 690.7755278982137;

class zm2indi : public chipindi {
public:
    // Chip layer; null vectors, noise weight 0, a `zm2fitness` criterion.
    zm2indi();
    // Frees the per-gene vectors (the chip layer then its own arrays).
    ~zm2indi() override;

    individual* newobject() override;
    void destroy() override;
    // The mixture log-likelihood (see zm2indi_eval.cpp); the chip layer's
    // criterion without the Gaussian switch; 0 while the run is aborted.
    FITTYPE* evaluate() override;
    // The chip layer's copy, then the per-gene vectors, noise weight,
    // noise density and own-density extremes.
    void copyextra(individual* other) override;
    // Model flags from the instance switches, the chip layer's preparation,
    // the per-gene vectors and every cluster's Gaussian vectors (matrices
    // with correlated Gaussians).  False when anything failed.
    bool prepareinstance(instance* inst) override;
    // The chip layer's tables; under the Gaussian switch distance profiles
    // are the arcsine vectors (asin) and the noise density the instance's.
    bool postprepare(instance* inst) override;
    bool setclassification(const chipclassification* c) override;
    // Nothing under the mixture model (its fast pass fills the nearest
    // records); the chip layer's records without it.
    void nearestgroups() override;
    // The fast assignment pass (mixture_fast_pass.cpp): one E-step over the
    // cached log-density lines with a mixing-weight update; each record
    // takes the gene's most probable cluster (posterior, group).  The
    // chip layer's distance pass without Gaussian evaluation.
    void nearestgroupof(assignrecord* records, uint32_t round) override;
    // The mixture k-means (mixture_kmeans.cpp).  presetcount and
    // presetseeds: seeds given in `work.objects`; aftermove: the grouping is
    // already fitted (no distance pre-pass, weights kept and normalised).
    uint32_t kmeans(uint32_t presetcount, bool firstinit, bool saveseeds, bool keepsingletons, bool presetseeds,
                    bool aftermove, bool reseed, int32_t spare) override;

    // ---- operations added by this layer -------------------------------------------

    virtual void copyfromzm2indi(zm2indi* other);
    // Both profile tables on the Gaussian-space values (`instauxdata`), every
    // cluster recomputed on them; `altvalues` set.
    virtual void usealtvalues();
    // Back to the engine's profile tables, every cluster recomputed.
    virtual void usemainvalues();

    // ---- operators (mixture_operators.cpp) -------------------------------------

    // Marks the clusters to inject: every cluster in use records its size as
    // its count at selection and is injectable, except the one of smallest
    // mixing weight (the first among equals).  The chip layer's selection
    // without the mixture model.
    void selectgroups(groupoide* partner) override;
    // Gene i (-1: a random unassigned gene) opens a new cluster of weight 0
    // and the mixture k-means settles it.  False without genes, for -1
    // with no unassigned gene, or without a free group.
    virtual bool newgroupfromobject(int32_t i);
    // The join-and-split mutation: joins one cluster away (a random one, or
    // two clusters whose genes name each other as nearest other) and opens
    // one (from an unassigned gene and a split, or from the genes between
    // two mutually near clusters), then the local search.  Fewer than 3
    // clusters: nothing.
    virtual void splitgroup();
    using chipindi::splitgroup;  // splitting the group of one gene
    // Counts the mutation; no clusters: a restart; without Gaussian
    // evaluation nothing; else the join-and-split or the chip layer's
    // mutation by an odd / even draw.  The chip layer's without the model.
    void mutate() override;
    // Counts the crossover; injection crossover when both parents have
    // clusters, else the children are mutated copies of the parents.
    void crossover(individual* mate, individual* child1, individual* child2) override;
    // After an injection: surplus clusters dissolved (damaged ones of
    // smallest kept share first), the noise weight the parents' mean,
    // then the mixture k-means (Gaussian evaluation) or EM from the present
    // parameters.  The group count of the fit.
    int32_t repairafterinject(groupoide* donor, groupoide* receiver) override;
    // One round of two passes of single-gene moves towards the nearest
    // other cluster, each settled by the k-means and kept only when the
    // criterion improved and the grouping is new.  True when a move was
    // kept.  Serves the classic criterion too (its own ratios and order).
    bool localsearch() override;
    // Moves one of the five clearest candidates of a nearest cluster and
    // keeps the first result that is unique in the population.
    void mildmutate2() override;
    // The best copy takes `other` over: when it is initialised with the
    // clusters renumbered by decreasing size (best-other records follow),
    // else only the initialised flag is cleared; then the window's selected
    // cluster is forgotten, the closest-clusters view asked to refresh and
    // the gene table refilled.
    void copyasbest(individual* other) override;
    // The chip layer's scratch individuals plus one.
    uint32_t scratchcount() override;

    // ---- reports and display hooks (mixture_reports.cpp, mixture_reports_menu.cpp) --

    // Per gene a colour (COLORREF) and a marker size from how clearly it
    // belongs to its own cluster: with b its own and a its best-other
    // density, c = (b - a) x 255 / (a + b) (0 when a + b is 0), clamped to
    // 0..255 and truncated; colour red 255 - c, green c; size
    // ((255 - c) >> 3) + 16.  The compare individual: every gene 0x00807F,
    // size 32.  colours and sizes hold N entries.
    virtual void fitcolors(uint32_t* colours, int32_t* sizes);

    // Without the mixture model (below) each of these runs the chip layer's
    // report.  Densities are the per-gene values above: `in` the gene's own
    // weighted density, `out` its best-other density, and the fit
    // (in - out) / (in + out) when in > out and the sum is not 0, else 0
    // (from 0, as likely elsewhere, to 1, no competitor).

    // One gene as the mixture reports it (texts are the gene record's).
    struct objectrecord {
        const char* name = nullptr;
        const char* description = nullptr;
        double in = 0.0;
        double out = 0.0;
        double fit = 0.0;
        int32_t closest = -1;  // the best-other record's cluster as stored (G: the noise)
    };
    // One row of the gene table of the selected cluster.
    struct tablerow {
        const char* name = nullptr;
        const char* description = nullptr;
        double in = 0.0;
        double out = 0.0;
        float fit = 0.0f;
        uint32_t object = 0;
        int32_t closest = -1;       // -1 for none or the noise
        uint32_t colour = 0xFFFFFF; // COLORREF
    };

    void getobjectinfo(objectrecord* out, uint32_t i);
    // The chip record of the gene lists from the record above (densities
    // above the single-precision range are held at its largest value).
    void getobjectinfo(chipobjectinfo* out, uint32_t i) override;
    // Gene i as a tooltip into `out` (capacity bytes, always terminated);
    // the length written (the text is cut to fit).  With `other`, its log
    // density of i beside this one's (log densities exist after an
    // evaluation with the detail flag; 0 otherwise).
    int32_t genehint(char* out, size_t capacity, uint32_t i, const zm2indi* other);
    // The rows of the current group's members (`currentgroup`,
    // mixture_reports.h) into the table's rows (`genetablerows`); the row
    // count is set, the selection cleared.  No current group: 0 rows.
    void filldistancetable(class KvTable* table);
    // The value line: the chip layer's, and with the noise component the
    // unassigned genes' count before the closing parenthesis
    // ("... 5 3 + 2)" or "...2x1 + 2)").
    void printvalue(int32_t a) override;
    // printmodel without names.
    void printdetails() override;
    void printmodel() override;
    // Evaluates, then prints the noise weight (noise mode 1), the scale
    // factor and per cluster in group order its name (names[position] when
    // given and set, else "Grp<number>"), size, weight and variances (EM
    // variances without Gaussian evaluation, the covariance rows with
    // correlated Gaussians) on the text log.
    void printmodel(const char* const* names);
    // The status line, the 3D hulls emptied in generations 0 and 1, the
    // three progress charts, then one graph request drawing only those
    // charts.
    void showstatus(int32_t n) override;
    // Saves the project to the instance's project path ("Project %s saved"
    // or "Error while saving %s"); without a path the save entry point.
    // True.
    bool savesolutiondirect() override;
    // A path ending in ".zmg" gets the clustering project, any other the
    // table of `savesolution`.
    int32_t savesolutionas(const char* path) override;
    // Writes the clustering project of this individual (the population's
    // best copy) to `path`, or to a path from the save browser without one
    // (project_writer.h).  False when written, true when nothing was.
    bool saveproject(const char* path);
    // The developer menu "Zelmarinth2" (mixture_reports_menu.cpp).  0.
    intptr_t calluserfunc() override;

    // ---- fitting (mixture_em.cpp) ---------------------------------------------

    // EM with diagonal variances; start mode 0 from the clusters'
    // statistics, 1 present EM parameters with equal weights, 2 present
    // parameters and weights (normalised).  Ends in a hard grouping (the
    // noise when it explains a gene best).  The group count; 1 in
    // density-only mode.
    virtual uint32_t em(int32_t startmode, bool densityonly);
    // The expectation step both fittings share (mixture_em.cpp):
    // posteriors of every gene from logweighted(cluster index, gene) = ln of
    // the cluster's weighted density (-inf: none), the noise's from its
    // weighted density; then the weights as posterior sums and the means.
    // The largest mean movement relative to the experiment's range.
    double estep(const std::vector<zm2info*>& clusters, bool noise,
                 const std::function<double(size_t, uint32_t)>& logweighted,
                 const std::function<const float*(uint32_t)>& values);
    // EM with full covariances (correlated Gaussians), same frame as `em`;
    // means and covariances on the working values.
    virtual uint32_t emc(int32_t startmode, bool densityonly);

    // The cluster statistics of group number g, or null.
    zm2info* zinfo(uint32_t g) const;
    // Installs the density functions of the distance cache (g2omodel).
    static void installdensityhooks();

    double* logdensities = nullptr;
    double* owndensities = nullptr;
    double lowestown = 0.0, highestown = 0.0;
    double noiseweight = 0.0;
    double* noiseresp = nullptr;    // EM posterior of the noise (thread work)
    double noisedensity = 0.0;
    bestothertype* bestother = nullptr;
    double change = 0.0;            // largest weight change of the last fast pass
    double* totaldensities = nullptr;  // work vector of the fast pass (thread work)
    uint8_t altvalues = 0;          // the Gaussian-space tables are in use

    // Per gene after a fast pass: best and second (posterior, cluster); G
    // is the noise component.
    struct fitrecord {
        double bestvalue;
        int32_t best;
        double secondvalue;
        int32_t second;
    };

private:
    void freemixturearrays();
    // Binds every cluster's posterior vector and the total and noise
    // vectors to the calling thread's fit work.
    void bindfitvectors();
    // The fast pass into `rec` (N records).
    void fastpass(fitrecord* rec, uint32_t pass, bool refine);
    // The hard grouping at the end of an EM fit: every gene to its most
    // probable component among the `count` clusters (or the noise).
    void finalassignment(zm2info* const* clusters, uint32_t count);
    // EM's starting weights: equal shares (start modes 0 and 1) or the
    // present weights normalised with the noise's; the noise weight is 0
    // without the noise component.
    void startweights(const std::vector<zm2info*>& clusters, bool noise, int32_t startmode);
    // The posterior sums of an EM pass as fractions of the genes.
    void weightsasfractions(const std::vector<zm2info*>& clusters);
    void recomputeclusters();
};

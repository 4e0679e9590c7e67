// Loading data into the expression-data instance: dataset files and
// projects by file kind, the instance's side of the dataset reader, the
// clipboard import and random test data.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "engine/data/chip_services.h"
#include "engine/data/chipinstance.h"
#include "engine/data/clipboard_import.h"
#include "engine/data/dataset_reader.h"
#include "engine/data/genespring_exchange.h"
#include "engine/data/run_settings.h"

namespace {

// The reader's settings from the run settings.
datareadsettings readsettings() {
    datareadsettings s;
    s.logtransform = runsettings.logfirst != 0;
    s.zeromean = runsettings.zeromean != 0;
    s.unitnorm = runsettings.unitnorm != 0;
    s.sagemode = sagemode != 0;
    s.forceeuclid = runsettings.forceeuclid != 0;
    s.acceptmissing = runsettings.acceptmissing != 0;
    s.classmarkermode = classmarkermode != 0;
    s.maxprof = runsettings.maxprof;
    s.nbrclusters = runsettings.nbrclusters;
    return s;
}

}  // namespace

bool chipinstance::readexprdata(const char* path, extdatatype** ext, int32_t kind) {
    if (!path) path = "";
    // A dataset file the instance loads without the host's question first
    // (one named on the command line) still runs with the parameter file's
    // values, read just as that question reads them.
    if (!ext && kind == datasetfile && clusteringprojectpath.empty() && !paramsreadforload) readparamfile(0);
    paramsreadforload = 0;
    // 1. Noise mode, rejected count, where the data come from.
    gmixnoisemode = 1;
    rejectedcount = 0;
    {
        const char* slash = std::strrchr(path, '/');
        datafilename = slash ? slash + 1 : path;
        datafolder = slash ? std::string(path, slash - path) : std::string();
    }

    // 2. The run parameters: those of the project being loaded, else the
    // parameter file's.
    if (!clusteringprojectpath.empty()) {
        // A project whose run parameters are missing or out of range is
        // refused with the reader's one message: no parameter editor or
        // analysis question follows it.
        const uint32_t said = messagesshown();
        if (!chipservices.readprojectparams(this, clusteringprojectpath.c_str())) {
            if (messagesshown() == said) showmsg(-1, "Missing run parameters\n%s", clusteringprojectpath.c_str());
            return false;
        }
        classmarkermode = 0;
        hostcb.winprop(4, -1, -1, -1, -1, 0, 16, "Interface/ClassCompWin.htm");
        hostcb.winprop(1, -1, -1, -1, -1, 0, 24, "Interface/InterClosestClusterWin.htm");
        hostcb.winprop(3, -1, -1, -1, -1, 0, 0, "Interface/ProgressWin.htm");
        hostcb.winprop(7, 399, 279, 399, 279, 0, 0, "Interface/InterInfoWinGeneral.htm");
        setdisttype(runsettings.disttype);
    } else if (kind == datasetfile) {
        autoinitpop = (classmarkermode || gslinkmode == 1) ? 1 : 0;
    } else {
        readparamfile(0);
    }

    // A value of the parameter file that the editor's checks refuse, still
    // in place after the editor, ends the load before any run.
    if (clusteringprojectpath.empty() && !paramfault.empty()) {
        showmsg(-1, "%s", paramfault.c_str());
        return false;
    }

    datareadresult result;
    const bool ok = ::readexprdata(path, kind, readsettings(), curmatrix, result, ext);
    rejectedcount = result.rejected;
    if (!ok) {
        // One failure, one dialog: the reader's own, or this one with the
        // reason the reader found.
        if (!result.reported) {
            if (result.reason.empty())
                showmsg(-1, "Invalid data format.");
            else
                showmsg(-1, "Invalid data format.\n%s", result.reason.c_str());
        }
        return false;
    }
    nbrobj = result.objcount;
    // Fewer genes than clusters asked: the run makes one cluster per gene,
    // and the user hears of it before it starts.
    if (!classmarkermode && result.nbrclusters < runsettings.nbrclusters)
        showmsg(-1, "The data hold %u gene%s: the run makes %u cluster%s instead of the %u asked.", result.objcount,
                result.objcount == 1 ? "" : "s", result.nbrclusters, result.nbrclusters == 1 ? "" : "s",
                runsettings.nbrclusters);
    runsettings.nbrclusters = result.nbrclusters;
    return true;
}

bool chipinstance::readfile(const char* path, int32_t, population* pop, int32_t) {
    if (!path) path = "";
    clusteringprojectpath.clear();
    if (haszmsext(path)) return readexprdata(path, nullptr, datasetproject2);
    if (haszmgext(path)) {
        if (pop) pop->restorepending = 2;
        clusteringprojectpath = path;
        if (readexprdata(path, nullptr, datasetproject2)) return true;
        freedata();
        return false;
    }
    if (!gslinkmode) {
        curmatrix.releasegsclassif();
        if (readexprdata(path, nullptr, datasetfile)) return true;
        freedata();
        return false;
    }
    if (readgenespringdata(*this, path)) return true;
    freedata();
    return false;
}

intptr_t chipinstance::getdatafromclipboard() {
    static std::string lastpath;
    if (!chipservices.beforeloadclip()) return 0;
    lastpath = clipboardtodataset();
    if (lastpath.empty()) return 0;
    return reinterpret_cast<intptr_t>(lastpath.c_str());
}

bool chipinstance::randinstance(int32_t, population*) {
    // Random data in a GeneSpring link are made like any other: there is no
    // GeneSpring file to read for them.
    chipservices.loadpreferences(false);
    if (chipservices.preferredclusters() > 0)
        runsettings.nbrclusters = static_cast<uint32_t>(chipservices.preferredclusters());
    randominstance = 1;
    readparamfile(0);
    dataseed = static_cast<int32_t>(getrandseed());
    txtprintf(0x7F7F00, "Instance seed is %ld.\n", static_cast<long>(dataseed));

    constexpr uint32_t genes = 2500, noise = 500, clusters = 25;
    constexpr uint32_t measures = 2;
    curmatrix.release();
    if (!curmatrix.allocate()) {
        showmsg(-1, "Out of memory.");
        return false;
    }
    curmatrix.unitnormactive = 0;
    curmatrix.nbrmeasures = measures;
    curmatrix.expnames = {"AttrX", "AttrY"};
    // One attribute, so that every experiment header has as many parts as
    // there are attribute names.
    curmatrix.attrnames = {"Attrib1"};
    curmatrix.attrvalues = {{"AttrX", "AttrY"}};
    curmatrix.attrunits = {""};
    curmatrix.attrshown.fill(0);
    curmatrix.attrshown[0] = 1;
    chipservices.clearstopcriterion();

    std::vector<std::pair<double, double>> points;
    points.reserve(genes);
    for (uint32_t i = 0; i < noise; ++i) {
        const double x = 10.0 + randomdraw(580);
        const double y = 10.0 + randomdraw(580);
        points.emplace_back(x, y);
    }
    txtprintf(0, "Random instance %ld\n", static_cast<long>(static_cast<int32_t>(getrandseed())));
    const uint32_t percluster = (genes - noise) / clusters;
    for (uint32_t c = 0; c < clusters; ++c) {
        const uint32_t r = 10 + randomdraw(40);
        const double cx = r + randomdraw(540);
        const double cy = r + randomdraw(540);
        workprintf("%u: %g %g, %u", c, cx, cy, r);
        for (uint32_t k = 0; k < percluster; ++k) {
            const double d = randomdraw(r);
            const double a = randomdraw(31415) * 0.0002;
            points.emplace_back(cx + d * std::sin(a), cy + d * std::cos(a));
        }
    }

    nbrobj = 0;
    for (uint32_t i = 0; i < genes; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Obj %u", i);
        auto* rec = new (std::nothrow) objdatatype;
        if (!rec || !(rec->name = copytext(name)) || !(rec->description = copytext(name)) ||
            !(rec->origdata = allocvalues(measures)) || !(rec->data = allocvalues(measures)) ||
            !(rec->squares = allocvalues(measures)) || !(rec->pcadata = allocvalues(measures)) ||
            !(rec->count = alloccounts(measures))) {
            delete rec;
            txtprintf(0xFF, "Can't allocate objdata[%u].\n", i);
            return false;
        }
        const float v[2] = {static_cast<float>(points[i].first), static_cast<float>(points[i].second)};
        for (uint32_t j = 0; j < measures; ++j) {
            rec->origdata[j] = rec->data[j] = v[j];
            rec->squares[j] = v[j] * v[j];
            rec->count[j] = 1;
        }
        curmatrix.objdata[i] = rec;
        nbrobj = i + 1;
    }
    return true;
}

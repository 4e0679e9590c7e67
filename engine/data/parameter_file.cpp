// The parameter file of the expression-data instance (format in
// parameter_file.h).
#include "engine/data/parameter_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/user_paths.h"
#include "engine/core/fatal_exit.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/startup_settings.h"
#include "engine/core/timerclock.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"

const char* const paramfileheader =
    ";\n"
    ";  Zelmarinth generated file, please do not edit.\n"
    ";  Written by Zelmarinth to keep the run parameters between sessions.\n"
    ";\n";

bool paramput(char** cursor, const char* limit, const char* fmt, ...) {
    if (!cursor || !*cursor || *cursor >= limit) return false;
    const size_t room = static_cast<size_t>(limit - *cursor);
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(*cursor, room, fmt, ap);
    va_end(ap);
    if (n < 0 || static_cast<size_t>(n) >= room) {
        **cursor = '\0';
        return false;
    }
    *cursor += n;
    return true;
}

const char* paramyesno(uint8_t v) { return v ? "Yes" : "No"; }

const char* paramrefusal(const char* fmt, ...) {
    static char text[320];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

namespace {

}  // namespace

std::string chipinstance::paramfilepath() const {
    if (!parameterspath.empty()) return parameterspath;
    const std::string folder = userconfigfolder();
    if (folder.empty()) return programfolder() + kv_paramfilename;
    return folder + "/" + kv_paramfilename;
}

bool chipinstance::paramstotext(char** cursor, const char* limit) {
    bool ok = true;
    for (const paramrow* r = paramtable; r && r->key; ++r) {
        if (!r->shown || r->slot != r->id) continue;
        const char* k = r->key;
        switch (r->id) {
            case 10: ok = ok && paramput(cursor, limit, ";Max number of profiles\n%s %u\n", k, runsettings.maxprof); break;
            case 1:
                ok = ok && paramput(cursor, limit, ";Log-transform data first\n%s %s\n", k, paramyesno(runsettings.logfirst));
                break;
            case 3:
                ok = ok && paramput(cursor, limit, ";Cluster seeds by farthest points\n%s %s\n", k,
                               paramyesno(runsettings.farthestseeds));
                break;
            case 11:
                ok = ok && paramput(cursor, limit, ";Min distance for group difference\n%s %g\n", k,
                               static_cast<double>(runsettings.mindiff));
                break;
            case 12:
                ok = ok && paramput(cursor, limit, ";Max distance for membership\n%s %g\n", k,
                               static_cast<double>(runsettings.maxsimil));
                break;
            case 4:
                ok = ok && paramput(cursor, limit, ";Zero-mean normalization\n%s %s\n", k, paramyesno(runsettings.zeromean));
                break;
            case 13: ok = ok && paramput(cursor, limit, ";Size of G2O buffer\n%s %u\n", k, runsettings.g2obuffsize); break;
            case 9: ok = ok && paramput(cursor, limit, ";Compute Eisen\n%s %s\n", k, paramyesno(runsettings.doeisen)); break;
            case 0: {
                // An analysis without clusters (class marking) leaves 0 here:
                // the file keeps a number its editor accepts, the one it was
                // read with or the row's default.
                const char* kept = r->slot < kv_paramslots ? paramvaluetexts[r->slot] : nullptr;
                const uint32_t readback = kept ? static_cast<uint32_t>(std::strtoul(kept, nullptr, 10)) : 0;
                const uint32_t n = validclustercount(runsettings.nbrclusters) ? runsettings.nbrclusters
                                   : validclustercount(readback)             ? readback
                                                                              : static_cast<uint32_t>(std::atoi(r->defaultval));
                ok = ok && paramput(cursor, limit, ";Number of Clusters\n%s %u\n", k, n);
                break;
            }
            case 5:
                ok = ok && paramput(cursor, limit, ";Norm-1 normalization\n%s %s\n", k, paramyesno(runsettings.unitnorm));
                break;
            case 6:
                ok = ok && paramput(cursor, limit, ";Euclidean Distance\n%s %s\n", k, paramyesno(runsettings.forceeuclid));
                break;
            case 7: ok = ok && paramput(cursor, limit, ";ArcCos Pearson\n%s %s\n", k, paramyesno(arccosmode)); break;
            case 8: ok = ok && paramput(cursor, limit, ";Reject N/As\n%s %s\n", k, paramyesno(!runsettings.acceptmissing)); break;
            case 16: ok = ok && paramput(cursor, limit, ";Column mean zero\n%s %s\n", k, paramyesno(runsettings.colmean0)); break;
            case 15:
                ok = ok && paramput(cursor, limit, ";k-Means results to load\n%s %s\n", k, runsettings.kmeanfile.c_str());
                break;
            case 14:
                ok = ok && paramput(cursor, limit, ";Number of k-Means trials\n%s %u\n", k, runsettings.kmeantrials);
                break;
            case 2: {
                const uint32_t t = runsettings.disttype < kv_nbrdisttypes ? runsettings.disttype : 2;
                ok = ok && paramput(cursor, limit, ";Distance measure\n%s %s\n", k, distancenames[t]);
                break;
            }
            default: break;
        }
    }
    return ok;
}

bool chipinstance::writeparamfile() {
    const std::string path = paramfilepath();
    std::vector<char> buffer;
    try {
        buffer.assign(kv_paramfilemax, '\0');
    } catch (const std::bad_alloc&) {
        txtprintf(0x17F007F, "Can't write parameters file '%s', values not saved.\n", path.c_str());
        return false;
    }
    char* cursor = buffer.data();
    const char* limit = buffer.data() + buffer.size();
    // A text that does not fit would be written cut: the file keeps what it
    // held instead.
    if (!paramput(&cursor, limit, "%s", paramfileheader) || !paramstotext(&cursor, limit)) {
        txtprintf(0x17F007F, "Can't write parameters file '%s', values not saved.\n", path.c_str());
        return false;
    }
    const int32_t length = static_cast<int32_t>(cursor - buffer.data());
    if (hostcb.writelocalfile(path.c_str(), buffer.data(), length) != length) {
        showmsg(-1, "Can't write %s.\nParameters not saved.", path.c_str());
        return false;
    }
    return true;
}

int32_t chipinstance::readparamfile(int32_t flag) {
    paramdialogstyle style;
    return readparamfilestyled(flag, style);
}

int32_t chipinstance::readparamfilestyled(int32_t flag, paramdialogstyle& style) {
    // 1. Nothing read yet.
    paramfault.clear();
    paramfaultrow = kv_paramend;
    freeparamvaluetexts();
    for (paramrow* r = paramtable; r && r->key; ++r) r->read = 0;

    // 2., 3. The file's text, at most kv_paramfilemax bytes.
    const std::string path = paramfilepath();
    std::vector<char> buffer(kv_paramfilemax + 1, '\0');
    int32_t n = hostcb.readlocalfile(path.c_str(), buffer.data(), static_cast<int32_t>(kv_paramfilemax));
    if (n <= 0) {
        txtprintf(0x17F007F, "Parameters file '%s' not found, using defaults.\n", path.c_str());
        n = 0;
    }
    if (static_cast<size_t>(n) > kv_paramfilemax) n = static_cast<int32_t>(kv_paramfilemax);
    buffer[static_cast<size_t>(n)] = '\0';

    // 4. Every value line whose key is a row's key.
    char line[kv_paramlinemax + 1];
    const char* cursor = buffer.data();
    while (sgetline(line, sizeof line, &cursor)) {
        char* blank = std::strchr(line, ' ');
        if (!blank) continue;
        *blank = '\0';
        const char* value = blank + 1;
        for (paramrow* r = paramtable; r && r->key; ++r) {
            if (std::strcmp(r->key, line) != 0) continue;
            r->read = 1;
            if (r->slot < kv_paramslots) {
                std::free(paramvaluetexts[r->slot]);
                paramvaluetexts[r->slot] = copytext(value);
            }
            setparamvalue(r->id, value);
            // The editor's own checks: a number of clusters it refuses is
            // refused here too (the editor shows it to be mended; a run
            // without a user ends before the load); an unknown distance
            // takes the first one, said here and written back.
            if (!r->shown) continue;
            if (const char* why = checkparamvalue(r->id, value)) {
                if (r->id == 0 && paramfault.empty()) {
                    paramfault = path + ": " + r->key + " " + value + ". " + why;
                    paramfaultrow = r->id;
                } else if (r->id == 2) {
                    showmsg(-1, "%s: %s %s. %s\n%s is taken.", path.c_str(), r->key, value, why, distancenames[0]);
                }
            }
        }
    }

    // 5. Defaults for every row not read.  A number of clusters the file
    // does not name stays the one chosen before (the preferences, the
    // clusters question, a project); the default serves only when there is
    // none.
    char clusters[16];
    std::snprintf(clusters, sizeof clusters, "%u", runsettings.nbrclusters);
    for (paramrow* r = paramtable; r && r->key; ++r) {
        if (r->read) continue;
        const char* value = r->id == 0 && runsettings.nbrclusters >= 2 ? clusters : r->defaultval;
        if (r->slot < kv_paramslots) {
            std::free(paramvaluetexts[r->slot]);
            paramvaluetexts[r->slot] = copytext(value);
        }
        setparamvalue(r->id, value);
    }

    // 6. The host's editor, unless this is a batch run.
    int32_t result = 1;
    if (statisticspath.empty()) {
        std::vector<const char*> labels, values, helps;
        for (const paramrow* r = paramtable; r && r->key; ++r) {
            if (!r->shown) continue;
            // The host's list ends at the first missing label: a row without
            // one is shown by its key rather than hiding every row after it.
            labels.push_back(r->label ? r->label : r->key);
            values.push_back(r->slot < kv_paramslots && paramvaluetexts[r->slot] ? paramvaluetexts[r->slot] : "");
            helps.push_back(r->help);
        }
        labels.push_back(nullptr);
        values.push_back(nullptr);
        helps.push_back(nullptr);
        char answer[256] = "";
        timerclock::pauseall();
        style.shown = true;
        const char* title = style.title ? style.title : path.c_str();
        for (;;) {
            result =
                hostcb.paramedit(reinterpret_cast<intptr_t>(title), 0, reinterpret_cast<intptr_t>(labels.data()),
                                 reinterpret_cast<intptr_t>(values.data()), reinterpret_cast<intptr_t>(helps.data()),
                                 flag, 0, reinterpret_cast<intptr_t>(answer), 0, 0);
            if (result != 3) break;
            if (!style.confirmquit || askyesno(-1, "Sure to abort and quit now?")) fatalexit(-3);
        }
        // A refused value is not written over the user's file: the load
        // ends before any run.
        if (result != 2 && paramfault.empty()) writeparamfile();
        timerclock::resumeall();
    }

    // 7. The run code carries the number of clusters.
    const size_t used = strnlen(runcode, sizeof runcode);
    std::snprintf(runcode + used, sizeof runcode - used, "%u", runsettings.nbrclusters);
    return result;
}

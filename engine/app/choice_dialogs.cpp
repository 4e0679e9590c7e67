#include "engine/app/choice_dialogs.h"

#include "engine/app/before_load_clip.h"
#include "engine/app/choose_parameters.h"
#include "engine/app/choose_save.h"
#include "engine/app/col_scheme_to_clip.h"
#include "engine/app/copy_to_clipboard.h"
#include "engine/clustering/cluster_gene_list.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/chip_services.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/color_scheme.h"

namespace {

}  // namespace

// A host that registered no dialog windows (a program driving the library
// alone) cannot show these dialogs: there the layers' own answers hold, as
// they did before the dialogs existed, so such a host still loads and runs.
bool hostshowsdialogs() { return !hostcb.CreateDialogWindow.isdefault() && !hostcb.ShowDialogWindow.isdefault(); }

void installchoicedialogs() {
    chipviewhooks.choosesave = [](chipindi* grouping) {
        if (hostshowsdialogs()) choosesavedialog(grouping);
    };
    chipservices.beforeloadclip = [] {
        return hostshowsdialogs() ? beforeloadclipdialog() : defaultchipservices().beforeloadclip();
    };
    chipservices.chooseparameters = [](chipinstance* inst, int32_t width, int32_t height, const char* helppage,
                                       uint8_t noiseavailable, uint8_t rows, std::string* clusters, uint8_t* noise) {
        if (!hostshowsdialogs())
            return defaultchipservices().chooseparameters(inst, width, height, helppage, noiseavailable, rows,
                                                          clusters, noise);
        return chooseparametersdialog(inst, width, height, helppage, noiseavailable, rows, clusters, noise);
    };
    genelistservices.choosecopyformat = [](genecopychoices* choices) {
        return hostshowsdialogs() && choosecopyformatdialog(choices);
    };
    // Without dialogs a pasted list is a plain gene list (the strip's own
    // answer).
    setcolschemetoclip([] { return hostshowsdialogs() ? colschemetoclipdialog(0) : 1; });
}

#include "engine/publish/publish_entry.h"

#include <string>

#include "engine/app/choose_save.h"
#include "engine/clustering/developer_menu.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/publish/publish_html_3d.h"
#include "engine/publish/publish_html_clusters.h"
#include "engine/publish/write_html_pages.h"
#include "engine/stats/chipindi_hooks.h"

void installpublishing() {
    // "Save HTML?" of a clustering's save writes the information pages.  The
    // file the user named still receives the classification: a save that
    // reports success never leaves that file empty.
    chipviewhooks.writehtmlpages = [](chipindi* grouping, FILE* file) {
        const bool pages = writehtmlpages(grouping);
        return writesolutioncsv(grouping, file) && pages;
    };
    // The save dialog's "Save HTML" publishes the web site.
    clusterpublish.available = [] { return true; };
    clusterpublish.publish = publishclusterwebsite;
    // "Generate 3D" of the result window.
    resultdialoghooks.publish3d = publish3d;
}

bool publishclusterwebsite(chipindi* grouping) {
    PublishHTMLclusters site(grouping);
    return site.previewrun != 0;
}

int32_t publish3d(chipindi* grouping) {
    PublishHTML3D dialog("Generate 3D", 400, 250, grouping, std::string(), false);
    return dialog.Show();
}

int32_t publish3dcm(intptr_t view) {
    PublishHTML3DCM dialog("Generate 3D", 400, 250, view);
    return dialog.Show();
}

#include "engine/publish/publish_entry.h"

#include "engine/stats/chipindi_hooks.h"
#include "engine/publish/write_html_pages.h"

void installpublishing() {
    // "Save HTML?" of a clustering's save writes the information pages.
    chipviewhooks.writehtmlpages = [](chipindi* grouping, FILE*) { return writehtmlpages(grouping); };
}

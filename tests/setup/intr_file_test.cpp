// intr.txt as the setup program writes it and the front end reads it back
// before its update check.
#include <gtest/gtest.h>

#include "frontend/preferences_file.h"
#include "setup/genespring_link.h"

TEST(IntrFile, TheFrontEndReadsWhatTheSetupWrote) {
    struct row {
        const char* address;
        bool used;
        const char* host;
        const char* port;
    };
    const row rows[] = {
        {"http://ann:secret@proxy.lab:3128", true, "proxy.lab", "3128"},
        {"cache.lab", false, "cache.lab", "8080"},
    };
    for (const row& r : rows) {
        const std::string text = pellisto::intrtext(pellisto::splitproxyaddress(r.address), r.used);
        const zm::proxysettings p = zm::parseproxyfile(text);
        EXPECT_EQ(p.address, r.host) << r.address;
        EXPECT_EQ(p.port, r.port) << r.address;
        EXPECT_EQ(p.useproxy, r.used) << r.address;
    }
}

/*
 * Follows a query from its template to the browser: checkquerytemplate splits an address around
 * its first tag into a querytype, buildqueryurl fills that record with an encoded name or
 * accession, and openinbrowser hands an address to a replaceable spawner. The builder does not
 * rely on the earlier check and refuses a record whose prefix is no longer a web address. The
 * spawner and the browser program are process-wide settings, so the last test puts both back by
 * passing null.
 */
#include "engine/data/internet_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InternetQuery, TemplatesMustBeWebAddressesWithAnIdentifierTag) {
    struct templatecase {
        const char* text;
        const char* complaint;  // null: accepted
    };
    const templatecase cases[] = {
        {"http://db.example.org/q?id=<systematic>", nullptr},
        {"HTTPS://db.example.org/<genbank>/view", nullptr},
        {"ftp://db.example.org/<id>", "Query should begin with \"http\""},
        {"httpx://db.example.org/<id>", "Query should begin with \"http\""},
        {"javascript:alert(1)//http://<id>", "Query should begin with \"http\""},
        {"http://db.example.org/q?id=", "No '<' character found before ID"},
        {"http://db.example.org/q?id=<id", "No '>' character found after ID"},
        {"http://a>b/<id", "No '>' character found after ID"},
    };
    for (const templatecase& c : cases) {
        querytype q;
        const char* r = checkquerytemplate(c.text, &q);
        if (c.complaint)
            EXPECT_STREQ(r, c.complaint) << c.text;
        else
            EXPECT_EQ(r, nullptr) << c.text;
    }
    querytype q;
    // Just the first tag is split off. A later one stays in the suffix as plain text until
    // buildqueryurl replaces it.
    ASSERT_EQ(checkquerytemplate("http://x.org/s?a=<systematic>&b=<genbank>", &q), nullptr);
    EXPECT_EQ(q.prefix, "http://x.org/s?a=");
    EXPECT_EQ(q.tag, "systematic");
    EXPECT_EQ(q.suffix, "&b=<genbank>");
    EXPECT_EQ(q.templatetext(), "http://x.org/s?a=<systematic>&b=<genbank>");
}

TEST(InternetQuery, IdentifiersArePercentEncoded) {
    EXPECT_EQ(percentencode("YAL001C"), "YAL001C");
    EXPECT_EQ(percentencode("a-b.c_d~e"), "a-b.c_d~e");
    // Everything outside letters, digits and "-._~" becomes '%' and two capital hex digits, so a
    // blank (0x20) gives "%20" and '&' cannot start a new query parameter.
    EXPECT_EQ(percentencode("a b&c=d/e?f#g"), "a%20b%26c%3Dd%2Fe%3Ff%23g");
    EXPECT_EQ(percentencode("\"'<>;|`$\n"), "%22%27%3C%3E%3B%7C%60%24%0A");
    // Bytes above 0x7F are encoded one by one without regard to UTF-8, and must not be
    // sign-extended: 0xE9 gives "%E9".
    EXPECT_EQ(percentencode("\xE9\xFF"), "%E9%FF");
}

TEST(InternetQuery, UrlsTakeTheNameOrTheAccession) {
    querytype q;
    std::string url;
    ASSERT_EQ(checkquerytemplate("http://db.org/q?g=<systematic>", &q), nullptr);
    EXPECT_EQ(buildqueryurl(q, "YAL001C", nullptr, url), queryurlresult::ok);
    EXPECT_EQ(url, "http://db.org/q?g=YAL001C") << "an empty suffix: prefix and name";

    // The own tag "genbank" in any case picks the accession.
    ASSERT_EQ(checkquerytemplate("http://db.org/n/<GenBank>/v", &q), nullptr);
    EXPECT_EQ(buildqueryurl(q, "YAL001C", "NM 0001", url), queryurlresult::ok);
    EXPECT_EQ(url, "http://db.org/n/NM%200001/v");
    EXPECT_EQ(buildqueryurl(q, "YAL001C", nullptr, url), queryurlresult::noaccession);
    EXPECT_EQ(buildqueryurl(q, "YAL001C", "", url), queryurlresult::noaccession);

    // Placeholders in the suffix: "genbank" exactly is the accession, any
    // other tag the name.
    ASSERT_EQ(checkquerytemplate("http://db.org/?a=<orf>&b=<genbank>&c=<GENBANK>", &q), nullptr);
    EXPECT_EQ(buildqueryurl(q, "g 1", "X1", url), queryurlresult::ok);
    EXPECT_EQ(url, "http://db.org/?a=g%201&b=X1&c=g%201");
    // The template's own tag needs just the name, but one placeholder in the suffix without a
    // value fails the whole address.
    EXPECT_EQ(buildqueryurl(q, "g 1", nullptr, url), queryurlresult::noaccession);
    EXPECT_STREQ(queryurlmessage(queryurlresult::noaccession), "No GenBank accession number defined for this gene.");

    // The template check passes because the first tag is closed; the open second one shows up only
    // when the address is built.
    ASSERT_EQ(checkquerytemplate("http://db.org/?a=<orf>&b=<broken", &q), nullptr);
    EXPECT_EQ(buildqueryurl(q, "g", "X", url), queryurlresult::undecodable);
    EXPECT_STREQ(queryurlmessage(queryurlresult::undecodable), "Cannot decode your request\n");

    // A record changed behind the check's back is still not opened.
    q.prefix = "file:///etc/";
    q.suffix.clear();
    EXPECT_EQ(buildqueryurl(q, "passwd", nullptr, url), queryurlresult::notweb);
    EXPECT_TRUE(url.empty());
}

// Holds copies, because the pointers passed to the spawner need not outlive the call.
struct spawned {
    std::string program, argument;
};
// At namespace scope because the recording lambda captures nothing.
std::vector<spawned> spawns;

TEST(InternetQuery, TheBrowserGetsTheAddressAsItsOneArgument) {
    spawns.clear();
    setbrowserspawner([](const char* p, const char* a) -> int32_t {
        spawns.push_back({p, a});
        return 0;
    });
    // The blank and the semicolon must reach the spawner inside one argument, neither split nor
    // encoded.
    EXPECT_EQ(openinbrowser("http://db.org/a b;rm -rf ~"), 0);
    EXPECT_EQ(openinbrowser("C:\\docs\\index.htm"), 0);
    setwebbrowserprogram("/usr/bin/firefox");
    EXPECT_EQ(openinbrowser("http://db.org/"), 0);
    // Both refusals happen before the spawner is called: five calls so far, but three recorded
    // spawns.
    EXPECT_EQ(openinbrowser("--new-window"), -1) << "never an option";
    EXPECT_EQ(openinbrowser(""), -1);
    ASSERT_EQ(spawns.size(), 3u);
    EXPECT_EQ(spawns[0].program, "xdg-open");
    EXPECT_EQ(spawns[0].argument, "http://db.org/a b;rm -rf ~");
    EXPECT_EQ(spawns[1].argument, "C:/docs/index.htm");
    EXPECT_EQ(spawns[2].program, "/usr/bin/firefox");

    // A failure reported by the spawner comes back as the result of openinbrowser.
    setbrowserspawner([](const char*, const char*) -> int32_t { return -1; });
    EXPECT_EQ(openinbrowser("http://db.org/"), -1);
    setbrowserspawner(nullptr);
    setwebbrowserprogram(nullptr);
    EXPECT_STREQ(webbrowserprogram(), "xdg-open");
}

}  // namespace

/*
 * Turns a search address template and a gene's identifiers into a URL and hands an address to a
 * browser process. A template is split once into prefix, tag and suffix; building a URL then
 * encodes the identifiers, fills the placeholders and checks the start of the result. Opening is a
 * separate step that takes any address, swaps its backslashes and calls the current spawner with
 * the current browser program. Those two settings are the state shared between calls.
 */
#include "engine/data/internet_query.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace {

constexpr size_t browserpathmax = 1024;
std::string browserpath;

browserspawn_fn spawner = spawndetached;

// Explicit ranges keep the answer independent of the locale, which isalnum would not.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

bool iswebaddress(const char* text) {
    if (!text) return false;
    return strncasecmp(text, "http://", 7) == 0 || strncasecmp(text, "https://", 8) == 0;
}

const char* checkquerytemplate(const char* text, querytype* out) {
    if (!iswebaddress(text)) return "Query should begin with \"http\"";
    // The split is at the first '<' and the first '>' after it, so later placeholders stay in the
    // suffix. An empty tag is accepted. `out` is left untouched when the text is refused.
    const char* left = std::strchr(text, '<');
    if (!left) return "No '<' character found before ID";
    const char* right = std::strchr(left + 1, '>');
    if (!right) return "No '>' character found after ID";
    if (out) {
        out->prefix.assign(text, left);
        out->tag.assign(left + 1, right);
        out->suffix.assign(right + 1);
    }
    return nullptr;
}

std::string percentencode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes must be unsigned: a negative char would give a negative index into hex. "a b/c"
    // becomes "a%20b%2Fc".
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

const char* queryurlmessage(queryurlresult r) {
    switch (r) {
        case queryurlresult::undecodable:
            return "Cannot decode your request\n";
        case queryurlresult::noaccession:
            return "No GenBank accession number defined for this gene.";
        case queryurlresult::notweb:
            return "Query should begin with \"http\"";
        case queryurlresult::ok:
            break;
    }
    return "";
}

// `url` is cleared first and stays empty for every result but ok.
queryurlresult buildqueryurl(const querytype& q, const char* genename, const char* accession, std::string& url) {
    url.clear();
    const std::string name = genename ? genename : "";
    const bool hasaccession = accession && *accession;
    const std::string acc = hasaccession ? accession : "";

    // The suffix with its placeholders replaced.
    std::string suffix;
    const std::string& s = q.suffix;
    size_t pos = 0;
    // Replacements go into a separate string, so inserted text is never scanned for placeholders.
    // With accession AB1 and name "g 1", "&x=<genbank>&y=<n>" becomes "&x=AB1&y=g%201".
    while (pos < s.size()) {
        const size_t left = s.find('<', pos);
        if (left == std::string::npos) {
            suffix.append(s, pos, std::string::npos);
            break;
        }
        const size_t right = s.find('>', left + 1);
        if (right == std::string::npos) return queryurlresult::undecodable;
        suffix.append(s, pos, left - pos);
        const std::string tag = s.substr(left + 1, right - left - 1);
        if (tag == "genbank") {
            if (!hasaccession) return queryurlresult::noaccession;
            suffix += percentencode(acc);
        } else {
            suffix += percentencode(name);
        }
        pos = right + 1;
    }

    std::string identifier;
    if (strcasecmp(q.tag.c_str(), "genbank") == 0) {
        if (!hasaccession) return queryurlresult::noaccession;
        identifier = percentencode(acc);
    } else {
        identifier = percentencode(name);
    }
    url = q.prefix + identifier + suffix;
    // Tests the finished URL, since the fields of q are public and may not have come through
    // checkquerytemplate.
    if (!iswebaddress(url.c_str())) {
        url.clear();
        return queryurlresult::notweb;
    }
    return queryurlresult::ok;
}

void setwebbrowserprogram(const char* path) {
    browserpath.assign(path ? path : "");
    if (browserpath.size() > browserpathmax) browserpath.resize(browserpathmax);
}

const char* webbrowserprogram() { return browserpath.empty() ? "xdg-open" : browserpath.c_str(); }

// Null restores the real spawner, so the pointer can be called without a test.
void setbrowserspawner(browserspawn_fn f) { spawner = f ? f : spawndetached; }

int32_t openinbrowser(const char* address) {
    if (!address || !*address || *address == '-') return -1;
    std::string a = address;
    for (char& c : a)
        if (c == '\\') c = '/';
    return spawner(webbrowserprogram(), a.c_str()) == 0 ? 0 : -1;
}

int32_t spawndetached(const char* program, const char* argument) {
    // argv needs writable strings, and these copies live until posix_spawnp has returned.
    std::string prog = program ? program : "";
    std::string arg = argument ? argument : "";
    char* argv[] = {prog.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    // Only the standard descriptors reach the browser.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // The program is looked up along PATH when its name has no slash. Failure is reported as a
    // non-zero return value, and the file actions are destroyed either way.
    const int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    // The pid is captured by value because the thread outlives this call.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return 0;
}

/*
 * Reads a few settings out of GeneSpring preferences text, converts their paths and proxy
 * addresses, and formats two small texts. Keys are found by plain substring search and values at a
 * fixed distance from a separator, so a missing key leaves its field at the default. The functions
 * keep no state, and only resolvedatadirectory() consults the file system.
 */
#include "setup/genespring_link.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace pellisto {
namespace {

// The text from `at` to the end of its line.
std::string toendofline(const std::string& s, size_t at) {
    if (at >= s.size()) return {};
    const size_t end = s.find_first_of("\r\n", at);
    return s.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The limit of five digits keeps std::stoi from overflowing before the port range is checked.
bool alldigits(const std::string& s) {
    return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

genespringprefs readgenespringprefs(const std::string& content) {
    genespringprefs p;
    if (const size_t k = content.find("DataDirectory"); k != std::string::npos) {
        // The key, a blank, a separator, a blank, the value.
        const size_t first = content.find(' ', k);
        // In "DataDirectory = D:\x" the blanks are at 13 and 15, so the value starts at 16. It may
        // hold blanks itself, as it runs to the end of the line.
        const size_t second = first == std::string::npos ? first : content.find(' ', first + 1);
        if (second != std::string::npos) p.datadirectory = toendofline(content, second + 1);
    }
    if (const size_t k = content.find("ProxyAddress"); k != std::string::npos) {
        const size_t colon = content.find(':', k);
        if (colon != std::string::npos) p.proxyaddress = toendofline(content, colon + 2);
    }
    if (const size_t k = content.find("UseProxyFireWall"); k != std::string::npos) {
        const size_t colon = content.find(':', k);
        if (colon != std::string::npos && colon + 2 < content.size())
            p.useproxy = content[colon + 2] == 'T' || content[colon + 2] == 't';
    }
    return p;
}

bool isgenespringprograms(const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    const std::string tail = "GeneSpring/data/Programs";
    if (path.size() < tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return false;
    // The match must start at a folder boundary: MyGeneSpring/data/Programs is refused.
    return path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/';
}

std::string resolvedatadirectory(const std::string& datafolder, const std::string& value) {
    std::string v = value;
    std::replace(v.begin(), v.end(), '\\', '/');
    // C:\a\b becomes /a/b, which is absolute, while ..\b becomes ../b and is joined to datafolder.
    if (v.size() >= 2 && std::isalpha(static_cast<unsigned char>(v[0])) && v[1] == ':') v.erase(0, 2);
    namespace fs = std::filesystem;
    const fs::path p = fs::path(v).is_absolute() ? fs::path(v) : fs::path(datafolder) / v;
    std::error_code ec;
    // The last parts of the path need not exist. If this fails, the path is tidied as text only.
    fs::path c = fs::weakly_canonical(p, ec);
    if (ec) c = p.lexically_normal();
    std::string out = c.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

proxyhost splitproxyaddress(const std::string& value) {
    proxyhost p;
    std::string v = value;
    // The scheme goes first, as its slashes would otherwise be cut as the start of a path. The
    // next steps then shrink u@h:8080/x to h:8080.
    if (const size_t s = v.find("://"); s != std::string::npos) v.erase(0, s + 3);
    if (const size_t slash = v.find('/'); slash != std::string::npos) v.erase(slash);
    if (const size_t at = v.rfind('@'); at != std::string::npos) v.erase(0, at + 1);
    // "[v6 address]:port", or host:port with the port's digits only.
    size_t colon = std::string::npos;
    if (!v.empty() && v[0] == '[') {
        const size_t close = v.find(']');
        if (close != std::string::npos && close + 1 < v.size() && v[close + 1] == ':') colon = close + 1;
    } else if (std::count(v.begin(), v.end(), ':') == 1) {
        colon = v.find(':');
    }
    if (colon != std::string::npos && alldigits(v.substr(colon + 1))) {
        const int32_t port = std::stoi(v.substr(colon + 1));
        // An out-of-range port such as 70000 is still cut from the host, while p.port keeps its
        // default.
        if (port > 0 && port < 65536) p.port = port;
        v.erase(colon);
    }
    p.host = v;
    return p;
}

// Host h, port 8080 and a used proxy give h, 8080 and Y, each ended by a carriage return, the last
// one too.
std::string intrtext(const proxyhost& proxy, bool used) {
    return proxy.host + '\r' + std::to_string(proxy.port) + '\r' + (used ? "Y" : "N") + '\r';
}

std::string zmpathtext(const std::string& program) { return program + "\r\n"; }

}  // namespace pellisto

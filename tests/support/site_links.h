// The links of written web pages checked against the files beside them:
// every relative href, src and background of every page (.htm, .html)
// under a folder must name a file there.  Outside addresses (with a
// scheme, "https:" or "mailto:") and anchors within a page are not files;
// "%20" stands for a blank.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace zm_site_test {

// "page -> target" for each link that names no file, pages relative to `site`.
inline std::vector<std::string> brokenlinks(const std::string& site) {
    namespace fs = std::filesystem;
    std::vector<std::string> broken;
    const std::regex link("(?:href|src|background)\\s*=\\s*\"([^\"]*)\"", std::regex::icase);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(site, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file() || name.find(".htm") == std::string::npos) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator m(page.begin(), page.end(), link), end; m != end; ++m) {
            std::string target = (*m)[1];
            if (target.find(':') != std::string::npos || target.empty() || target[0] == '#') continue;
            target = target.substr(0, target.find('#'));
            for (size_t p; (p = target.find("%20")) != std::string::npos;) target.replace(p, 3, " ");
            if (!fs::is_regular_file(it->path().parent_path() / target, ec))
                broken.push_back(fs::relative(it->path(), site, ec).string() + " -> " + target);
        }
    }
    return broken;
}

}  // namespace zm_site_test

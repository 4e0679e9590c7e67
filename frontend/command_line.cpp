/*
 * Sorts the arguments into a `commandline` record and executes nothing. `parsecommandline` first
 * finds the separator, copies what follows it for the engine, then walks the program's range once.
 * There `optionof` splits an argument and `numericvalue` reads its number; the letter decides
 * which pass gets a step, and within a pass the steps keep command-line order.
 */
#include "frontend/command_line.h"

#include <charconv>

namespace zm {

std::optional<cmdoption> optionof(const std::string& arg) {
    if (arg.empty() || arg[0] != '-') return std::nullopt;
    cmdoption o;
    // A lone "-" is still an option here, with letter 0; it matches no case below and so ends up
    // among the files.
    if (arg.size() >= 2) o.letter = arg[1];
    if (arg.size() > 2) o.value = arg.substr(2);
    return o;
}

int32_t numericvalue(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // `from_chars` takes a minus sign but no plus sign, so the plus is stepped over first.
    if (first != last && *first == '+') ++first;
    int32_t n = 0;
    auto [end, ec] = std::from_chars(first, last, n);
    // "12x" stops before the end and "99999999999" overflows; both read as 0.
    if (ec != std::errc() || end != last || first == last) return 0;
    return n;
}

commandline parsecommandline(const std::vector<std::string>& args) {
    commandline c;
    c.args = args;
    const int32_t n = static_cast<int32_t>(args.size());
    for (int32_t i = 0; i < n; ++i) {
        if (args[static_cast<size_t>(i)] == kEngineSeparator) {
            c.separator = i;
            break;
        }
    }

    // Engine table: the program path, then every argument after "@".
    if (!args.empty()) c.engineparams.push_back(args[0]);
    if (c.separator >= 0) {
        // With 5 arguments and "@" at index 2, three texts are passed (0, 3 and 4) and 4 slots are
        // announced.
        c.engineslots = n - c.separator + 1;
        for (int32_t i = c.separator + 1; i < n; ++i) c.engineparams.push_back(args[static_cast<size_t>(i)]);
    } else {
        c.engineslots = 1;
    }

    const int32_t end = c.separator >= 0 ? c.separator : n;
    for (int32_t i = 1; i < end; ++i) {
        const std::string& arg = args[static_cast<size_t>(i)];
        auto o = optionof(arg);
        if (!o) {
            c.files.push_back(arg);
            continue;
        }
        const int32_t number = numericvalue(o->value);
        using k = startstep::kind;
        switch (o->letter) {
            case 'b': c.pass1.emplace_back(k::hidesplash); break;
            case 'p': c.pass1.emplace_back(k::populationsize, number); break;
            case 't': c.pass1.emplace_back(k::threadconfig, number); break;
            case 'q': c.pass1.emplace_back(k::saveandquit, 0, o->value); break;
            case 'l':
                if (o->value.empty()) {
                    c.pass2.emplace_back(k::randominstance);
                } else {
                    c.pass2.emplace_back(k::readdataset, 0, o->value);
                }
                break;
            case 'P': c.pass2.emplace_back(k::loadpopulation, 0, o->value); break;
            case 's':
                // "-s" alone reads as 0 and is kept; "-s-5" is dropped without a step and is not
                // taken for a file either.
                if (number >= 0) c.pass2.emplace_back(k::setstep, number);
                break;
            case 'a':
                if (number > 0) c.pass2.emplace_back(k::setmaxage, number);
                break;
            case 'r': c.pass2.emplace_back(k::togglestartonload); break;
            case 'L': c.pass2.emplace_back(k::loop, number); break;
            case 'g': c.pass2.emplace_back(k::nograph); break;
            case 'c': c.pass2.emplace_back(k::popsavestep, number); break;
            case 'y':
                if (number >= -2 && number <= 1) {
                    c.pass2.emplace_back(k::priority, number);
                } else {
                    c.pass2.emplace_back(k::badpriority, number);
                }
                break;
            case 'w': c.workfolder = o->value; break;
            case 'i':
                // Only the bare "-i" is the external-data switch; the
                // letter is the program's all the same.
                if (o->value.empty()) c.externaldata = true;
                break;
            default: c.files.push_back(arg); break;
        }
    }
    return c;
}

}  // namespace zm

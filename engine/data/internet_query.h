// Internet queries: a search engine addressed by a URL template with a gene
// placeholder, the URL built from it for one gene, and the start of the web
// browser on that URL.
//
// Template: "prefix<tag>suffix", for example
//   http://www.example.org/search?gene=<systematic>&db=all
// The query's own tag selects the identifier put between prefix and suffix:
// the gene's GenBank accession when the tag is "genbank" in any mix of
// cases, else the gene's name.  The suffix may hold further placeholders,
// each a tag between angle brackets: "genbank" (exactly) stands for the
// accession, any other tag for the gene name.
//
// Safety.  Gene names and accessions come from data files, so every
// identifier put into a URL is percent-encoded (every byte but the
// unreserved A-Z a-z 0-9 - . _ ~), a template is accepted only when it
// starts with "http://" or "https://" (letters in any case), only a URL
// that still starts so is opened, and the browser gets the URL as its one
// argument through `posix_spawn` (never a shell).
//
// Browser: the program set with `setwebbrowserprogram`, else `xdg-open`.
// The start goes through a replaceable spawner so that tests never start a
// real program.
//
// Threads: building URLs has no shared state; the browser setting and the
// spawner are process-wide and set on the GUI thread.
#pragma once

#include <cstdint>
#include <string>

// One Internet query.
struct querytype {
    std::string name;    // the search engine's name
    std::string tag;     // text between the template's angle brackets
    std::string prefix;  // text before the left angle bracket
    std::string suffix;  // text after the right angle bracket
    // "%s<%s>%s" of prefix, tag and suffix.
    std::string templatetext() const { return prefix + "<" + tag + ">" + suffix; }
};

// Checks an address template and, when it is accepted and `out` is given,
// stores its prefix, tag and suffix there.  Null when accepted, else the
// complaint: "Query should begin with \"http\"", "No '<' character found
// before ID" or "No '>' character found after ID".
const char* checkquerytemplate(const char* text, querytype* out);

// Whether the text starts with "http://" or "https://" (letters in any case).
bool iswebaddress(const char* text);

// Percent-encodes every byte of `text` but A-Z a-z 0-9 - . _ ~ (upper-case
// hex digits).
std::string percentencode(const std::string& text);

// Results of `buildqueryurl`.
enum class queryurlresult {
    ok,
    undecodable,   // a '<' in the suffix without a '>' after it
    noaccession,   // the accession is needed and the gene has none
    notweb,        // the URL does not start with http:// or https://
};
// The message shown for a result other than ok.
const char* queryurlmessage(queryurlresult r);

// The URL of query q for a gene (name, and accession or null/empty when it
// has none) into `url`.
queryurlresult buildqueryurl(const querytype& q, const char* genename, const char* accession, std::string& url);

// ---- the web browser --------------------------------------------------------

// The browser program (at most 1024 characters; empty or null: `xdg-open`).
void setwebbrowserprogram(const char* path);
const char* webbrowserprogram();

// Starts `program` with `argument` as its one argument, without waiting;
// 0, or -1 when it could not be started.
// Starts `program` with one argument without waiting (only the standard
// descriptors reach it; a detached thread reaps it so no zombie stays).
// 0, or -1 when it could not be started.
int32_t spawndetached(const char* program, const char* argument);
using browserspawn_fn = int32_t (*)(const char* program, const char* argument);
// Replaces the spawner (null: the real one, posix_spawnp with every
// descriptor beyond 2 closed in the child; the child is reaped by a
// detached thread).
void setbrowserspawner(browserspawn_fn f);

// Opens a URL or a file in the web browser: backslashes become forward
// slashes, then the browser program starts with the address as its one
// argument.  0, or -1 when the program could not be started or the address
// is empty or begins with '-' (it would be read as an option).
int32_t openinbrowser(const char* address);
